"""The saver's figures on a Wayland session, as a native Wayland client under a
headless sway of the bench's own (the tests' session, tests/wayland):

  cpu_vs_scroller_wayland   processor time of the saver plus sway over the
                            sample while it scrolls full screen, against the
                            same for bench_scroller (full screen too)
  cpu_vs_floor_wayland      the same against bench_waylandfloor, a bare
                            Wayland client scrolling the strip in one shared
                            buffer (the settings file decides the captions)
  startup_vs_text_wayland   exec to the first frame with the picture, against
                            bench_barewindow --text; the programs take turns,
                            each figure the median of its starts
  cpu_native_vs_xwayland    the saver plus sway plus Xwayland, the saver a
                            native client, against the same with the saver an
                            X11 client of Xwayland (QT_QPA_PLATFORM=xcb)
  rss_mb_wayland            the saver's peak resident memory (VmHWM) as a
                            native client, beside rss_mb_xwayland (an X11 one)
  cpu_while_unseen_wayland  the saver's processor time while another
                            workspace is shown on its output, against its time
                            while it scrolls there, and its wake-ups a second

The first frame is seen through screenshots of a 64 x 1 strip (grim -g), taken
one after another: each look costs the machine some time, alike for both
programs. Prints `name: value unit` lines as bench/run.sh does.

Usage: wayland.py PROGRAM_DIR BENCH_BIN_DIR TOOL_DIR DELAY STEP CPU_SECONDS ROUNDS
                  [cpu|floor|startup|xwayland|unseen|noscanout|name=FIGURE]...
noscanout starts sway with `-D noscanout`: on real hardware wlroots 0.15 never
scans a shared-memory buffer out, which sway 1.7's headless outputs do for a
full-screen window (and then commit both outputs every frame). name= names the
floor figure (cpu_vs_floor_wayland by default).
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "tests", "e2e"), os.path.join(HERE, "..", "tests", "wayland")]

from cputime import cpu_seconds  # noqa: E402
from harness import end_process, wait_until  # noqa: E402
from swayharness import HEADLESS1, SwaySession  # noqa: E402

STRIP = 64


class Bench:
    def __init__(self, sway, prog, bench_bin, home):
        self.sway, self.prog, self.bench_bin = sway, prog, bench_bin
        os.makedirs(os.path.join(home, ".config"), exist_ok=True)
        runtime = os.path.join(home, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env = sway.client_env({"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
                                    "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                                    "XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8"})
        self.config = os.path.join(home, ".config")

    def start(self, cmd, platform=None):
        env = dict(self.env, QT_QPA_PLATFORM=platform) if platform else self.env
        return subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)

    def saver(self, platform=None):
        for name in os.listdir(self.config):   # position 0 at every start
            os.remove(os.path.join(self.config, name))
        return self.start([os.path.join(self.prog, "Tavrel.scr"), "/s"], platform)

    def scrolling_saver(self, platform=None):
        """The saver started and scrolling (a click on its picture starts the ticks)."""
        saver = self.saver(platform)
        try:
            self.window_of(saver)
            time.sleep(1)
            self.sway.click(960, 520, output=HEADLESS1)
            before = self.strip(115, 526)
            if not wait_until(lambda: self.strip(115, 526) != before, timeout=10):
                raise RuntimeError("the saver did not scroll after the click on its picture")
        except BaseException:
            end_process(saver)
            raise
        return saver

    def window_of(self, proc):
        if not wait_until(lambda: proc.poll() is not None or self.sway.find_windows(pid=proc.pid), timeout=20) \
                or proc.poll() is not None:
            raise RuntimeError(f"{proc.args[0]} showed no window")

    def cpu(self, proc, seconds):
        time.sleep(3)   # start-up and the first section load are not part of the sample
        p0, s0 = cpu_seconds(proc.pid), cpu_seconds(self.sway.proc.pid)
        time.sleep(seconds)
        p1, s1 = cpu_seconds(proc.pid), cpu_seconds(self.sway.proc.pid)
        return p1 - p0, s1 - s0

    def strip(self, x, y):
        r = subprocess.run(["grim", "-g", f"{x},{y} {STRIP}x1", "-t", "ppm", "-"], env=self.env,
                           capture_output=True, timeout=10)
        return r.stdout[-3 * STRIP:] if r.returncode == 0 else b""


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0.0


def switches(pid):
    """Context switches so far of each of the process's threads: its wake-ups."""
    counts = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                counts[task] = sum(int(line.split()[1]) for line in f if "ctxt_switches" in line)
        except OSError:
            pass
    return counts


