"""The full-screen saver on an X server with two monitors of different sizes:
one 3200 x 1600 Xvfb screen cut into RandR monitors (xrandr --setmonitor),
which Qt lists as two screens, as it does a desktop's monitors. The panel goes
to the primary monitor, laid out for that monitor's size; the other monitor
shows the tiled background, which closes the saver at a click. Monitors added
and removed while the saver runs gain and lose their cover."""
import unittest

from harness import (LEFT_MONITOR, MAROON, MONITORS_SCREEN, RIGHT_MONITOR, SAVER_TITLE, TILE, E2ETestCase,
                     geometry_arg, is_background, is_black, panel_on, wait_until)

LEFT, RIGHT, SCREEN = LEFT_MONITOR, RIGHT_MONITOR, MONITORS_SCREEN
# Added and removed while the saver runs; the rest of the screen is in no monitor.
EXTRA = (1920, 1024, 1024, 576)


class TwoMonitors(E2ETestCase):

    screen = SCREEN

    def setUp(self):
        super().setUp()
        self.set_monitor("LEFT", LEFT, output="screen")
        self.set_monitor("*RIGHT", RIGHT)
        self.start_window_manager()

    # --- helpers ------------------------------------------------------------------------

    def set_monitor(self, name, monitor, output="none"):
        self.x("xrandr", "--setmonitor", name, geometry_arg(monitor), output)

    def monitors(self):
        return self.x("xrandr", "--listmonitors")

    def start_on_monitors(self):
        """Starts the saver and waits until the focused window is one named as
        the saver's (covers carry the same name) and its picture shows."""
        proc = self.start("/s")

        def saver():
            if proc.poll() is not None:
                return -1
            focus = self.focus()
            return focus if focus in self.find_windows(SAVER_TITLE) else None
        win = wait_until(saver, step=0.1)
        if not win or win == -1:
            self.fail(f"the saver never took the focus (exit {proc.poll()}): {self.stderr_of(proc)}")
        return proc, win

    def wait_picture_in(self, viewport):
        if not wait_until(lambda: len(self.screenshot().colours(*viewport)) > 100, step=0.1):
            self.fail(f"no picture in {viewport}")

    def assert_panel_on(self, shot, monitor):
        panel, viewport = panel_on(monitor)
        # The frame surface between the title and the Notes button, and under the captions.
        for dx, dy in ((520, 30), (400, 444)):
            self.assertEqual(shot.pixel(panel[0] + dx, panel[1] + dy), MAROON, (monitor, dx, dy))
        # The window's own background just outside the frame, a tile away from its copy.
        self.assertEqual(shot.pixel(panel[0] - 1, panel[1] + 100), shot.pixel(panel[0] - 1 - TILE, panel[1] + 100))
        self.assertNotEqual(shot.pixel(panel[0] - 1, panel[1] + 100), MAROON)
        self.assertGreater(len(shot.colours(viewport[0], viewport[1] + 8, viewport[2], 290)), 100, monitor)

    # --- tests --------------------------------------------------------------------------

    def test_panel_on_the_primary_background_on_the_other_and_a_click_there_closes(self):
        self.assertIn("*RIGHT", self.monitors())
        # No auto-scroll (speed 0): only the keys move the position.
        self.private_program("[settings]\nspeed=0\npixels=1\ntopic jump=0\nresume=0\nfixed size=0\nLatin=0\nEnglish=0\n")
        self.write_position("300")
        proc, win = self.start_on_monitors()
        geometry = self.x("xdotool", "getwindowgeometry", str(win))
        self.assertIn(f"Position: {RIGHT[0]},{RIGHT[1]}", geometry)
        self.assertIn(f"Geometry: {RIGHT[2]}x{RIGHT[3]}", geometry)
        _, viewport = panel_on(RIGHT)
        self.wait_picture_in(viewport)
        if not wait_until(lambda: is_background(self.screenshot(), LEFT), step=0.2):
            self.fail("the other monitor never showed the background alone")
        shot = self.screenshot()
        self.assert_panel_on(shot, RIGHT)
        # The same weave as the saver window's, from its top-left corner.
        self.assertEqual(shot.region(LEFT[0], LEFT[1], TILE, TILE), shot.region(RIGHT[0], RIGHT[1], TILE, TILE))
        # The screen outside the monitors belongs to none: nothing covers it.
        self.assertTrue(is_black(shot, (RIGHT[0], RIGHT[3], RIGHT[2], SCREEN[1] - RIGHT[3])))
        self.assertTrue(is_black(shot, (0, LEFT[3], LEFT[2], SCREEN[1] - LEFT[3])))

        # The cover took no focus: keys still go to the scroll bar.
        self.assertEqual(self.focus(), win)
        before = self.screenshot().region(*viewport)
        self.key("Right", "Right")
        if not wait_until(lambda: self.screenshot().region(*viewport) != before, step=0.1):
            self.fail("the keys did not move the picture")
        self.click(LEFT[0] + 700, LEFT[1] + 500)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.stored_position(), 4)
        if not wait_until(lambda: is_black(self.screenshot(), (0, 0, *SCREEN)), step=0.2):
            self.fail("a window of the saver stayed on the screen after it ended")

    def test_monitors_added_and_removed_while_it_runs(self):
        proc, win = self.start_on_monitors()
        self.wait_picture_in(panel_on(RIGHT)[1])
        if not wait_until(lambda: is_background(self.screenshot(), LEFT), step=0.2):
            self.fail("the other monitor never showed the background alone")

        self.set_monitor("EXTRA", EXTRA)
        if not wait_until(lambda: is_background(self.screenshot(), EXTRA), step=0.2):
            self.fail(f"the monitor added got no cover:\n{self.monitors()}")
        shot = self.screenshot()
        self.assert_panel_on(shot, RIGHT)
        self.assertTrue(is_background(shot, LEFT))
        self.assertEqual(self.focus(), win)

        self.x("xrandr", "--delmonitor", "EXTRA")
        if not wait_until(lambda: is_black(self.screenshot(), EXTRA), step=0.2):
            self.fail(f"the cover stayed on a monitor that went:\n{self.monitors()}")

        # The panel's own monitor goes: the window fills the one that is
        # left, laid out for its size, and that monitor's cover goes.
        self.x("xrandr", "--delmonitor", "RIGHT")
        _, viewport = panel_on(LEFT)
        self.wait_picture_in(viewport)
        if not wait_until(lambda: is_black(self.screenshot(), (1920, 0, 1280, 1600)), step=0.2):
            self.fail(f"a window stayed where the monitor went:\n{self.monitors()}")
        self.assert_panel_on(self.screenshot(), LEFT)
        self.assertEqual(self.focus(), win)
        self.assertIsNone(proc.poll())


class OneWindowOnly(E2ETestCase):
    """The preview and xscreensaver's copies draw into the window they are
    given and cover no other monitor."""

    screen = SCREEN

    def test_hosted_windows_leave_the_other_monitors_alone(self):
        self.x("xrandr", "--setmonitor", "LEFT", geometry_arg(LEFT), "screen")
        self.x("xrandr", "--setmonitor", "*RIGHT", geometry_arg(RIGHT), "none")
        for first in ("/p", "-window-id"):
            self.stop_all()
            with self.subTest(first):
                _, wid = self.start_host(640, 480)
                proc = self.start(first, str(wid))
                # The frame drawn into the host (at 0,0), after any cover would have shown.
                if not wait_until(lambda: MAROON in {tuple(c) for c in self.screenshot().colours(0, 0, 640, 480)}
                                  or proc.poll() is not None):
                    self.fail(f"nothing drawn into the host: {self.stderr_of(proc)}")
                self.assertIsNone(proc.poll())
                shot = self.screenshot()
                self.assertTrue(is_black(shot, RIGHT))
                self.assertTrue(is_black(shot, (640, 0, LEFT[2] - 640, LEFT[3])))


if __name__ == "__main__":
    unittest.main()
