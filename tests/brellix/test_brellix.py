import fcntl
import os
import signal
import socket
import struct
import subprocess
import sys
import threading

import pytest

import brellix
import machine
from conftest import SCREEN as SCREEN_ARGUMENTS

DOCS = {
    "get_hardware_metrics":
        "Returns a tuple containing (processor id, hd_serial, mac_addr, hd_signature)",
    "get_harddrive_metrics":
        "Returns a list containing (serial, signature) pairs for all hardrives that aren't "
        "using a USB interface",
    "is_running_on_vm":
        "Checks whether application is running on virtual machine (true) or on baremetall (false)",
    "get_monitors_info":
        "Returns a list containing monitors resolution (logical, physical, scaling factor, size in mm)",
}


def run_fresh(code):
    """Runs `code` in a new interpreter with brellix importable; returns (stdout, stderr)."""
    done = subprocess.run([sys.executable, "-c", "import brellix\n" + code],
                          capture_output=True, text=True, timeout=60, env=dict(os.environ))
    assert done.returncode == 0, done.stderr
    return done.stdout, done.stderr


def test_module_surface():
    public = sorted(n for n in dir(brellix) if not n.startswith("_"))
    assert public == sorted(DOCS)
    assert brellix.__doc__ is None
    for name, doc in DOCS.items():
        function = getattr(brellix, name)
        assert function.__doc__ == doc
        with pytest.raises(TypeError):
            function(1)


def expected_system_disk():
    root = machine.root_disk()
    if root is None:
        pytest.skip("/ is not on a disk or partition here")
    return machine.serial(*root), machine.signature(*root)


def test_hardware_metrics_match_the_machine_and_are_cached():
    serial, signature = expected_system_disk()
    out, err = run_fresh(
        "first = brellix.get_hardware_metrics()\n"
        "print(repr(first))\n"
        "import sys; sys.stdout.flush()\n"
        "print(brellix.get_hardware_metrics() is first)\n")
    lines = out.splitlines()
    assert eval(lines[0]) == (machine.processor_id(), serial, signature,
                              machine.dmi("board_serial"), machine.dmi("product_uuid").upper())
    assert lines[1] == "True"
    # The lookup ends on a single-object query, so nothing is left to report.
    assert err == ""


def test_harddrive_metrics_list_every_non_usb_disk(capfd):
    expected = [(machine.serial(name, dev), machine.signature(name, dev))
                for name, _, dev in machine.disks() if not machine.is_usb(name, dev)]
    assert brellix.get_harddrive_metrics() == expected
    # A complete enumeration ends with status 1, reported on stderr.
    assert capfd.readouterr().err == " - 0x1\n"


