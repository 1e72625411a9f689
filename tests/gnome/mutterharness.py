"""A GNOME session for the end-to-end tests: GNOME's compositor (mutter) of
the test's own inside a session bus of its own, and a stand-in for GNOME's
shield on that bus.

In a test (PYTHONPATH holds tests/e2e, as ctest sets it):

    from mutterharness import MutterTestCase, MutterX11TestCase

    class Example(MutterTestCase):              # mutter --headless --wayland, one 1280 x 720 monitor
        def test_it(self):
            proc = self.start("/s")             # native Wayland: WAYLAND_DISPLAY and the session bus set
            self.mutter.idle_ms()               # GetIdletime: ms since the last input
            self.mutter.reset_idle()            # ResetIdletime: stands for input (fires user-active watches)
            shield = self.mutter.start_shield() # owns org.gnome.ScreenSaver and org.freedesktop.ScreenSaver
            shield.send("gnome true")           # ActiveChanged(true) from GNOME's shield

    class OnX11(MutterX11TestCase):             # an Xvfb with mutter --x11 --replace as its window manager
        ...                                     # self.env holds DISPLAY and the bus; xdotool input counts

Outside unittest:

    with MutterSession() as mutter:             # MutterSession(x_display=":5") for the X11 window manager
        env = dict(os.environ, **mutter.client_env())

The session: a dbus-daemon of its own (its address in the clients'
DBUS_SESSION_BUS_ADDRESS), then mutter with its own runtime, home and config
folders and MUTTER_DEBUG_RESET_IDLETIME=1, which lets ResetIdletime stand for
user input. On Wayland its socket lies in its runtime folder; clients get its
absolute path. Every wait is bounded and ends on a condition; stop() ends
mutter, the bus and whatever either started (found by the session's runtime
folder in their environment), and removes the session's folder.
"""
import os
import shutil
import signal
import subprocess
import tempfile

from harness import WAIT, E2ETestCase, end_process, wait_until
from swayharness import _Lines

MONITOR = (1280, 720)
IDLE_MONITOR = ("--dest", "org.gnome.Mutter.IdleMonitor", "--object-path", "/org/gnome/Mutter/IdleMonitor/Core")


class SessionError(RuntimeError):
    pass


class Shield:
    """The stand-in for GNOME's shield and KDE's locker (gnome_shieldstandin),
    on the session's bus."""

    def __init__(self, session, tool):
        self.out = tempfile.TemporaryFile(dir=session.folder)
        self.err = tempfile.TemporaryFile(dir=session.folder)
        self.proc = subprocess.Popen([tool], env=session.client_env(), stdin=subprocess.PIPE, stdout=self.out,
                                     stderr=self.err, start_new_session=True)
        if not wait_until(lambda: "ready" in self.output() or self.proc.poll() is not None) \
                or self.proc.poll() is not None:
            raise SessionError(f"the shield stand-in did not start: {self.errors()}")

    def output(self):
        self.out.seek(0)
        return self.out.read().decode(errors="replace")

    def errors(self):
        self.err.seek(0)
        return self.err.read().decode(errors="replace")

    def send(self, line):
        """Emits ActiveChanged: line is "gnome true", "freedesktop true", ...;
        returns once the stand-in has sent it."""
        count = self.output().count(f"sent {line}\n")
        self.proc.stdin.write(line.encode() + b"\n")
        self.proc.stdin.flush()
        if not wait_until(lambda: self.output().count(f"sent {line}\n") > count or self.proc.poll() is not None) \
                or self.proc.poll() is not None:
            raise SessionError(f"the shield stand-in did not send {line!r}: {self.errors()}")

    def inhibitions(self):
        """The Inhibit and UnInhibit calls seen: (name, cookie, sender)."""
        return [tuple(int(w) if w.isdigit() else w for w in line.split())
                for line in self.output().splitlines() if line.startswith(("Inhibit ", "UnInhibit "))]

    def stop(self):
        if self.proc.stdin:
            self.proc.stdin.close()
        end_process(self.proc)
        self.out.close()
        self.err.close()


