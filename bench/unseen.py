"""The saver's processor time while nobody can see it, on the bench's X server
(DISPLAY): its window fully covered by another window, and the screen blanked
by the X server itself (`xset s activate`), each against its time while it
scrolls in view just before, and its wake-ups a second meanwhile (context
switches of all its threads). Prints `name: value unit` lines as bench/run.sh
does.

Usage: unseen.py PROGRAM_DIR HOST_WINDOW_PROGRAM SECONDS
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "tests", "e2e")]

from harness import end_process, wait_until  # noqa: E402
from wayland import sample  # noqa: E402


def window_of(pid):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], capture_output=True)
    return r.stdout.split()


def main():
    prog, host, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    saver = subprocess.Popen([os.path.join(prog, "Tavrel.scr"), "/s"], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
    cover = None
    try:
        if not wait_until(lambda: saver.poll() is not None or window_of(saver.pid), timeout=20) \
                or saver.poll() is not None:
            raise RuntimeError("the saver showed no window")
        time.sleep(2)
        subprocess.run(["xdotool", "mousemove", "960", "520", "click", "1"], check=True)   # the ticks start
        time.sleep(2)

        def hide_cover():
            nonlocal cover
            cover = subprocess.Popen([host, "1920", "1080"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
            cover.stdout.readline()   # its window id: the window is made

        def show_cover():
            cover.stdin.close()
            cover.wait()

        cases = (
            ("covered", hide_cover, show_cover),
            ("blanked", lambda: subprocess.run(["xset", "s", "activate"], check=True),
             lambda: subprocess.run(["xset", "s", "reset"], check=True)),
        )
        for name, hide, show in cases:
            (seen,), _ = sample([saver.pid], seconds)
            hide()
            time.sleep(1)
            (unseen,), wakeups = sample([saver.pid], seconds, saver.pid)
            show()
            time.sleep(1)
            n = f"cpu_while_unseen_{name}"
            print(f"{n}_seen_pct: {seen / seconds * 100:.3f} %")
            print(f"{n}_unseen_pct: {unseen / seconds * 100:.3f} %")
            print(f"{n}_wakeups_per_s: {wakeups / seconds:.2f} /s")
            print(f"{n}: {unseen / seen:.3f} ratio")
    finally:
        if cover and cover.poll() is None:
            end_process(cover)
        end_process(saver)


if __name__ == "__main__":
    main()
