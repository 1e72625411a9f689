"""The full-screen saver on a 1024 x 768 screen: where it draws the frame, that
it runs alone, that mouse movement leaves it alone, and how it closes."""
import os
import signal
import unittest

from harness import BITBTN1, MAROON, PANEL1, PANEL4, SAVER_TITLE, SCREEN, E2ETestCase


def inside(rect, dx, dy):
    return rect[0] + dx, rect[1] + dy


class FullScreenSaver(E2ETestCase):

    def test_window_covers_screen_with_frame_on_tiled_background(self):
        proc, win = self.start_saver()
        geometry = self.x("xdotool", "getwindowgeometry", str(win))
        self.assertIn("Position: 0,0", geometry)
        self.assertIn(f"Geometry: {SCREEN[0]}x{SCREEN[1]}", geometry)

        shot = self.screenshot()
        left, top, width, height = PANEL1
        # Frame surface between the title and the Notes button, under the captions,
        # and the maroon band above the picture inside the viewport.
        for x, y in (inside(PANEL1, 520, 30), inside(PANEL1, 400, 444), inside(PANEL4, 300, 4)):
            self.assertEqual(shot.pixel(x, y), MAROON, (x, y))
        # The background is a 100 x 100 tile repeated from 0,0: one pixel outside
        # each frame edge matches its copy a tile away; the frame's own edge does not.
        for (x, y), (tx, ty) in (((20, 20), (120, 20)), ((1000, 740), (900, 740)),
                                 ((left - 1, 300), (left - 101, 300)), ((500, top - 1), (500, top - 101)),
                                 ((left + width, 300), (left + width + 100, 300)),
                                 ((500, top + height), (500, top + height + 100))):
            self.assertEqual(shot.pixel(x, y), shot.pixel(tx, ty), (x, y))
            self.assertNotEqual(shot.pixel(x, y), MAROON, (x, y))
        for (x, y), (tx, ty) in (((left, 300), (left - 100, 300)), ((500, top), (500, top - 100)),
                                 ((left + width - 1, 300), (left + width + 99, 300)),
                                 ((500, top + height - 1), (500, top + height + 99))):
            self.assertNotEqual(shot.pixel(x, y), shot.pixel(tx, ty), (x, y))
        r, g, b = shot.pixel(20, 20)
        self.assertTrue(r > g and r > b, "the background is a red weave")
        # The panorama starts 8 pixels down in the viewport and fills its width.
        vx, vy, vw, vh = PANEL4
        self.assertEqual(shot.colours(vx, vy + 7, vw, 1), {bytes(MAROON)})
        self.assertGreater(len(shot.colours(vx, vy + 8, vw, 297)), 100)
        self.assertNotEqual(shot.pixel(vx, vy + 100), MAROON)
        self.assertNotEqual(shot.pixel(vx + vw - 1, vy + 100), MAROON)
        self.assertIsNone(proc.poll())

    def test_runs_alone_and_ignores_mouse_movement(self):
        proc, win = self.start_saver()
        second = self.start("/s")
        self.assertEqual(self.wait_exit(second), 0)
        self.assertEqual(self.find_windows(SAVER_TITLE), [win])

        self.x("xdotool", "mousemove", "0", "0", "mousemove", str(SCREEN[0] - 1), str(SCREEN[1] - 1),
               "mousemove_relative", "--", "-700", "-500", "mousemove", "500", "400")
        # A key after the moves: if a move had closed the saver, it would have
        # stored position 0, not 2.
        self.key("Right")
        self.click(20, 20)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.stored_position(), 2)

    def test_each_way_of_closing_keeps_the_position(self):
        button = (BITBTN1[0] + BITBTN1[2] // 2, BITBTN1[1] + BITBTN1[3] // 2)
        cases = (
            ("background click", lambda proc: self.click(20, 20)),
            ("background click right of the frame", lambda proc: self.click(1010, 400)),
            ("close button", lambda proc: self.click(*button)),
            ("SIGTERM", lambda proc: proc.send_signal(signal.SIGTERM)),
            ("SIGHUP", lambda proc: proc.send_signal(signal.SIGHUP)),
        )
        for name, close in cases:
            self.stop_all()
            with self.subTest(name):
                self.write_position("77")
                proc, _ = self.start_saver()
                before = self.viewport()
                self.key("Right", "Right")
                self.wait_picture_moved(before)
                close(proc)
                self.assertEqual(self.wait_exit(proc), 0)
                self.assertEqual(self.stored_position(), 4)

    def test_window_titles_are_the_forms_own(self):
        # Nothing is appended to a title: each is exactly the form's or box's own.
        def name_of(win):
            return self.x("xdotool", "getwindowname", str(win)).strip()

        program = self.private_program()
        # A program of another name: the dialog's install click finds no
        # Tavrel.scr beside it and says so in an "Information" box.
        os.rename(os.path.join(program, "Tavrel.scr"), os.path.join(program, "Other.scr"))
        other = os.path.join(program, "Other.scr")
        cases = (
            (("/s",), SAVER_TITLE, None),
            (("/p",), "Application Error", None),
            (("/c",), "Setup", None),
            (("/c",), "Information", (223 + 35 + 40, 249 + 232 + 6)),   # Label7 of the centred dialog
        )
        for args, title, click in cases:
            self.stop_all()
            with self.subTest(title):
                proc = self.start(*args, program=other)
                win = self.wait_window("Setup" if click else title, proc=proc)
                if click:
                    self.click(*click)
                    win = self.wait_window("Information", proc=proc)
                self.assertEqual(name_of(win), title)

    def test_killed_saver_does_not_keep_the_next_one_out(self):
        proc, _ = self.start_saver()
        proc.send_signal(signal.SIGKILL)
        self.assertEqual(self.wait_exit(proc), -signal.SIGKILL)
        again, _ = self.start_saver()
        self.assertIsNone(again.poll())


if __name__ == "__main__":
    unittest.main()
