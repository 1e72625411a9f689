"""The full-screen saver as a native Wayland client (Qt's Wayland platform, as
Qt picks it whenever WAYLAND_DISPLAY is set, DISPLAY set too) on a sway of the
test's own: where it draws, that it scrolls, its notes and settings dialog, how
it closes and what it keeps, and that it runs alone."""
import signal
import unittest

from harness import MAROON, SAVER_TITLE, wait_until
from swayharness import HEADLESS1, SwayTestCase


def frame_places(width, height):
    """Panel1, Panel4 (the viewport) and BitBtn1 (CLOSE) on an output of that
    size, fixed-size frame: 790 x 455 centred, the viewport 5,56 inside it."""
    p1 = ((width - 790) // 2, (height - 455) // 2, 790, 455)
    p4 = (p1[0] + 5, p1[1] + 56, 775, 305)
    close = (p1[0] + 720, p1[1] + 16, 54, 34)
    return p1, p4, close


def centre(rect):
    return rect[0] + rect[2] // 2, rect[1] + rect[3] // 2


class WaylandTestCase(SwayTestCase):

    def start_saver(self, *args):
        """Starts the saver natively and waits for its full-screen window to
        have the focus and the picture in its viewport. Returns the process,
        the window and the places of the frame on its output."""
        proc = self.start(*(args or ("/s",)))
        win = self.wait_window(SAVER_TITLE, proc=proc)
        self.assertEqual(win["shell"], "xdg_shell", "the saver is not a native Wayland client")
        if not wait_until(lambda: proc.poll() is not None or (self.focus() or {}).get("pid") == proc.pid) \
                or proc.poll() is not None:
            self.fail(f"the saver never took the focus (exit {proc.poll()}): {self.stderr_of(proc)}")
        output = win["output"]
        _, _, width, height = self.sway.outputs()[output]
        places = frame_places(width, height)
        if not wait_until(lambda: len(self.screenshot(output).colours(*places[1])) > 100, step=0.1):
            self.fail(f"no picture in the viewport {places[1]} of {output}")
        return proc, win, places

    def viewport(self, output, viewport):
        return self.screenshot(output).region(*viewport)


class NativeSaver(WaylandTestCase):

    def test_opens_full_screen_with_the_frame_where_the_layout_puts_it(self):
        proc, win, (panel1, panel4, _) = self.start_saver()
        output = win["output"]
        ox, oy, width, height = self.sway.outputs()[output]
        self.assertEqual(win["rect"], (ox, oy, width, height), "the window does not cover its output")
        self.assertTrue(win["fullscreen"])

        shot = self.screenshot(output)
        left, top, w, h = panel1
        # Frame surface between the title and the Notes button, and the maroon
        # band above the picture inside the viewport.
        for x, y in ((left + 520, top + 30), (left + 400, top + 444), (panel4[0] + 300, panel4[1] + 4)):
            self.assertEqual(shot.pixel(x, y), MAROON, (x, y))
        # Outside the frame the woven background, a 100 x 100 tile from 0,0.
        for (x, y), (tx, ty) in (((20, 20), (120, 20)), ((left - 1, top + 150), (left - 101, top + 150)),
                                 ((left + w, top + 150), (left + w + 100, top + 150)),
                                 ((left + 100, top + h), (left + 100, top + h + 100))):
            self.assertEqual(shot.pixel(x, y), shot.pixel(tx, ty), (x, y))
            self.assertNotEqual(shot.pixel(x, y), MAROON, (x, y))
        # The picture 8 pixels down in the viewport, across its whole width.
        vx, vy, vw, vh = panel4
        self.assertEqual(shot.colours(vx, vy + 7, vw, 1), {bytes(MAROON)})
        self.assertGreater(len(shot.colours(vx, vy + 8, vw, vh - 8)), 100)
        self.assertNotEqual(shot.pixel(vx, vy + 100), MAROON)
        self.assertNotEqual(shot.pixel(vx + vw - 1, vy + 100), MAROON)
        self.assertIsNone(proc.poll())

    def test_each_way_of_closing_keeps_the_position(self):
        cases = (
            ("background click", lambda proc, output, close: self.click(20, 20, output=output)),
            ("close button", lambda proc, output, close: self.click(*centre(close), output=output)),
            ("SIGTERM", lambda proc, output, close: proc.send_signal(signal.SIGTERM)),
        )
        for name, how in cases:
            self.stop_all()
            with self.subTest(name):
                self.write_position("77")
                proc, win, (_, panel4, close) = self.start_saver()
                before = self.viewport(win["output"], panel4)
                self.key("Right", "Right")
                if not wait_until(lambda: self.viewport(win["output"], panel4) != before, step=0.1):
                    self.fail("the keys did not move the picture")
                how(proc, win["output"], close)
                self.assertEqual(self.wait_exit(proc), 0, self.stderr_of(proc))
                self.assertEqual(self.stored_position(), 4)


if __name__ == "__main__":
    unittest.main()
