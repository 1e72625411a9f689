"""A KDE Plasma session's compositor for the end-to-end tests: KWin
(kwin_wayland --virtual, one 1280 x 720 output, QPainter compositing) of the
test's own on a session bus of its own (tests/e2e/desktopsession.py).

    from kwinharness import KWinTestCase

    class Example(KWinTestCase):
        def test_it(self):
            proc = self.start("/s")               # native Wayland: WAYLAND_DISPLAY and the session bus set
            shield = self.kwin.start_shield()     # stands for KDE's locker on org.freedesktop.ScreenSaver

KWin is run from a copy of its binary in the session's folder: the installed
one carries a file capability (cap_sys_resource) that root cannot exec in a
container without it, and KWin's own Qt platform plugin (built into the
binary) loads only in a program whose path ends in "kwin_wayland", so the copy
keeps that name. It offers no input device and no fake input to the tests'
clients: input cannot be stood for here.
"""
import os
import shutil

from desktopsession import DesktopSession, SessionError
from harness import E2ETestCase

OUTPUT = (1280, 720)


class KWinSession(DesktopSession):
    """kwin_wayland --virtual on a session bus of its own."""

    name = "kwin"

    def __init__(self, tool_dir=None, output=OUTPUT):
        super().__init__(tool_dir)
        self.output = output

    def compositor_command(self, env):
        installed = shutil.which("kwin_wayland")
        if not installed:
            raise SessionError("kwin_wayland is not installed")
        folder = os.path.join(self.folder, "bin")
        os.mkdir(folder)
        binary = os.path.join(folder, "kwin_wayland")
        # The copy without the file capability (copied bytes and mode only).
        shutil.copyfile(installed, binary)
        shutil.copymode(installed, binary)
        self.wayland_display = os.path.join(self.runtime, "tavrel-wayland")
        env = dict(env, KWIN_COMPOSE="Q")
        return [binary, "--virtual", "--socket", os.path.basename(self.wayland_display),
                "--width", str(self.output[0]), "--height", str(self.output[1]),
                "--no-lockscreen", "--no-global-shortcuts", "--no-kactivities"], env

    def ready(self):
        return os.path.exists(self.wayland_display)


class KWinTestCase(E2ETestCase):
    """E2ETestCase on a KWin of the test's own instead of an Xvfb: programs
    started by start() get its WAYLAND_DISPLAY and its session bus; no
    DISPLAY. self.kwin is the session."""

    def start_display(self):
        self.kwin = KWinSession(tool_dir=os.environ.get("TAVREL_TEST_BIN"))
        try:
            self.kwin.start()
        except SessionError as e:
            self.fail(str(e))
        self.addCleanup(self.kwin.stop)
        return ""

    def setUp(self):
        super().setUp()
        del self.env["DISPLAY"]
        self.env["WAYLAND_DISPLAY"] = self.kwin.wayland_display
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.kwin.bus_address
        if "ASAN_OPTIONS" in self.env:
            self.env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"
