"""Shared pieces of the end-to-end tests: a private Xvfb, a throw-away home for
each test, the real program started with bounded waits, screenshots and pixels.

Every wait here is bounded (WAIT seconds unless a caller says otherwise), and
every process a test starts is ended when the test ends, passed or failed.
"""
import configparser
import os
import shutil
import select
import signal
import subprocess
import tempfile
import time
import unittest

WAIT = 15.0          # seconds: the longest any single wait may take
# seconds: a started program's first window, which under the sanitizers on a
# machine busy with other builds has been seen to take longer than WAIT
FIRST_WINDOW = 2 * WAIT
PROGRAM = "Tavrel.scr"
PROGRAM_FILES = ("Tavrel.scr", "tavrel-idle", "tavrela.jpg", "tavrelb.jpg", "tavrel.png")
SAVER_TITLE = "The Tavrel Veredidu"


def written(file):
    """All that a process has written so far to `file`, the file it was given
    as its output. Read at offsets, never by seeking: the process writes
    through the same open file, whose offset a seek would move back under its
    next write (which would then overwrite what it wrote first)."""
    chunks, offset = [], 0
    while True:
        chunk = os.pread(file.fileno(), 1 << 16, offset)
        if not chunk:
            return b"".join(chunks).decode(errors="replace")
        chunks.append(chunk)
        offset += len(chunk)

MAROON = (128, 0, 0)

# The frame on a 1024 x 768 screen (fixed size): Panel1 at 117,156, 790 x 455;
# the viewport Panel4 at 5,56 inside it, 775 x 305, the picture 8 px down in it;
# the close button at 720,16 inside Panel1, 54 x 34.
SCREEN = (1024, 768)
PANEL1 = (117, 156, 790, 455)
PANEL4 = (PANEL1[0] + 5, PANEL1[1] + 56, 775, 305)
BITBTN1 = (PANEL1[0] + 720, PANEL1[1] + 16, 54, 34)


