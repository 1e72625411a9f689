"""On a Wayland session (WAYLAND_DISPLAY and Xwayland's DISPLAY both set) the
preview and xscreensaver's window-id mode draw into the X11 window they are
given, as they do on an X server: the program takes Qt's X11 platform for
them, where Qt would otherwise pick Wayland and reach no X11 window."""
import signal
import unittest

from harness import wait_until
from swayharness import SwayTestCase


class X11HostOnWayland(SwayTestCase):

    def start_x11_host(self):
        """A plain X11 window under Xwayland; returns the process and its id."""
        self.env["QT_QPA_PLATFORM"] = "xcb"
        try:
            return self.start_host(320, 200)
        finally:
            del self.env["QT_QPA_PLATFORM"]

    def test_the_preview_and_the_window_id_mode_draw_into_the_x11_window(self):
        for args in (("/p", "{id}"), ("-window-id", "{id}")):
            self.stop_all()
            with self.subTest(args[0]):
                host, host_id = self.start_x11_host()
                proc = self.start(*(a.format(id=host_id) for a in args))
                child = wait_until(lambda: proc.poll() is not None or self.children(host_id), step=0.1)
                if not child or proc.poll() is not None:
                    self.fail(f"no saver inside {host_id} (exit {proc.poll()}): {self.stderr_of(proc)}")
                # It fills the host (which sway tiles to its own size).
                def size(wid):
                    lines = self.x("xwininfo", "-id", str(wid)).splitlines()
                    return [line.strip() for line in lines if line.strip().startswith(("Width:", "Height:"))]
                self.assertTrue(wait_until(lambda: size(child[0]) == size(host_id)),
                                f"{size(child[0])} inside a host of {size(host_id)}")
                self.assertEqual(self.sway.find_windows(pid=proc.pid), [], "the saver opened a window of its own")
                proc.send_signal(signal.SIGTERM)
                self.assertEqual(self.wait_exit(proc), 0, self.stderr_of(proc))


if __name__ == "__main__":
    unittest.main()