def test_harddrive_metrics_from_several_threads_at_once(capfd):
    expected = brellix.get_harddrive_metrics()
    results = []
    threads = [threading.Thread(target=lambda: results.append(brellix.get_harddrive_metrics()))
               for _ in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == [expected] * 8
    assert capfd.readouterr().err == " - 0x1\n" * 9


def test_running_on_vm_follows_the_hypervisor_bit(capfd):
    answer = brellix.is_running_on_vm()
    if machine.hypervisor_bit():
        # ROOT\virtualization does not exist here, so the probe fails: a virtual machine.
        assert answer is True
        assert capfd.readouterr().err == "\nCould not connect to WMI - 0x8004100E\n"
    else:
        assert answer is False
        assert capfd.readouterr().err == ""


def active_monitors(display):
    """xrandr's list: (name, width px, height px, width mm, height mm) in server order."""
    out = subprocess.run(["xrandr", "-d", display, "--listactivemonitors"], capture_output=True,
                         text=True, check=True, timeout=30).stdout
    monitors = []
    for line in out.splitlines()[1:]:
        fields = line.split()
        geometry = fields[2]  # 1920/508x1080/286+0+0
        width, rest = geometry.split("x", 1)
        height = rest.split("+", 1)[0]
        name = fields[1].lstrip("+*")
        monitors.append((name, int(width.split("/")[0]), int(height.split("/")[0]),
                         int(width.split("/")[1]), int(height.split("/")[1])))
    return monitors


def test_monitors_of_one_screen(xvfb):
    assert brellix.get_monitors_info() == [("screen", 1920, 1080, 508, 286)]
    assert brellix.get_monitors_info() == active_monitors(xvfb)


def test_monitors_in_the_servers_order(xvfb):
    for monitor in ("left 960/254x1080/286+0+0", "right 960/254x1080/286+960+0"):
        name, geometry = monitor.split()
        subprocess.run(["xrandr", "-d", xvfb, "--setmonitor", name, geometry, "none"],
                       check=True, timeout=30)
    monitors = brellix.get_monitors_info()
    assert monitors == active_monitors(xvfb)
    assert [m[0] for m in monitors] == ["left", "right", "screen"]
    assert monitors[0] == ("left", 960, 1080, 254, 286)


def test_no_display_means_no_monitor(monkeypatch, xvfb):
    monkeypatch.delenv("DISPLAY", raising=False)
    with pytest.raises(RuntimeError) as raised:
        brellix.get_monitors_info()
    assert str(raised.value) == ""
    for display in (":65000", xvfb + ".-1", xvfb + ".1"):  # no server, no such screen
        monkeypatch.setenv("DISPLAY", display)
        with pytest.raises(RuntimeError) as raised:
            brellix.get_monitors_info()
        assert str(raised.value) == ""


def test_randr_without_an_active_monitor_means_no_monitor(xvfb):
    # xrandr turns the output off, then fails to shrink the screen to nothing.
    subprocess.run(["xrandr", "-d", xvfb, "--output", "screen", "--off"],
                   stderr=subprocess.DEVNULL, timeout=30)
    assert active_monitors(xvfb) == []
    with pytest.raises(RuntimeError) as raised:
        brellix.get_monitors_info()
    assert str(raised.value) == ""


def set_monitors(display, *monitors):
    """Adds RandR monitors: (name as str or raw bytes, geometry as xrandr writes it)."""
    for name, geometry in monitors:
        subprocess.run(["xrandr", "-d", display, "--setmonitor", name, geometry, "none"],
                       check=True, timeout=30)


def test_names_are_whole_characters_and_each_keeps_its_own_sizes(xvfb):
    shared = "m" * 31
    set_monitors(xvfb, (shared + "left", "100/10x200/20+0+0"),
                 (shared + "right", "101/11x201/21+0+0"),
                 ("n" * 30 + "\u00e9", "102/12x202/22+0+0"),  # bytes 31 and 32
                 (b"caf\xe9", "103/13x203/23+0+0"))  # an atom in Latin-1
    assert brellix.get_monitors_info() == [
        (shared, 100, 200, 10, 20), (shared, 101, 201, 11, 21), ("n" * 30, 102, 202, 12, 22),
        ("caf\u00e9", 103, 203, 13, 23), ("screen", 1920, 1080, 508, 286)]


def test_without_randr_every_screen_is_a_monitor(start_xvfb):
    start_xvfb("-extension", "RANDR", "-screen", "0", "1920x1080x24", "-screen", "1", "800x600x16",
               "-dpi", "96")
    assert brellix.get_monitors_info() == [("0", 1920, 1080, 508, 286), ("1", 800, 600, 212, 159)]


PRELUDE = r"""
import os, signal, sys, time
def call():
    try:
        return brellix.get_monitors_info()
    except RuntimeError as error:
        return repr(error)
def held():
    links = []
    for fd in os.listdir("/proc/self/fd"):
        try:
            links.append(os.readlink("/proc/self/fd/" + fd))
        except OSError:
            pass
    return len(os.listdir("/proc/self/task")), sum(l.startswith("socket:") for l in links)
def sockets():
    return held()[1]
def settled(count, expected):
    # A thread just joined can still be listed for a moment: wait up to 2 s for `expected`,
    # then give the last count, so a real leak still shows.
    deadline = time.monotonic() + 2
    while (now := count()) != expected and time.monotonic() < deadline:
        time.sleep(0.01)
    return now
def step():
    print("step", flush=True)
    sys.stdin.readline()
"""


def in_a_fresh_interpreter(code, *between):
    """Runs `code` in a new interpreter, so that a call that never returns fails; at each
    step() there, runs the next of `between` here. Returns what the code printed."""
    process = subprocess.Popen([sys.executable, "-c", "import brellix\n" + PRELUDE + code],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    printed = ""
    killer = threading.Timer(60, process.kill)  # a call that hangs fails the test
    killer.start()
    try:
        for action in between:
            for line in process.stdout:
                if line == "step\n":
                    break
                printed += line
            action()
            process.stdin.write("\n")
            process.stdin.flush()
        out, _ = process.communicate()
    finally:
        killer.cancel()
    assert process.returncode == 0
    return printed + out


SCREEN = "[('screen', 1920, 1080, 508, 286)]"


def test_a_stopped_server_holds_nothing_and_neither_another_display_nor_its_cure_waits(
        start_xvfb):
    stopped, server = start_xvfb()
    other, _ = start_xvfb()
    server.send_signal(signal.SIGSTOP)
    assert in_a_fresh_interpreter(
        "before = held()\n"
        "os.environ['DISPLAY'] = %r\n"
        "answers = [call(), call()]\n"
        "print(answers, settled(held, before) == before)\n"
        "os.environ['DISPLAY'] = %r\n"
        "print(call())\n"
        "os.environ['DISPLAY'] = %r\n"
        "step()\n"
        "print(call())\n" % (stopped, other, stopped),
        lambda: server.send_signal(signal.SIGCONT)) == \
        "[\"RuntimeError('')\", \"RuntimeError('')\"] True\n%s\n%s\n" % (SCREEN, SCREEN)


@pytest.fixture
def a_number_kept_free():
    """A display number no other server takes while the test's one is down: one far above
    the lowest free numbers that servers pick, held by one test on this machine at a time
    until its servers are gone."""
    turn = os.open("/tmp/.brellix-test-display-lock", os.O_RDONLY | os.O_CREAT, 0o444)
    try:
        fcntl.flock(turn, fcntl.LOCK_EX)
        yield ":5999"
    finally:
        os.close(turn)


def test_a_server_killed_after_a_silent_call_and_started_again_answers_next(
        a_number_kept_free, start_xvfb):
    display, server = start_xvfb(a_number_kept_free, *SCREEN_ARGUMENTS)
    server.send_signal(signal.SIGSTOP)

    def restart():
        server.kill()
        server.wait(timeout=10)
        start_xvfb(display, *SCREEN_ARGUMENTS)

    assert in_a_fresh_interpreter("print(call())\nstep()\nprint(call())\n", restart) == \
        "RuntimeError('')\n%s\n" % SCREEN


def test_the_authority_file_is_read_anew_and_an_endless_one_holds_nothing(
        start_xvfb, tmp_path, monkeypatch):
    # A cookie for this host under any display number, as the server and a client see it.
    host = socket.gethostname().encode()
    cookie = bytes(range(16))
    entry = b"".join(struct.pack(">H", len(field)) + field
                     for field in (host, b"", b"MIT-MAGIC-COOKIE-1", cookie))
    (tmp_path / ".Xauthority").write_bytes(struct.pack(">H", 256) + entry)
    start_xvfb("-auth", str(tmp_path / ".Xauthority"), *SCREEN_ARGUMENTS)
    monkeypatch.setenv("HOME", str(tmp_path))
    monkeypatch.setenv("XAUTHORITY", "/dev/zero")
    assert in_a_fresh_interpreter(
        "before = held()\n"
        "answers = [call(), call()]\n"
        "after_failures = settled(held, before)\n"
        "del os.environ['XAUTHORITY']\n"
        "answers.append(call())\n"
        "after = (before[0], before[1] + 1)\n"
        "print(answers, after_failures == before, settled(held, after) == after)\n") == \
        "[\"RuntimeError('')\", \"RuntimeError('')\", %s] True True\n" % SCREEN


def test_a_forked_child_holds_no_x_socket_and_connects_on_its_own(xvfb):
    assert in_a_fresh_interpreter(
        "before = sockets()\n"
        "first = call()\n"
        "child = os.fork()\n"
        "if child == 0:\n"
        "    print('child', settled(sockets, before) - before, call() == first, flush=True)\n"
        "    os._exit(0)\n"
        "os.waitpid(child, 0)\n"
        "print('parent', settled(sockets, before + 1) - before, call() == first)\n") == \
        "child 0 True\nparent 1 True\n"


# Changes the keymap `times` times through a connection of its own: the server tells every
# client of each change.
FLOOD = r"""
import socket, struct, threading
def flood(times):
    x = socket.socket(socket.AF_UNIX)
    x.connect("\0/tmp/.X11-unix/X" + os.environ["DISPLAY"][1:])
    x.sendall(struct.pack("<BxHHHH2x", 0x6C, 11, 0, 0, 0))
    setup = x.recv(8)
    setup += x.recv(struct.unpack("<H", setup[6:8])[0] * 4, socket.MSG_WAITALL)
    change = struct.pack("<BBHBB2xI", 100, 1, 3, setup[34], 1, 0x61)
    def read_to_the_reply():
        unit = bytearray(32)
        while x.recv_into(unit, 32, socket.MSG_WAITALL) and unit[0] != 1:
            pass
    reader = threading.Thread(target=read_to_the_reply)
    reader.start()
    x.sendall(change * times + struct.pack("<BxH", 43, 1))
    reader.join()
    x.close()
def rss():
    with open("/proc/self/status") as status:
        return next(int(l.split()[1]) for l in status if l.startswith("VmRSS"))
"""


def test_events_the_kept_connection_never_asked_for_do_not_pile_up(xvfb):
    assert in_a_fresh_interpreter(
        FLOOD +
        "call(); flood(50000); call()\n"
        "start = rss()\n"
        "for _ in range(3):\n"
        "    flood(50000)\n"
        "    answer = call()\n"
        "print(answer, rss() - start < 1024)\n") == "%s True\n" % SCREEN


# A fake X server on the display number it prints, serving one client after another: a
# setup with one screen, then RandR 1.5 with one monitor named "fake". Its mode makes it
# silent after the setup, or lie in one count, which then runs past the bytes it sends.
FAKE_SERVER = r"""
import socket, struct, sys
mode = sys.argv[1]
listener = socket.socket(socket.AF_UNIX)
for number in range(4000, 5000):
    try:
        listener.bind("\0/tmp/.X11-unix/X%d" % number)
        break
    except OSError:
        pass
listener.listen()
print(number, flush=True)
def take(size):
    return client.recv(size, socket.MSG_WAITALL)
def reply(sequence, fixed, rest=b""):
    return struct.pack("<BxHI", 1, sequence, len(rest) // 4) + fixed.ljust(24, b"\0") + rest
count = 255 if mode == "screens" else 1  # of screens and of pixmap formats
screen = struct.pack("<5I6HI4B", 1, 2, 0, 0, 0, 640, 480, 170, 127, 1, 1, 0, 0, 0, 24, 0)
setup = struct.pack("<4I2H8B4x", 0, 0x200000, 0x1fffff, 0, 0, 0xffff, count, count, 0, 0, 32, 32,
                    8, 255) + struct.pack("<3B5x", 24, 32, 32) + screen
monitors = struct.pack("<3I", 0, 0xFFFFFFF if mode == "monitors" else 1, 1)
monitor = struct.pack("<IBBH4H3I", 7, 1, 1, 1, 0, 0, 640, 480, 170, 127, 9)
while True:
    client, _ = listener.accept()
    _, name, data = struct.unpack("<6s2H2x", take(12))
    take(-name % 4 + name + -data % 4 + data)
    client.sendall(struct.pack("<BxHHH", 1, 11, 0, len(setup) // 4) + setup)
    sequence = 0
    while client.recv(4, socket.MSG_PEEK | socket.MSG_WAITALL):
        request = take(4)
        request += take(struct.unpack("<H", request[2:])[0] * 4 - 4)
        sequence += 1
        if mode == "silent":
            continue
        if request[0] == 98:  # QueryExtension: RandR's opcode
            client.sendall(reply(sequence, struct.pack("<2B", 1, 140)))
        elif request[0] == 43:  # GetInputFocus
            client.sendall(reply(sequence, b""))
        elif request[:2] == b"\x8c\x00":  # RandR QueryVersion
            client.sendall(reply(sequence, struct.pack("<2I", 1, 5)))
        elif request[:2] == b"\x8c\x2a":  # RandR GetMonitors
            client.sendall(reply(sequence, monitors, monitor))
        elif request[0] == 17:  # GetAtomName
            client.sendall(reply(sequence, struct.pack("<H", 200 if mode == "name" else 4), b"fake"))
"""


@pytest.fixture
def fake_x(monkeypatch):
    """Starts FAKE_SERVER in the given mode and points DISPLAY at it."""
    servers = []

    def start(mode):
        servers.append(subprocess.Popen([sys.executable, "-c", FAKE_SERVER, mode],
                                        stdout=subprocess.PIPE, text=True))
        number = servers[-1].stdout.readline().strip()
        assert number, "the fake server did not start"
        monkeypatch.setenv("DISPLAY", ":" + number)

    yield start
    for server in servers:
        server.kill()
        server.wait(timeout=10)


def test_a_server_silent_after_the_connection_is_no_display(fake_x):
    fake_x("silent")
    assert in_a_fresh_interpreter("print(call(), settled(sockets, 0))\n") == "RuntimeError('') 0\n"


# A server whose counts run past the bytes it sent is no display, and is let go.
@pytest.mark.parametrize("mode, answer, kept", [
    ("honest", "[('fake', 640, 480, 170, 127)]", 1), ("screens", "RuntimeError('')", 0),
    ("monitors", "RuntimeError('')", 0), ("name", "RuntimeError('')", 0)])
def test_only_what_the_server_sent_is_read(fake_x, mode, answer, kept):
    fake_x(mode)
    assert in_a_fresh_interpreter("print(call(), settled(sockets, %d))\n" % kept) == \
        "%s %d\n" % (answer, kept)


def test_a_sigpipe_sent_during_a_call_reaches_the_hosts_handler(start_xvfb):
    _, server = start_xvfb()
    server.send_signal(signal.SIGSTOP)
    assert in_a_fresh_interpreter(
        "import subprocess, time\n"
        "got = []\n"
        "signal.signal(signal.SIGPIPE, lambda *_: got.append(1))\n"
        "subprocess.Popen(['sh', '-c', 'sleep 1; kill -PIPE %d' % os.getpid()])\n"
        "answer = call()\n"
        "for _ in range(100):\n"
        "    if got:\n"
        "        break\n"
        "    time.sleep(0.1)\n"
        "print(answer, got)\n") == "RuntimeError('') [1]\n"


# Runs in a network namespace of its own (loopback only), with a hosts file that names
# 127.0.0.1 and an Xvfb on TCP.
NAMESPACE = r"""
import fcntl, os, socket, struct, subprocess, tempfile
lo = socket.socket()
flags = struct.unpack("16sH", fcntl.ioctl(lo, 0x8913, struct.pack("16sH", b"lo", 0)))[1]
fcntl.ioctl(lo, 0x8914, struct.pack("16sH", b"lo", flags | 1))
hosts = tempfile.NamedTemporaryFile("w")
hosts.write("127.0.0.1 localhost xhost.test\n")
hosts.flush()
subprocess.run(["mount", "--bind", hosts.name, "/etc/hosts"], check=True)
read_end, write_end = os.pipe()
server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-listen", "tcp", "-noreset"],
                          pass_fds=(write_end,), stderr=subprocess.DEVNULL)
os.close(write_end)
number = os.fdopen(read_end).readline().strip()
import brellix
def call(host):
    os.environ["DISPLAY"] = host + ":" + number
    try:
        return brellix.get_monitors_info()[0][0]
    except RuntimeError as error:
        return repr(error)
try:
    print([call(host) for host in ("xhost.test", "inet/xhost.test", "[]", "[localhost]")])
    child = os.fork()
    if child == 0:
        print(call("xhost.test"), flush=True)
        os._exit(0)
    os.waitpid(child, 0)
finally:
    server.kill()
"""


def test_host_names_as_libxcb_reads_them_also_in_a_fork_child():
    if subprocess.run(["unshare", "-n", "-m", "true"], capture_output=True).returncode != 0:
        pytest.skip("no network and mount namespace here")
    done = subprocess.run(["unshare", "-n", "-m", sys.executable, "-c", NAMESPACE],
                          capture_output=True, text=True, timeout=60, env=dict(os.environ))
    assert done.stdout == "['screen', 'screen', \"RuntimeError('')\", \"RuntimeError('')\"]\nscreen\n"