def sample(pids, seconds, wake_pid=None):
    """Processor seconds of each pid over `seconds`, and wake_pid's switches
    meanwhile (a thread that ended takes its count along: only the threads
    there at the end count, a new one with all of its own)."""
    c0 = switches(wake_pid) if wake_pid else {}
    t0 = [cpu_seconds(p) if p else 0.0 for p in pids]
    time.sleep(seconds)
    t1 = [cpu_seconds(p) if p else 0.0 for p in pids]
    c1 = switches(wake_pid) if wake_pid else {}
    return [b - a for a, b in zip(t0, t1)], sum(n - c0.get(task, 0) for task, n in c1.items())


def xwayland_figures(bench, seconds, rounds):
    """The saver natively, then as an X11 client of Xwayland, taking turns."""
    cost = {"native": 0.0, "xwayland": 0.0}
    rss = {"native": 0.0, "xwayland": 0.0}
    for _ in range(rounds):
        for kind, platform in (("native", None), ("xwayland", "xcb")):
            saver = bench.scrolling_saver(platform)
            try:
                time.sleep(2)
                (p, s, x), _ = sample([saver.pid, bench.sway.proc.pid, bench.sway.xwayland_pid()], seconds)
                rss[kind] = max(rss[kind], peak_rss_mb(saver.pid))
            finally:
                end_process(saver)
            cost[kind] += p + s + x
    t = seconds * rounds
    print(f"cpu_native_vs_xwayland_native_pct: {cost['native'] / t * 100:.2f} %")
    print(f"cpu_native_vs_xwayland_xwayland_pct: {cost['xwayland'] / t * 100:.2f} %")
    print(f"cpu_native_vs_xwayland: {cost['native'] / cost['xwayland']:.2f} ratio")
    print(f"rss_mb_wayland_native: {rss['native']:.1f} MB")
    print(f"rss_mb_wayland_xwayland: {rss['xwayland']:.1f} MB")
    print(f"rss_mb_wayland: {rss['native'] / rss['xwayland']:.2f} ratio")


def unseen_figures(bench, seconds):
    """The saver scrolling, then with another workspace shown on its output."""
    saver = bench.scrolling_saver()
    try:
        time.sleep(2)
        (seen,), _ = sample([saver.pid], seconds)
        bench.sway.swaymsg("workspace", "tavrel-bench-elsewhere")
        time.sleep(1)   # Qt's wait for the frame that does not come
        (unseen,), wakeups = sample([saver.pid], seconds, saver.pid)
        bench.sway.swaymsg("workspace", "back_and_forth")
    finally:
        end_process(saver)
    print(f"cpu_while_unseen_wayland_seen_pct: {seen / seconds * 100:.3f} %")
    print(f"cpu_while_unseen_wayland_unseen_pct: {unseen / seconds * 100:.3f} %")
    print(f"cpu_while_unseen_wayland_wakeups_per_s: {wakeups / seconds:.2f} /s")
    print(f"cpu_while_unseen_wayland: {unseen / seen:.3f} ratio")


def same(a, b):
    return len(a) == len(b) and all(abs(p - q) <= 2 for p, q in zip(a, b))


