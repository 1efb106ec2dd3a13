"""Cost of the global event filter on key and focus delivery.

Three arms, each in a fresh interpreter (a filter cannot be removed once installed), run
alternately several times in this one run: no filter, install_global_event_filter(), and a
Python eventFilter on the application doing the same work. Prints what each filter adds
over no filter, and the ratio of the two additions. A fourth arm, no filter but selectAll()
called right after each focus change, shows how much of a focus change's addition is Qt's
own selection work rather than the filter. Target: our addition at most the Python filter's
(ratio <= 1) for key presses and for focus changes. Takes about half a minute.
"""
import os
import subprocess
import sys

import harness

ARM = r'''
import sys, time
from PyQt5.QtCore import QEvent, QObject, Qt, QTimer
from PyQt5.QtGui import QKeyEvent
from PyQt5.QtWidgets import (QAbstractButton, QAbstractSpinBox, QApplication, QLineEdit,
                             QPushButton, QVBoxLayout, QWidget)
import pytorvane

class PythonFilter(QObject):
    def eventFilter(self, watched, event):
        kind = event.type()
        if kind == QEvent.KeyPress:
            if isinstance(watched, QAbstractButton) and event.key() in (Qt.Key_Return, Qt.Key_Enter):
                watched.click()
                return True
        elif kind == QEvent.FocusIn:
            if isinstance(watched, (QLineEdit, QAbstractSpinBox)) and event.reason() != Qt.MouseFocusReason:
                QTimer.singleShot(0, lambda: watched.hasFocus() and watched.selectAll())
        return False

app = QApplication([])
arm = sys.argv[1]
if arm == "ours":
    pytorvane.install_global_event_filter()
elif arm == "python":
    keep = PythonFilter()
    app.installEventFilter(keep)

window = QWidget()
layout = QVBoxLayout(window)
edits = [QLineEdit("text %d" % i) for i in range(2)]
button = QPushButton("b")
for w in edits + [button]:
    layout.addWidget(w)
window.show()
window.activateWindow()
app.processEvents()

KEYS, FOCUS = 100_000, 10_000
# Keys that change nothing lasting, so every round costs the same.
left = QKeyEvent(QEvent.KeyPress, Qt.Key_Left, Qt.NoModifier)
letter = QKeyEvent(QEvent.KeyPress, Qt.Key_A, Qt.NoModifier, "a")
send = QApplication.sendEvent
start = time.perf_counter()
for _ in range(KEYS // 2):
    send(edits[0], left)
    send(button, letter)
keys = (time.perf_counter() - start) / KEYS

start = time.perf_counter()
by_hand = arm == "by_hand"
for i in range(FOCUS):
    edits[i & 1].setFocus(Qt.OtherFocusReason)
    if by_hand:
        edits[i & 1].selectAll()
    app.processEvents()
focus = (time.perf_counter() - start) / FOCUS
print(keys, focus)
'''

ROUNDS = 5


def run(arm):
    out = subprocess.run([sys.executable, "-c", ARM, arm], capture_output=True, text=True,
                         check=True, env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout
    return [float(x) for x in out.split()]


def main():
    harness.require(["PyQt5.QtCore", "pytorvane"])
    best = {arm: [float("inf")] * 2 for arm in ("none", "ours", "python", "by_hand")}
    for round_ in range(ROUNDS):
        for arm in best:
            best[arm] = [min(a, b) for a, b in zip(best[arm], run(arm))]
        harness.progress(round_ + 1, ROUNDS)
    for i, what in enumerate(("key press", "focus change")):
        none, ours, python = (best[arm][i] for arm in ("none", "ours", "python"))
        added_ours, added_python = ours - none, python - none
        ratio = added_ours / added_python if added_python else float("nan")
        print("%-12s none %.0f ns, ours %.0f ns (+%.1f%%), Python filter %.0f ns (+%.1f%%); "
              "added, ours over Python's: %s" % (
                  what, none * 1e9, ours * 1e9, 100 * added_ours / none, python * 1e9,
                  100 * added_python / none, harness.against(ratio, 1.0)))
    by_hand = best["by_hand"][1] - best["none"][1]
    print("focus change: selectAll() by hand adds %.0f ns; the filter adds %.0f ns beyond that" % (
        by_hand * 1e9, (best["ours"][1] - best["none"][1] - by_hand) * 1e9))
    return harness.verdict()


if __name__ == "__main__":
    sys.exit(main())
