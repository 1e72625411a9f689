#!/usr/bin/env python3
"""Hours of running: the real program, `Tavrel.scr /s`, full screen under its
own Xvfb with openbox, sampled once a minute for what it holds: resident memory
(VmRSS), open descriptors (/proc/PID/fd), threads, and the X resources the
server keeps for it (xrestop: windows, GCs, pixmaps and their bytes, other).

    soak.py --bin DIR --minutes M SPEED/PIXELS [SPEED/PIXELS ...]
    soak.py --summary LOG     (the closing figures again, from a run's output)

Each setting runs for M minutes in turn, in a folder of its own (a copy of the
program and its sections, its own home, runtime and X server). The saver starts
150 positions before its wrap (kept position 31400, resume on), so its first
wrap comes within seconds and every sample lies after it. The section pictures'
opens are counted with inotify: each switch and each wrap opens one.

Prints one line per sample, then per setting the closing figures: the first
sample against the last, the change and the change per hour. Exit code 0 when
the runs completed (growth is reported, not judged), 1 when the program ended
or a figure could not be read, 2 on bad arguments.
"""
import argparse
import ctypes
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

PROGRAM_FILES = ("Tavrel.scr", "tavrela.jpg", "tavrelb.jpg", "tavrel.png",
                 "tavrela@2x.jpg", "tavrelb@2x.jpg")
START_POSITION = 31400      # the wrap is at 31500
SCREEN = "1920x1080x24"
SAMPLE_SECONDS = 60


class SectionOpens:
    """Counts opens of the section pictures in the program folder (inotify)."""
    IN_OPEN = 0x20

    def __init__(self, folder):
        libc = ctypes.CDLL(None, use_errno=True)
        self.fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, folder.encode(), self.IN_OPEN) < 0:
            raise OSError(ctypes.get_errno(), "inotify")
        self.count = 0

    def poll(self):
        while select.select([self.fd], [], [], 0)[0]:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                break
            pos = 0
            while pos + 16 <= len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, pos)
                name = data[pos + 16:pos + 16 + length].rstrip(b"\0")
                if mask & self.IN_OPEN and name.lower().endswith(b".jpg"):
                    self.count += 1
                pos += 16 + length
        return self.count

    def close(self):
        os.close(self.fd)


def start_xvfb(log):
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset",
                             "-screen", "0", SCREEN], stdout=log, stderr=log, pass_fds=(write_end,),
                            start_new_session=True)
    os.close(write_end)
    number = b""
    while select.select([read_end], [], [], 30)[0]:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
        if b"\n" in number:
            break
    os.close(read_end)
    if not number.strip().isdigit():
        proc.kill()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number.strip().decode()


def wait_for(predicate, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.1)
    return False


def status_fields(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.split()
    return int(fields["VmRSS"][0]), int(fields["Threads"][0])


def xrestop_of(pid, env):
    """The X resources the server holds for the saver's client, from one xrestop
    batch sample: a dict of counters. The client is the one whose PID is pid or,
    where the server cannot tell a client's PID, the one named after the program."""
    out = subprocess.run(["xrestop", "-b", "-m", "1"], env=env, capture_output=True, text=True,
                         timeout=60).stdout
    clients = []
    for line in out.splitlines():
        head = re.match(r"\d+ - (.*) \( PID: *(\S+) *\):$", line)
        if head:
            clients.append({"name": head.group(1), "pid": head.group(2)})
        elif clients and ":" in line:
            key, _, value = line.strip().partition(":")
            m = re.search(r"\d+", value)
            if m and not value.strip().startswith("0x"):
                clients[-1][key.strip().lower()] = int(m.group())
    ours = [c for c in clients if c["pid"] == str(pid)] or [c for c in clients if "Tavrel" in c["name"]]
    if len(ours) != 1:
        return None
    c = ours[0]
    return {"windows": c.get("windows", -1), "gcs": c.get("gcs", -1), "pixmaps": c.get("pixmaps", -1),
            "pixmap_kb": c.get("pixmap bytes", -1) // 1024, "other_b": c.get("other bytes", -1)}


def fds_of(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


COLUMNS = ("rss_kb", "fds", "threads", "windows", "gcs", "pixmaps", "pixmap_kb", "other_b")


def run_setting(binary_dir, minutes, speed, pixels, work):
    folder = os.path.join(work, f"{speed}ms_{pixels}px")
    prog, home = os.path.join(folder, "prog"), os.path.join(folder, "home")
    config, runtime = os.path.join(home, ".config"), os.path.join(folder, "runtime")
    for path in (prog, config):
        os.makedirs(path)
    os.makedirs(runtime, mode=0o700)
    for name in PROGRAM_FILES:
        if os.path.exists(os.path.join(binary_dir, name)):
            shutil.copy2(os.path.join(binary_dir, name), prog)
    with open(os.path.join(prog, "tavrelsvr.ini"), "w") as f:
        f.write(f"[settings]\nspeed={speed}\npixels={pixels}\nresume=1\n")
    with open(os.path.join(config, "Tavrel.INI"), "w") as f:
        f.write(f"[TSaverForm]\nScrollBar1_Position={START_POSITION}\n")

    log = open(os.path.join(folder, "log.txt"), "w")
    procs = []
    try:
        xvfb, display = start_xvfb(log)
        procs.append(xvfb)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": display, "HOME": home,
               "XDG_CONFIG_HOME": config, "XDG_RUNTIME_DIR": runtime, "LANG": "C.UTF-8",
               "QT_QPA_PLATFORM": "xcb"}
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=log, stderr=log,
                              start_new_session=True)
        procs.append(wm)
        if not wait_for(lambda: "window id" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True,
                text=True).stdout):
            raise RuntimeError("openbox did not start")
        opens = SectionOpens(prog)
        saver = subprocess.Popen([os.path.join(prog, "Tavrel.scr"), "/s"], env=env, stdout=log,
                                 stderr=log, start_new_session=True)
        procs.append(saver)
        started = time.monotonic()
        print(f"# {speed} ms / {pixels} px: pid {saver.pid}, display {display}, {minutes} min", flush=True)
        print("# minute " + " ".join(COLUMNS) + " section_opens", flush=True)
        samples = []
        for minute in range(1, minutes + 1):
            while time.monotonic() < started + minute * SAMPLE_SECONDS:
                opens.poll()
                if saver.poll() is not None:
                    raise RuntimeError(f"the saver ended (exit {saver.returncode}) at minute {minute}")
                time.sleep(1)
            rss, threads = status_fields(saver.pid)
            x = xrestop_of(saver.pid, env)
            if x is None:
                raise RuntimeError("xrestop did not list the saver's client")
            sample = {"rss_kb": rss, "fds": fds_of(saver.pid), "threads": threads, **x}
            samples.append(sample)
            print(f"{speed}ms/{pixels}px {minute:4d} " + " ".join(str(sample[c]) for c in COLUMNS)
                  + f" {opens.poll()}", flush=True)
        opens.close()
        return samples
    finally:
        for proc in reversed(procs):
            if proc.poll() is None:
                os.killpg(proc.pid, signal.SIGTERM)
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    os.killpg(proc.pid, signal.SIGKILL)
                    proc.wait()
        log.close()


