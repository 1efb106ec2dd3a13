"""Prints what brellix says about this machine. Without a display, the monitors are
those of a private Xvfb started for the purpose. What brellix writes to the standard error
stream is shown under the call that wrote it."""
import os
import subprocess
import sys
import tempfile

import brellix


def private_display():
    read_end, write_end = os.pipe()
    try:
        server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-dpi", "96",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except OSError:
        os.close(read_end)
        os.close(write_end)
        return None, None
    os.close(write_end)
    with os.fdopen(read_end) as f:
        number = f.readline().strip()
    return server, (":" + number if number else None)


# brellix's normal diagnostics, not failures.
NORMAL = {" - 0x1": "the disk enumeration's end status",
          "Could not connect to WMI - 0x8004100E": "ROOT\\virtualization is absent"}


def show(label, function):
    with tempfile.TemporaryFile() as written:
        saved = os.dup(2)
        os.dup2(written.fileno(), 2)
        try:
            result = repr(function())
        except RuntimeError as error:
            result = "RuntimeError(%r)" % str(error)
        finally:
            os.dup2(saved, 2)
            os.close(saved)
        written.seek(0)
        lines = written.read().decode(errors="replace").splitlines()
    print("%-22s %s" % (label, result))
    for line in filter(None, lines):
        note = NORMAL.get(line)
        print("%-22s stderr: %r%s" % ("", line, "  (normal: %s)" % note if note else ""))
    sys.stdout.flush()


def main():
    show("hardware metrics:", brellix.get_hardware_metrics)
    show("hard drives:", brellix.get_harddrive_metrics)
    show("virtual machine:", brellix.is_running_on_vm)

    server = None
    if not os.environ.get("DISPLAY"):
        server, display = private_display()
        if display:
            os.environ["DISPLAY"] = display
            print("(monitors of a private Xvfb on %s)" % display)
    try:
        show("monitors:", brellix.get_monitors_info)
    finally:
        if server is not None:
            server.terminate()
            server.wait(timeout=10)


if __name__ == "__main__":
    main()
