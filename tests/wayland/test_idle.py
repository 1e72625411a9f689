"""The full-screen saver keeps a Wayland session awake while it is open: as a
native client through the idle-inhibit protocol on its own surface, which
swayidle (timeout 3 s) shows by not firing; as an X11 client under Xwayland
through the session's org.freedesktop.ScreenSaver service."""
import os
import shutil
import signal
import unittest

import test_idlebus
from harness import WAIT, wait_until
from saverwindow import WaylandTestCase, centre

IDLE_SECONDS = 3
# How long the open saver must keep the session from going idle: twice the
# idle timeout.
OPEN_SECONDS = 2 * IDLE_SECONDS


class NativeIdleInhibit(WaylandTestCase):

    def test_the_session_stays_awake_while_the_saver_is_open_however_it_closes(self):
        def close_button(proc, output, close):
            self.click(*centre(close), output=output)

        def terminate(proc, output, close):
            proc.send_signal(signal.SIGTERM)

        for how, close in (("SIGTERM", terminate), ("close button", close_button)):
            self.stop_all()
            with self.subTest(how):
                proc, win, (_, _, close_place) = self.start_saver()
                if not wait_until(lambda: any(w["inhibit_idle"] for w in self.sway.find_windows(pid=proc.pid))):
                    self.fail(f"the saver's window holds no idle inhibitor: {self.sway.windows()}")
                marker = self.sway.watch_idle(IDLE_SECONDS)
                # Bounded wait for what must not come while the saver is open.
                self.assertIsNone(wait_until(lambda: os.path.exists(marker), timeout=OPEN_SECONDS),
                                  "the session went idle while the saver was open")
                self.assertIsNone(proc.poll())
                close(proc, win["output"], close_place)
                self.assertEqual(self.wait_exit(proc), 0, self.stderr_of(proc))
                # The watcher works, and nothing of the saver holds the session awake.
                self.assertTrue(wait_until(lambda: os.path.exists(marker), timeout=WAIT),
                                "the session never went idle after the saver closed")


@unittest.skipUnless(shutil.which("dbus-daemon"), "dbus-daemon is not installed")
class XwaylandIdleInhibit(WaylandTestCase):

    def test_an_x11_saver_asks_the_session_service_and_hands_it_back(self):
        recorder = test_idlebus.start_recorder(self)
        self.env["QT_QPA_PLATFORM"] = "xcb"
        proc, win, _ = self.start_saver(shell="xwayland")
        if not wait_until(lambda: test_idlebus.recorded_calls(self, recorder)):
            self.fail(f"no Inhibit call while the saver is shown: {self.stderr_of(proc)}")
        calls = test_idlebus.recorded_calls(self, recorder)
        self.assertEqual(len(calls), 1, calls)
        name, cookie, sender, rest = calls[0]
        self.assertEqual(name, "Inhibit")
        self.assertTrue(rest.startswith("Tavrel|"), rest)
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.wait_exit(proc), 0, self.stderr_of(proc))
        self.assertEqual(test_idlebus.recorded_calls(self, recorder), [calls[0], ("UnInhibit", cookie, sender, "")])


if __name__ == "__main__":
    unittest.main()