def slope_per_hour(values):
    """Least-squares growth per hour of a series sampled once a minute."""
    n = len(values)
    if n < 2:
        return 0.0
    mean_x, mean_y = (n - 1) / 2, sum(values) / n
    sxx = sum((x - mean_x) ** 2 for x in range(n))
    return 60 * sum((x - mean_x) * (y - mean_y) for x, y in enumerate(values)) / sxx


def closing(name, samples):
    """The closing figures: the first sample (minute 1, after the first wrap)
    against the last, the range, and the trend (least squares over all samples,
    which one sample taken during a section load does not sway)."""
    first, last = samples[0], samples[-1]
    print(f"{name}: {len(samples)} samples; first (minute 1, after the first wrap) -> last")
    for c in COLUMNS:
        values = [s[c] for s in samples]
        print(f"  {c:10s} {first[c]:>9d} -> {last[c]:>9d}  change {last[c] - first[c]:+d}, "
              f"range {min(values)}..{max(values)}, trend {slope_per_hour(values):+.1f}/h")


def samples_from_log(path):
    """The samples a run printed, by setting, read back from its output."""
    runs = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if len(fields) == len(COLUMNS) + 3 and re.fullmatch(r"\d+ms/-?\d+px", fields[0]):
                name = fields[0].replace("ms/", " ms / ").replace("px", " px")
                runs.setdefault(name, []).append(dict(zip(COLUMNS, map(int, fields[2:-1]))))
    return runs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", help="folder of Tavrel.scr and its sections")
    parser.add_argument("--minutes", type=int, default=30, help="minutes per setting")
    parser.add_argument("--summary", metavar="LOG", help="only print the closing figures of a run's output")
    parser.add_argument("settings", nargs="*", help="SPEED/PIXELS: delay in ms and pixels per tick")
    args = parser.parse_args()
    if args.summary:
        for name, samples in samples_from_log(args.summary).items():
            closing(name, samples)
        return 0
    settings = []
    for s in args.settings:
        m = re.fullmatch(r"(\d+)/(-?\d+)", s)
        if not m:
            parser.error(f"bad setting {s!r}: want SPEED/PIXELS")
        settings.append((int(m.group(1)), int(m.group(2))))
    if not settings:
        parser.error("no setting given")
    if not args.bin or not os.path.isfile(os.path.join(args.bin, "Tavrel.scr")):
        parser.error(f"no Tavrel.scr in {args.bin}")

    work = tempfile.mkdtemp(prefix="tavrel-soak-")
    results, failed = [], False
    try:
        for speed, pixels in settings:
            name = f"{speed} ms / {pixels} px"
            try:
                results.append((name, run_setting(args.bin, args.minutes, speed, pixels, work)))
            except (RuntimeError, OSError, subprocess.SubprocessError) as e:
                print(f"{name}: failed: {e}", flush=True)
                failed = True
        for name, samples in results:
            closing(name, samples)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
