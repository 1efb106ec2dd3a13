"""What the benchmarks share: a check of what one needs before it starts, progress on long
runs, and each ratio printed beside its target."""
import importlib
import os
import shutil
import sys

NAME = os.path.basename(sys.argv[0])
BUILT = "%s (build it with scripts/demo, run with PYTHONPATH=build/modules)"
MODULE_HINTS = {"PyQt5.QtCore": "PyQt5 (python3-pyqt5, run with /usr/bin/python3)",
                "pytorvane": BUILT % "pytorvane", "brellix": BUILT % "brellix"}
PROGRAM_HINTS = {"xrandr": "xrandr (x11-xserver-utils)", "Xvfb": "Xvfb (xvfb) or a DISPLAY"}

missed = 0


def require(modules=(), programs=()):
    """Ends the run with one line naming whatever of these is missing."""
    missing = []
    for name in modules:  # each may need the ones before it
        try:
            importlib.import_module(name)
        except ImportError as error:
            hint = MODULE_HINTS.get(name, name)
            missing.append(hint if isinstance(error, ModuleNotFoundError) else
                           "%s: %s" % (hint, error))
            break
    missing += [PROGRAM_HINTS.get(p, p) for p in programs if shutil.which(p) is None]
    if missing:
        sys.exit("%s needs %s" % (NAME, ", ".join(missing)))


def progress(done, total):
    """Says how far a long run is, on the standard error stream; in place on a terminal."""
    line = "%s: round %d of %d" % (NAME, done, total)
    if sys.stderr.isatty():
        print("\r" + line, end="\n" if done == total else "", file=sys.stderr, flush=True)
    else:
        print(line, file=sys.stderr, flush=True)


def against(ratio, at_most):
    """'ratio R (target <= T, met)', or missed, which the exit status keeps."""
    global missed
    met = ratio <= at_most
    missed += not met
    return "ratio %.3f (target <= %g, %s)" % (ratio, at_most, "met" if met else "missed")


def verdict():
    """Says whether every target was met; the exit status: 0 if so, else 1."""
    print("every target met" if not missed else "%d target%s missed" % (
        missed, "" if missed == 1 else "s"))
    return 1 if missed else 0