class MutterSession:
    """mutter on a session bus of its own; see the module's text. Natively
    headless with one virtual monitor, or, given x_display, as the X11 window
    manager of that server."""

    def __init__(self, x_display=None, tool_dir=None, monitor=MONITOR):
        self.x_display = x_display
        self.tool_dir = tool_dir or os.environ.get("TAVREL_TEST_BIN", "")
        self.monitor = monitor
        self.folder = None
        self.bus = self.proc = None
        self.wayland_display = None
        self._shields = []

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise

    def _start(self):
        self.folder = tempfile.mkdtemp(prefix="tavrel-mutter-")
        self.runtime = os.path.join(self.folder, "run")
        os.mkdir(self.runtime, 0o700)
        self.log = open(os.path.join(self.folder, "session.log"), "wb")
        base = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.folder,
            "XDG_CONFIG_HOME": os.path.join(self.folder, "config"),
            "XDG_RUNTIME_DIR": self.runtime,
            "LANG": "C.UTF-8",
        }
        # The bus: its address is the first line it prints.
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=base,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self.log,
                                    start_new_session=True)
        address = _Lines(self.bus.stdout).next()
        if not address or self.bus.poll() is not None:
            raise SessionError(f"dbus-daemon did not start: {self.session_log()}")
        self.bus_address = address

        env = dict(base, DBUS_SESSION_BUS_ADDRESS=self.bus_address, MUTTER_DEBUG_RESET_IDLETIME="1")
        if self.x_display:
            env["DISPLAY"] = self.x_display
            cmd = ["mutter", "--x11", "--replace", "--sm-disable"]
        else:
            name = "tavrel-wayland"
            cmd = ["mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
                   "%dx%d" % self.monitor, "--wayland-display", name]
        self.proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        if self.x_display:
            def managing():
                r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                   capture_output=True, timeout=WAIT)
                return b"window id" in r.stdout
            ready = lambda: managing() and self.idle_ms() is not None
        else:
            socket = os.path.join(self.runtime, name)
            ready = lambda: os.path.exists(socket) and self.idle_ms() is not None
            self.wayland_display = socket
        if not wait_until(lambda: self.proc.poll() is not None or ready(), timeout=2 * WAIT) \
                or self.proc.poll() is not None:
            raise SessionError(f"mutter did not start: {self.session_log()}")

    def stop(self):
        """Ends the shield stand-ins, mutter and the bus, then whatever they
        started that outlived them; removes the session's folder."""
        for shield in self._shields:
            shield.stop()
        self._shields = []
        for proc in (self.proc, self.bus):
            if proc:
                end_process(proc)
        if self.bus and self.bus.stdout:
            self.bus.stdout.close()
        self.proc = self.bus = None
        if self.folder:
            self._end_leftovers()
            self.log.close()
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    def _leftovers(self):
        """Live processes (not zombies) whose environment names the session's runtime folder."""
        marker = f"XDG_RUNTIME_DIR={self.runtime}".encode() + b"\0"
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/stat") as f:
                    if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                        continue
                with open(f"/proc/{pid}/environ", "rb") as f:
                    if marker in f.read():
                        found.append(int(pid))
            except OSError:
                continue
        return found

    def _end_leftovers(self):
        for pid in self._leftovers():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        wait_until(lambda: not self._leftovers(), timeout=5)

    def session_log(self):
        try:
            with open(os.path.join(self.folder, "session.log"), errors="replace") as f:
                return f.read()[-3000:]
        except OSError:
            return ""

    def client_env(self, base=None):
        """The environment of a client of this session: base (default: PATH
        and LANG only) with the session bus, and WAYLAND_DISPLAY (an absolute
        path) or DISPLAY; a runtime folder of the session's own unless base
        brings one."""
        env = dict(base) if base else {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}
        env.setdefault("XDG_RUNTIME_DIR", self.runtime)
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        if self.wayland_display:
            env["WAYLAND_DISPLAY"] = self.wayland_display
        if self.x_display:
            env["DISPLAY"] = self.x_display
        return env

    # --- the session bus --------------------------------------------------------------

    def gdbus_call(self, *args):
        """gdbus call on the session's bus; its output, or None when it failed."""
        r = subprocess.run(["gdbus", "call", "--session", *args], env=self.client_env(),
                           capture_output=True, timeout=WAIT)
        return r.stdout.decode(errors="replace").strip() if r.returncode == 0 else None

    def idle_ms(self):
        """Milliseconds since the last input, as mutter tells it (GetIdletime);
        None while it does not answer."""
        out = self.gdbus_call(*IDLE_MONITOR, "--method", "org.gnome.Mutter.IdleMonitor.GetIdletime")
        # "(uint64 1234,)"
        return int(out.split()[1].rstrip(",)")) if out else None

    def reset_idle(self):
        """Stands for user input: the idle time starts again from 0 and
        user-active watches fire."""
        if self.gdbus_call(*IDLE_MONITOR, "--method", "org.gnome.Mutter.IdleMonitor.ResetIdletime") is None:
            raise SessionError("ResetIdletime failed (is MUTTER_DEBUG_RESET_IDLETIME set?)")

    def name_owner(self, name):
        """The unique name owning `name` on the bus, or None."""
        out = self.gdbus_call("--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                              "--method", "org.freedesktop.DBus.GetNameOwner", name)
        return out.strip("(',)") if out else None

    def start_shield(self):
        """Starts the stand-in for GNOME's shield and KDE's locker on this
        session's bus; ended with the session."""
        tool = os.path.join(self.tool_dir, "gnome_shieldstandin")
        if not os.path.isfile(tool):
            raise SessionError(f"no {tool}: TAVREL_TEST_BIN must name the folder of gnome_shieldstandin")
        shield = Shield(self, tool)
        self._shields.append(shield)
        return shield


class MutterTestCase(E2ETestCase):
    """E2ETestCase on a headless GNOME compositor of the test's own instead of
    an Xvfb: programs started by start() get its WAYLAND_DISPLAY (Qt then picks
    its Wayland platform) and its session bus; no DISPLAY. self.mutter is the
    session."""

    def start_display(self):
        self.mutter = MutterSession(tool_dir=os.environ.get("TAVREL_TEST_BIN"))
        try:
            self.mutter.start()
        except SessionError as e:
            self.fail(str(e))
        self.addCleanup(self.mutter.stop)
        return ""

    def setUp(self):
        super().setUp()
        del self.env["DISPLAY"]
        self.env["WAYLAND_DISPLAY"] = self.mutter.wayland_display
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.mutter.bus_address
        if "ASAN_OPTIONS" in self.env:
            self.env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"


class MutterX11TestCase(E2ETestCase):
    """E2ETestCase whose Xvfb has mutter as its window manager (GNOME's X11
    session) on a session bus of its own, whose address start() hands to
    programs. self.mutter is the session."""

    def start_display(self):
        display = super().start_display()
        self.mutter = MutterSession(x_display=display, tool_dir=os.environ.get("TAVREL_TEST_BIN"))
        try:
            self.mutter.start()
        except SessionError as e:
            self.fail(str(e))
        self.addCleanup(self.mutter.stop)
        return display

    def setUp(self):
        super().setUp()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.mutter.bus_address
