"""A GNOME session for the end-to-end tests: GNOME's compositor (mutter) of
the test's own on a session bus of its own (tests/e2e/desktopsession.py), and
a stand-in for GNOME's shield on that bus.

In a test (PYTHONPATH holds tests/e2e and tests/wayland, as ctest sets it):

    from mutterharness import MutterTestCase, MutterX11TestCase

    class Example(MutterTestCase):              # mutter --headless --wayland, one 1280 x 720 monitor
        xwayland = True                         # optional: with Xwayland, for X11 clients xdotool can drive
        def test_it(self):
            proc = self.start("/s")             # native Wayland: WAYLAND_DISPLAY and the session bus set
            self.mutter.idle_ms()               # GetIdletime: ms since the last input
            self.mutter.reset_idle()            # ResetIdletime: stands for input (fires user-active watches)
            shield = self.mutter.start_shield() # owns org.gnome.ScreenSaver and org.freedesktop.ScreenSaver
            shield.send("gnome true")           # ActiveChanged(true) from GNOME's shield
            env = self.mutter.x11_client_env(self.env)   # an X11 client of its Xwayland (xwayland = True)

    class OnX11(MutterX11TestCase):             # an Xvfb with mutter --x11 --replace as its window manager
        ...                                     # self.env holds DISPLAY and the bus; xdotool input counts

Outside unittest:

    with MutterSession() as mutter:             # MutterSession(x_display=":5") for the X11 window manager
        env = dict(os.environ, **mutter.client_env())

mutter runs with MUTTER_DEBUG_RESET_IDLETIME=1, which lets ResetIdletime
stand for user input. On Wayland its socket lies in the session's runtime
folder; clients get its absolute path.
"""
import glob
import os
import re
import subprocess

from desktopsession import DesktopSession, SessionError
from harness import WAIT, E2ETestCase

MONITOR = (1280, 720)
IDLE_MONITOR = ("--dest", "org.gnome.Mutter.IdleMonitor", "--object-path", "/org/gnome/Mutter/IdleMonitor/Core")


class MutterSession(DesktopSession):
    """mutter on a session bus of its own: natively headless with one virtual
    monitor, or, given x_display, as the X11 window manager of that server."""

    name = "mutter"

    def __init__(self, x_display=None, tool_dir=None, monitor=MONITOR, xwayland=False):
        super().__init__(tool_dir)
        self.x_display = x_display
        self.monitor = monitor
        self.xwayland = xwayland and not x_display
        self.xauthority = None

    def compositor_command(self, env):
        env = dict(env, MUTTER_DEBUG_RESET_IDLETIME="1")
        if self.x_display:
            env["DISPLAY"] = self.x_display
            return ["mutter", "--x11", "--replace", "--sm-disable"], env
        self.wayland_display = os.path.join(self.runtime, "tavrel-wayland")
        return ["mutter", "--headless", "--wayland", *(() if self.xwayland else ("--no-x11",)), "--virtual-monitor",
                "%dx%d" % self.monitor, "--wayland-display", os.path.basename(self.wayland_display)], env

    def ready(self):
        if self.x_display:
            r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.client_env(),
                               capture_output=True, timeout=WAIT)
            if b"window id" not in r.stdout:
                return False
        elif not os.path.exists(self.wayland_display):
            return False
        elif self.xwayland and not self._xwayland_display():
            return False
        return self.idle_ms() is not None

    def _xwayland_display(self):
        """Xwayland's display and the cookie file mutter made for it, once it
        has said which (it starts Xwayland when the first X client comes)."""
        found = re.search(r"Using public X11 display (:\d+)", self.session_log())
        cookies = glob.glob(os.path.join(self.runtime, ".mutter-Xwaylandauth*"))
        if not found or not cookies:
            return None
        self.xwayland_display, self.xauthority = found.group(1), cookies[0]
        return self.xwayland_display

    def x11_client_env(self, env):
        """env for an X11 client of the session's Xwayland (xwayland=True)."""
        return dict(env, DISPLAY=self.xwayland_display, XAUTHORITY=self.xauthority, QT_QPA_PLATFORM="xcb")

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


class MutterTestCase(E2ETestCase):
    """E2ETestCase on a headless GNOME compositor of the test's own instead of
    an Xvfb: programs started by start() get its WAYLAND_DISPLAY (Qt then picks
    its Wayland platform) and its session bus; no DISPLAY. self.mutter is the
    session."""

    xwayland = False   # True: mutter runs Xwayland too (x11_client_env gives its clients' environment)

    def start_display(self):
        self.mutter = MutterSession(tool_dir=os.environ.get("TAVREL_TEST_BIN"), xwayland=self.xwayland)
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