def wait_until(predicate, timeout=WAIT, step=0.05):
    """Polls predicate until it returns something true; returns that, or None
    once timeout seconds have passed."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(step)


def wait_window_of(test, lookup, name, proc=None, timeout=WAIT, step=0.1, detail=None):
    """The first of the windows lookup() lists, once there is one: the wait
    every harness uses, on X11, under Wine and under sway. Fails the test when
    none appears within timeout seconds (with detail(), when given, in the
    message) or when proc ends first (with its stderr where the test keeps it)."""
    def found():
        if proc is not None and proc.poll() is not None:
            return -1
        ids = lookup()
        return ids[0] if ids else None
    win = wait_until(found, timeout=timeout, step=step)
    if win is None:
        test.fail(f"no window named {name!r} within {timeout} s" + (f": {detail()}" if detail else ""))
    if win == -1:
        output = test.stderr_of(proc) if hasattr(test, "stderr_of") else ""
        test.fail(f"the program ended ({proc.returncode}) before showing {name!r}: {output}")
    return win


class Image:
    """A screenshot as 8-bit RGB, read from a binary PPM (P6)."""

    def __init__(self, data):
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos) + 1
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise ValueError("not an 8-bit binary PPM")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:pos + 1 + 3 * self.width * self.height]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def region(self, left, top, width, height):
        """The bytes of a rectangle, row by row: for comparing two shots."""
        rows = []
        for y in range(top, top + height):
            i = 3 * (y * self.width + left)
            rows.append(self.pixels[i:i + 3 * width])
        return b"".join(rows)

    def colours(self, left, top, width, height):
        """The set of distinct colours in a rectangle."""
        data = self.region(left, top, width, height)
        return {data[i:i + 3] for i in range(0, len(data), 3)}


def picture_shift(before, after, width, height, most):
    """How far to the left the picture moved from one shot of the viewport
    (region bytes, width x height) to the next: the smallest shift, 0..most
    pixels, that lines up ten rows of both two thirds down, below the pointer
    left in the middle (a compositor's screenshot shows it); None when none does."""
    row = 3 * width
    rows = range(2 * height // 3, 2 * height // 3 + 10)
    for shift in range(most + 1):
        if all(after[y * row:y * row + row - 3 * shift] == before[y * row + 3 * shift:y * row + row] for y in rows):
            return shift
    return None


def main_thread_switches(pid):
    """Context switches of the process's main thread so far: it wakes for
    every tick, and for nothing while nothing happens."""
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        return sum(int(line.split()[1]) for line in f if "ctxt_switches" in line)


def wait_idle(proc, quiet=3.0, timeout=4 * WAIT):
    """Waits until the program's main thread has slept through `quiet`
    seconds: longer than a few of its ticks. True once it has, False when it
    never did within timeout or the program ended."""
    def slept():
        if proc.poll() is not None:
            return -1
        before = main_thread_switches(proc.pid)
        time.sleep(quiet)
        return proc.poll() is None and main_thread_switches(proc.pid) == before
    return wait_until(slept, timeout=timeout, step=0) is True


class Display:
    """An Xvfb server of its own, on a display number the server picks itself
    (-displayfd): it skips numbers in use and reclaims the lock files that
    killed servers leave behind, so runs never run out of numbers."""

    def __init__(self, width=1024, height=768, extra=()):
        self.proc = None
        read_end, write_end = os.pipe()
        # -noreset: a server that resets when its last client leaves refuses
        # connections for a moment, and the next program start would fail.
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset",
             "-screen", "0", f"{width}x{height}x24", *extra],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True,
            pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        try:
            # The server writes its number once it accepts connections; the
            # read ends at that line or when the server dies (bounded by WAIT).
            ready, _, _ = select.select([read_end], [], [], WAIT)
            while ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
                if b"\n" in number:
                    break
                ready, _, _ = select.select([read_end], [], [], WAIT)
        finally:
            os.close(read_end)
        number = number.strip()
        if not number.isdigit() or proc.poll() is not None:
            end_process(proc)
            raise RuntimeError("Xvfb did not start")
        self.proc, self.number = proc, int(number)
        self.name = f":{self.number}"

    def stop(self):
        if self.proc:
            end_process(self.proc)
            self.proc = None


def end_process(proc, grace=3.0):
    """Ends a process and its whole group: SIGTERM, then SIGKILL."""
    if proc.poll() is not None:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(proc.pid, sig)
        except (ProcessLookupError, PermissionError):
            try:
                proc.send_signal(sig)
            except ProcessLookupError:
                pass
        try:
            proc.wait(timeout=grace)
            return
        except subprocess.TimeoutExpired:
            continue


class E2ETestCase(unittest.TestCase):
    """Each test gets its own X server, home, config and runtime folders, and a
    program folder: the build's bin folder, or a copy of it where the test
    writes settings beside the program."""

    screen = SCREEN
    xvfb_extra = ()

    def setUp(self):
        self.bin_dir = os.environ.get("TAVREL_BIN")
        self.test_bin = os.environ.get("TAVREL_TEST_BIN")
        if not self.bin_dir or not os.path.isfile(os.path.join(self.bin_dir, PROGRAM)):
            self.fail("TAVREL_BIN must name the folder of the built Tavrel.scr")
        self.tmp = tempfile.mkdtemp(prefix="tavrel-e2e-")
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        self.home = self._dir("home")
        self.config = self._dir("home/.config")
        self.runtime = self._dir("runtime")
        os.chmod(self.runtime, 0o700)
        self.program_dir = self.bin_dir
        self._procs = []
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self.start_display(),
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config,
            "XDG_RUNTIME_DIR": self.runtime,
            "LANG": "C.UTF-8",
        }
        # The sanitizer build's settings (suppressions of library-internal leaks) reach the program.
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]

    def start_display(self):
        """Starts this test's display server and returns its DISPLAY; a
        test case for another kind of session starts its own here."""
        self.display = Display(*self.screen, extra=self.xvfb_extra)
        self.addCleanup(self.display.stop)
        return self.display.name

    def _dir(self, name):
        path = os.path.join(self.tmp, name)
        os.makedirs(path, exist_ok=True)
        return path

    # --- the program ----------------------------------------------------------------------

    def private_program(self, settings=None, folder="prog"):
        """Copies the program with its pictures into a folder of this test and
        writes tavrelsvr.ini there when settings (the file's text) are given."""
        target = self._dir(folder)
        for name in PROGRAM_FILES:
            src = os.path.join(self.bin_dir, name)
            if os.path.exists(src):
                shutil.copy2(src, target)
        if settings is not None:
            with open(os.path.join(target, "tavrelsvr.ini"), "w") as f:
                f.write(settings)
        self.program_dir = target
        return target

    def start(self, *args, program=None, stdin=subprocess.DEVNULL):
        """Starts the program (or another one) in its own process group, with
        stdout and stderr kept in files; ended at cleanup whatever happens."""
        cmd = [program or os.path.join(self.program_dir, PROGRAM), *args]
        out = tempfile.TemporaryFile(dir=self.tmp)
        err = tempfile.TemporaryFile(dir=self.tmp)
        proc = subprocess.Popen(cmd, env=self.env, stdin=stdin, stdout=out, stderr=err,
                                start_new_session=True)
        proc.out, proc.err = out, err
        self._procs.append(proc)
        if proc.stdin:
            self.addCleanup(proc.stdin.close)
        self.addCleanup(err.close)
        self.addCleanup(out.close)
        self.addCleanup(end_process, proc)
        return proc

    def stop_all(self):
        """Ends every process this test started: a case of a table then starts
        clean even when the case before it failed half-way."""
        for proc in self._procs:
            end_process(proc)

    def stderr_of(self, proc):
        return written(proc.err)

    def stdout_of(self, proc):
        return written(proc.out)

    def wait_exit(self, proc, timeout=WAIT):
        """The exit code, failing the test if the process is still running."""
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.fail(f"{proc.args} still runs after {timeout} s: {self.stderr_of(proc)}")

    def start_saver(self, *args):
        """Starts the full-screen saver and waits until its window holds the
        keyboard focus, so that key presses reach it."""
        proc = self.start(*(args or ("/s",)))
        win = self.wait_window(SAVER_TITLE, proc=proc, timeout=FIRST_WINDOW)
        self.wait_focus(win, proc)
        self.wait_picture()
        return proc, win

    def start_host(self, width=320, height=200, *options):
        """Opens a plain window of that size at 0,0 (it lives while its stdin
        stays open; with "--end-on-child" it ends as soon as another client's
        window appears in it); returns the process and the window's id."""
        if not self.test_bin or not os.path.isfile(os.path.join(self.test_bin, "e2e_hostwindow")):
            self.fail("TAVREL_TEST_BIN must name the folder of e2e_hostwindow")
        proc = self.start(str(width), str(height), *options, program=os.path.join(self.test_bin, "e2e_hostwindow"),
                          stdin=subprocess.PIPE)
        line = wait_until(lambda: self.stdout_of(proc).strip() or proc.poll() is not None)
        if not line or proc.poll() is not None:
            self.fail("the host window did not start")
        wid = int(line)
        if not wait_until(lambda: "IsViewable" in self.x("xwininfo", "-id", str(wid), check=False)):
            self.fail("the host window was never mapped")
        return proc, wid

    def children(self, wid):
        """Ids of the direct children of window wid."""
        out = self.x("xwininfo", "-children", "-id", str(wid), check=False)
        return [int(line.split()[0], 16) for line in out.splitlines() if line.strip().startswith("0x")]

    def wait_picture(self, area=PANEL4):
        """Waits until the panorama shows in area (screen coordinates)."""
        if not wait_until(lambda: len(self.screenshot().colours(*area)) > 100, step=0.1):
            self.fail(f"no picture in {area}")

    # --- X --------------------------------------------------------------------------------

    def x(self, *args, timeout=WAIT, check=True):
        """Runs an X tool on this test's display and returns its stdout."""
        r = subprocess.run(list(args), env=self.env, capture_output=True, timeout=timeout)
        if check and r.returncode != 0:
            self.fail(f"{args} failed ({r.returncode}): {r.stderr.decode(errors='replace')}")
        return r.stdout.decode(errors="replace")

    def find_windows(self, name):
        """Ids of the mapped windows whose name starts with name (Qt may add the
        application's name to a window's title)."""
        out = self.x("xdotool", "search", "--onlyvisible", "--name", f"^{name}", check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, name, proc=None, timeout=WAIT):
        """The id of the first mapped window named name; fails the test if none
        appears in time, or if proc ends first."""
        return wait_window_of(self, lambda: self.find_windows(name), name, proc, timeout)

    def focus(self):
        out = self.x("xdotool", "getwindowfocus", check=False).strip()
        return int(out) if out.isdigit() else None

    def wait_focus(self, win, proc=None):
        """Waits until window win holds the keyboard focus, so that key presses
        reach it; fails if it never does or proc ends first."""
        if not wait_until(lambda: self.focus() == win or (proc is not None and proc.poll() is not None)) \
                or (proc is not None and proc.poll() is not None):
            self.fail(f"window {win} never took the focus"
                      + (f" (exit {proc.poll()}): {self.stderr_of(proc)}" if proc is not None else ""))

    def key(self, *keys):
        self.x("xdotool", "key", "--delay", "50", *keys)

    def click(self, x, y):
        self.x("xdotool", "mousemove", str(x), str(y), "click", "1")

    def screenshot(self, window="root"):
        r = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"], env=self.env,
                           capture_output=True, timeout=WAIT)
        if r.returncode != 0:
            self.fail(f"import failed: {r.stderr.decode(errors='replace')}")
        return Image(r.stdout)

    def viewport(self):
        """The pixels of the viewport: they change whenever the picture moves."""
        return self.screenshot().region(*PANEL4)

    def wait_picture_moved(self, before):
        """Waits until the viewport differs from before: the program has taken
        the scroll that moved it."""
        if not wait_until(lambda: self.viewport() != before, step=0.1):
            self.fail("the picture did not move")

    def start_window_manager(self):
        """Starts openbox on this test's display and waits until it manages
        the screen (it names itself on the root window)."""
        wm = self.start("--sm-disable", program="openbox")
        if not wait_until(lambda: wm.poll() is not None or "window id" in self.x(
                "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)) or wm.poll() is not None:
            self.fail(f"openbox did not start: {self.stderr_of(wm)}")
        return wm

    def stacking(self):
        """The managed windows from bottom to top, as the window manager keeps them."""
        out = self.x("xprop", "-root", "_NET_CLIENT_LIST_STACKING", check=False)
        if "#" not in out:
            return []
        return [int(w.strip(), 16) for w in out.split("#", 1)[1].split(",") if w.strip()]

    def root_id(self):
        for line in self.x("xwininfo", "-root").splitlines():
            if "Window id:" in line:
                return int(line.split("Window id:")[1].split()[0], 16)
        self.fail("xwininfo -root gave no window id")

    # --- files ----------------------------------------------------------------------------

    def position_store(self):
        return os.path.join(self.config, "Tavrel.INI")

    def write_position(self, value):
        with open(self.position_store(), "w") as f:
            f.write(f"[TSaverForm]\nScrollBar1_Position={value}\n")

    def stored_position(self):
        """ScrollBar1_Position from Tavrel.INI, or None when absent."""
        ini = configparser.ConfigParser(interpolation=None, strict=False)
        ini.optionxform = str
        if not ini.read(self.position_store()):
            return None
        value = ini.get("TSaverForm", "ScrollBar1_Position", fallback=None)
        return int(value) if value is not None else None

    def settings_text(self):
        """The text of the settings file beside the program, or None. Its name
        is matched without regard to letter case (the program reads and writes
        tavrelsvr.ini under either spelling)."""
        names = [n for n in os.listdir(self.program_dir) if n.lower() == "tavrelsvr.ini"]
        self.assertLessEqual(len(names), 1, f"two settings files: {names}")
        if not names:
            return None
        with open(os.path.join(self.program_dir, names[0]), newline="") as f:
            return f.read()


# --- several monitors ---------------------------------------------------------------------
# Monitors are (left, top, width, height) in screen pixels.

TILE = 100   # pixels: the background's tile, repeated from each window's top-left corner

# Two monitors of one screen. Left: 1920 x 1080 at 0,0, holding the screen's
# only output. Right: the primary, 1280 x 1024 at 1920,0 (listed second: the
# primary wins, not the first). The rest of the screen is in no monitor.
MONITORS_SCREEN = (3200, 1600)
LEFT_MONITOR = (0, 0, 1920, 1080)
RIGHT_MONITOR = (1920, 0, 1280, 1024)


def panel_on(monitor):
    """Panel1 and the viewport Panel4 in screen coordinates, for the fixed-size
    frame centred on a monitor (left, top, width, height)."""
    left = monitor[0] + (monitor[2] - 790) // 2
    top = monitor[1] + (monitor[3] - 455) // 2
    return (left, top, 790, 455), (left + 5, top + 56, 775, 305)


def geometry_arg(monitor):
    # width/mm x height/mm + x + y, at 96 dots per inch
    left, top, width, height = monitor
    return f"{width}/{width * 254 // 960}x{height}/{height * 254 // 960}+{left}+{top}"


def is_background(shot, monitor):
    """Whether the monitor shows the tiled background alone: every row is
    the tile's row, repeated from the monitor's left edge, and the tile
    repeats down from its top edge."""
    left, top, width, height = monitor
    tile = [shot.region(left, top + y, TILE, 1) for y in range(TILE)]
    if len({bytes(row) for row in tile}) < 2:
        return False   # a flat colour (no window there is black) is no weave
    for y in range(0, height, 7):
        row = shot.region(left, top + y, width, 1)
        if row != (tile[y % TILE] * (width // TILE + 1))[:3 * width]:
            return False
    return True


def is_black(shot, area):
    return shot.colours(*area) == {b"\0\0\0"}
