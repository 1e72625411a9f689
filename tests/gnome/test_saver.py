"""The saver a person starts on GNOME: on its Wayland session (a headless
mutter) natively, where mutter 43 offers no idle-inhibit protocol, it keeps
the desktop awake through the session's org.freedesktop.ScreenSaver service
and hands the inhibition back as it closes, keeping its position; on its X11
session (mutter as the window manager) it opens full screen and takes the
keyboard, which mutter hands out only to a window it lets take the focus."""
import shutil
import signal
import unittest

from harness import SAVER_TITLE, wait_until
from mutterharness import MutterTestCase, MutterX11TestCase


@unittest.skipUnless(shutil.which("mutter"), "mutter is not installed")
class OnGnomeWayland(MutterTestCase):

    def test_keeps_the_desktop_awake_through_the_session_service_and_keeps_its_position(self):
        shield = self.mutter.start_shield()
        self.write_position("300")
        proc = self.start("/s")
        if not wait_until(lambda: proc.poll() is not None or shield.inhibitions(), timeout=30):
            self.fail(f"no inhibition asked (exit {proc.poll()}): {self.stderr_of(proc)}")
        self.assertIsNone(proc.poll(), self.stderr_of(proc))
        # Natively: the saver is a client of the compositor, not of an X server (there is none).
        self.assertNotIn("DISPLAY", self.env)
        (name, cookie, sender), = shield.inhibitions()
        self.assertEqual(name, "Inhibit")
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.wait_exit(proc), 0, self.stderr_of(proc))
        self.assertEqual(shield.inhibitions(), [("Inhibit", cookie, sender), ("UnInhibit", cookie, sender)])
        self.assertIsNotNone(self.stored_position())


@unittest.skipUnless(shutil.which("mutter"), "mutter is not installed")
class OnGnomeX11(MutterX11TestCase):

    def test_opens_full_screen_and_takes_the_keyboard(self):
        self.write_position("300")
        proc, win = self.start_saver()
        before = self.viewport()
        self.key("Right", "Right")
        self.wait_picture_moved(before)
        self.assertEqual(self.find_windows(SAVER_TITLE), [win])
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.wait_exit(proc), 0, self.stderr_of(proc))


if __name__ == "__main__":
    unittest.main()
