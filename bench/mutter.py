"""The saver as a native Wayland client under Mutter (GNOME's compositor,
headless, one virtual monitor of 1920 x 1080), beside the sway figures of
bench/wayland.py:

  cpu_vs_floor_wayland_mutter  the saver (captions on, as the settings file
                               says) plus Mutter against bench_waylandfloor
                               plus Mutter, taking turns
  rss_mb_wayland_mutter        the saver's peak resident memory (VmHWM)

Mutter offers no virtual pointer to click with: each sample starts after the
saver's own resume delay (20 s), when its ticks start by themselves.

Usage: mutter.py PROGRAM_DIR BENCH_BIN_DIR DELAY STEP CPU_SECONDS ROUNDS
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "tests", "e2e")]

from harness import end_process, wait_until  # noqa: E402
from wayland import peak_rss_mb, sample  # noqa: E402

RESUME_DELAY = 20   # seconds: the saver's ticks start by themselves after it


class MutterSession:
    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="tavrel-mutter-")
        self.runtime = os.path.join(self.folder, "run")
        os.mkdir(self.runtime, 0o700)
        self.socket = os.path.join(self.runtime, "tavrel-bench")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.folder,
               "XDG_RUNTIME_DIR": self.runtime, "LANG": "C.UTF-8"}
        self.log = open(os.path.join(self.folder, "mutter.log"), "wb")
        self.proc = subprocess.Popen(
            ["dbus-run-session", "--", "mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
             "1920x1080", "--wayland-display", "tavrel-bench"],
            env=env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        self.pid = wait_until(self._mutter_pid, timeout=30)
        if not self.pid or not wait_until(lambda: os.path.exists(self.socket), timeout=30):
            self.__exit__()
            raise RuntimeError("mutter did not start")
        return self

    def _mutter_pid(self):
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/comm") as f:
                    if f.read().strip() != "mutter":
                        continue
                with open(f"/proc/{pid}/stat") as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) == self.proc.pid:
                        return int(pid)
            except OSError:
                continue
        return None

    def __exit__(self, *exc):
        end_process(self.proc)   # its process group: dbus-run-session, the bus and mutter
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def main():
    prog, bench_bin, delay, step, seconds, rounds = sys.argv[1:7]
    seconds, rounds = int(seconds), int(rounds)
    with MutterSession() as mutter:
        home = os.path.join(mutter.folder, "home")
        os.makedirs(os.path.join(home, ".config"))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
               "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_RUNTIME_DIR": mutter.runtime,
               "WAYLAND_DISPLAY": mutter.socket, "QT_QPA_PLATFORM": "wayland", "LANG": "C.UTF-8"}
        programs = (("saver", [os.path.join(prog, "Tavrel.scr"), "/s"], RESUME_DELAY + 3),
                    ("floor", [os.path.join(bench_bin, "bench_waylandfloor"), os.path.join(prog, "tavrela.jpg"),
                               delay, step], 3))
        own = {name: 0.0 for name, _, _ in programs}
        total = dict(own)
        rss = 0.0
        for _ in range(rounds):
            for name, cmd, settle in programs:
                proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)
                try:
                    time.sleep(settle)
                    if proc.poll() is not None:
                        raise RuntimeError(f"{cmd[0]} ended under mutter")
                    (p, m), _ = sample([proc.pid, mutter.pid], seconds)
                    if name == "saver":
                        rss = max(rss, peak_rss_mb(proc.pid))
                finally:
                    end_process(proc)
                own[name] += p
                total[name] += p + m
    t = seconds * rounds
    n = "cpu_vs_floor_wayland_mutter"
    print(f"{n}_saver_pct: {own['saver'] / t * 100:.2f} %")
    print(f"{n}_saver_mutter_pct: {(total['saver'] - own['saver']) / t * 100:.2f} %")
    print(f"{n}_floor_pct: {own['floor'] / t * 100:.2f} %")
    print(f"{n}_floor_mutter_pct: {(total['floor'] - own['floor']) / t * 100:.2f} %")
    print(f"{n}_own: {own['saver'] / own['floor']:.2f} ratio")
    print(f"{n}: {total['saver'] / total['floor']:.2f} ratio")
    print(f"rss_mb_wayland_mutter: {rss:.1f} MB")


if __name__ == "__main__":
    main()