def cpu_figures(bench, delay, step, seconds, rounds, n="cpu_vs_scroller_wayland", yardstick="bench_scroller",
                label="scroller"):
    sp = sx = rp = rx = 0.0
    for _ in range(rounds):
        saver = bench.scrolling_saver()
        try:
            p, s = bench.cpu(saver, seconds)
        finally:
            end_process(saver)
        sp, sx = sp + p, sx + s
        scroller = bench.start([os.path.join(bench.bench_bin, yardstick),
                                os.path.join(bench.prog, "tavrela.jpg"), str(delay), str(step)])
        try:
            bench.window_of(scroller)
            p, s = bench.cpu(scroller, seconds)
        finally:
            end_process(scroller)
        rp, rx = rp + p, rx + s
    t = seconds * rounds
    print(f"{n}_saver_pct: {sp / t * 100:.2f} %")
    print(f"{n}_saver_sway_pct: {sx / t * 100:.2f} %")
    print(f"{n}_{label}_pct: {rp / t * 100:.2f} %")
    print(f"{n}_{label}_sway_pct: {rx / t * 100:.2f} %")
    print(f"{n}_own: {sp / rp:.2f} ratio")   # the program's own share against the yardstick's
    print(f"{n}: {(sp + sx) / (rp + rx):.2f} ratio")


def startup_figures(bench, rounds):
    # The saver's strip: row 150 of the picture in the viewport of the frame
    # fitted to 1920 x 1080 (fixed size=1); the yardstick's: the text across
    # the middle of the screen.
    programs = {
        "saver": (bench.saver, (15 + 100, 312 + 56 + 8 + 150)),
        "text": (lambda: bench.start([os.path.join(bench.bench_bin, "bench_barewindow"), "--text"]),
                 (960 - STRIP // 2, 540)),
    }
    expected = {}
    for name, (start, (x, y)) in programs.items():   # untimed: what the settled program shows there
        proc = start()
        try:
            bench.window_of(proc)
            time.sleep(2.5)
            expected[name] = bench.strip(x, y)
        finally:
            end_process(proc)
    times = {name: [] for name in programs}
    for _ in range(rounds):
        for name, (start, (x, y)) in programs.items():
            for _ in range(3):
                if not wait_until(lambda: not same(bench.strip(x, y), expected[name]), timeout=10):
                    raise RuntimeError("the empty screen shows the strip")
                time.sleep(0.3)
                t0 = time.monotonic()
                proc = start()
                try:
                    if not wait_until(lambda: same(bench.strip(x, y), expected[name]), timeout=20, step=0):
                        raise RuntimeError(f"{name} never showed its first frame")
                    times[name].append((time.monotonic() - t0) * 1000)
                finally:
                    end_process(proc)
    med = {name: sorted(v)[len(v) // 2] for name, v in times.items()}
    print(f"startup_tavrel_wayland_ms: {med['saver']:.1f} ms")
    print(f"startup_bare_text_wayland_ms: {med['text']:.1f} ms")
    print(f"startup_vs_text_wayland: {med['saver'] / med['text']:.2f} ratio")


def main():
    prog, bench_bin, tool_dir, delay, step, seconds, rounds = sys.argv[1:8]
    which = sys.argv[8:] or ["cpu", "startup"]
    names = [w[5:] for w in which if w.startswith("name=")]
    home = os.path.join(os.path.dirname(prog.rstrip("/")), "wayland-home")
    with SwaySession(tool_dir, sway_args=("-D", "noscanout") if "noscanout" in which else ()) as sway:
        bench = Bench(sway, prog, bench_bin, home)
        if "cpu" in which:
            cpu_figures(bench, int(delay), int(step), int(seconds), int(rounds))
        if "floor" in which:
            cpu_figures(bench, int(delay), int(step), int(seconds), int(rounds),
                        names[0] if names else "cpu_vs_floor_wayland", "bench_waylandfloor", "floor")
        if "xwayland" in which:
            xwayland_figures(bench, int(seconds), int(rounds))
        if "unseen" in which:
            unseen_figures(bench, int(seconds))
        if "startup" in which:
            startup_figures(bench, 3)


if __name__ == "__main__":
    main()
