"""The full-screen saver on a sway session of two outputs of different sizes
(HEADLESS-1 1920 x 1080, HEADLESS-2 1280 x 1024), as a native Wayland client
and as an X11 client of Xwayland: the panel on one output, laid out for its
size, the woven background alone on the other, and a click there closes the
saver and keeps the position."""
import unittest

from harness import SAVER_TITLE, TILE, is_background, wait_until
from saverwindow import WaylandTestCase, frame_places
from swayharness import HEADLESS1, HEADLESS2

# No auto-scroll (speed 0): only the keys move the position.
NO_AUTO_SCROLL = "[settings]\nspeed=0\npixels=1\ntopic jump=0\nresume=0\nfixed size=0\nLatin=0\nEnglish=0\n"


class EveryOutput(WaylandTestCase):

    def check_outputs(self, shell, focused):
        self.private_program(NO_AUTO_SCROLL)
        self.write_position("300")
        # The compositor puts a new window on the focused output: the saver's
        # frame goes there, natively as under Xwayland.
        self.sway.swaymsg("focus", "output", focused)
        proc, win, (panel1, panel4, _) = self.start_saver(shell=shell)
        self.assertEqual(win["output"], focused, self.sway.windows())
        output = win["output"]
        other = HEADLESS2 if output == HEADLESS1 else HEADLESS1
        _, _, width, height = self.sway.outputs()[other]
        # The frame where the layout puts it for the saver's own output.
        shot = self.screenshot(output)
        self.assertEqual(shot.pixel(panel1[0] + 520, panel1[1] + 30), (128, 0, 0))

        def other_shows_background():
            # sway's headless outputs draw again only where something changed
            # on them: the pointer passes over the other output and back.
            self.sway.move(width // 2, height // 2, output=other)
            self.sway.move(5, 5, output=output)
            return is_background(self.screenshot(other), (0, 0, width, height))
        if not wait_until(other_shows_background, step=0.2):
            self.fail(f"{other} never showed the background alone: {self.sway.windows()}")
        # The same weave from each window's corner (a tile away from the pointer).
        self.assertEqual(self.screenshot(other).region(TILE, TILE, TILE, TILE),
                         self.screenshot(output).region(TILE, TILE, TILE, TILE))
        if shell == "xdg_shell":
            # Natively the cover is a window of the compositor's, full screen
            # on the other output (under Xwayland it lies outside its care).
            wins = self.sway.find_windows(SAVER_TITLE, pid=proc.pid)
            self.assertEqual(sorted((w["output"], w["fullscreen"], w["rect"]) for w in wins),
                             sorted((o, True, self.sway.outputs()[o]) for o in (output, other)))

        # Keys still move the picture.
        before = self.viewport(output, panel4)
        self.key("Right", "Right")
        if not wait_until(lambda: self.viewport(output, panel4) != before, step=0.1):
            self.fail("the keys did not move the picture")
        self.click(width // 2, height // 2, output=other)
        self.assertEqual(self.wait_exit(proc), 0, self.stderr_of(proc))
        self.assertEqual(self.stored_position(), 4)

    def test_panel_on_the_focused_output_background_on_the_other(self):
        for shell in ("xdg_shell", "xwayland"):
            self.env.pop("QT_QPA_PLATFORM", None)
            if shell == "xwayland":
                self.env["QT_QPA_PLATFORM"] = "xcb"
            for focused in (HEADLESS2, HEADLESS1):
                self.stop_all()
                with self.subTest(shell=shell, focused=focused):
                    self.check_outputs(shell, focused)

if __name__ == "__main__":
    unittest.main()
