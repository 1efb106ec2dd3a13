import importlib.util
import os
import subprocess
import sys
import textwrap

import PyQt5.QtCore  # noqa: F401  (pytorvane needs the Qt binding first)
import pytest

# Run without ctest, the suite finds its test-only modules in the build tree itself ($BUILD_DIR
# or build/, as the scripts build), for its subprocesses too; until then `handlerprobe` is only
# this folder's source directory. Qt runs offscreen, as under ctest.
found = importlib.util.find_spec("handlerprobe")
if found is None or found.origin is None:
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    build = os.environ.get("BUILD_DIR") or os.path.join(top, "build")
    modules = os.path.join(build, "tests", "pytorvane")
    sys.path.insert(0, modules)
    os.environ["PYTHONPATH"] = os.pathsep.join(filter(None, [modules, os.environ.get("PYTHONPATH")]))
os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")


def run_python(code, env=None):
    """Runs code in a fresh interpreter; start-up and crash cases must not touch ours."""
    full_env = dict(os.environ)
    full_env.update(env or {})
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True,
                          text=True, env=full_env, timeout=120)


@pytest.fixture
def python_subprocess():
    return run_python
