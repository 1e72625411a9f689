"""The full-screen saver as a native Wayland client (Qt's Wayland platform, as
Qt picks it whenever WAYLAND_DISPLAY is set, DISPLAY set too) on a sway of the
test's own: where it draws, that it scrolls, its notes and settings dialog, how
it closes and what it keeps, and that it runs alone."""
import signal
import unittest

from harness import MAROON, SAVER_TITLE, wait_until
from saverwindow import (WaylandTestCase, centre, notes_button, position_label,
                         settings_button)

GREEN = (0, 128, 0)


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

    def test_a_click_on_the_tapestry_scrolls_it_and_the_position_advances(self):
        proc, win, (panel1, panel4, _) = self.start_saver()
        output = win["output"]
        self.click(panel4[0] + 300, panel4[1] + 150, output=output)

        def both():
            shot = self.screenshot(output)
            return shot.region(*panel4), shot.region(*position_label(panel1))
        first = both()
        # Twice: the scroll goes on by itself after the click.
        for step in (1, 2):
            now = wait_until(lambda: (lambda b: b if b[0] != first[0] and b[1] != first[1] else None)(both()),
                             step=0.1)
            self.assertTrue(now, f"the picture and the position label did not both change (step {step})")
            first = now
        self.assertIsNone(proc.poll())

    def test_the_notes_open_and_close(self):
        proc, win, (panel1, panel4, _) = self.start_saver()
        output = win["output"]
        inside = (panel1[0] + 100, 150)   # in the notes text once the panel is open
        # The notes panel's left edge against the background a tile (100
        # pixels) to its left, which it equals while the panel is closed.
        # (Away from the pointer, which the screenshots show.)
        def notes_shown(shot):
            return shot.pixel(panel1[0], 200) != shot.pixel(panel1[0] - 100, 200)
        self.assertFalse(notes_shown(self.screenshot(output)))
        self.click(*notes_button(panel1), output=output)
        self.assertTrue(wait_until(lambda: notes_shown(self.screenshot(output))), "the notes did not open")
        self.click(*inside, output=output)
        self.assertTrue(wait_until(lambda: not notes_shown(self.screenshot(output))), "the notes did not close")
        self.assertIsNone(proc.poll())

    def test_the_settings_dialog_opens_above_the_saver_and_hands_the_focus_back(self):
        self.private_program("[settings]\nspeed=50\npixels=1\nresume=0\n")
        proc, win, (panel1, panel4, _) = self.start_saver()
        output = win["output"]
        self.key("Right", "Right", "Right")
        self.click(*notes_button(panel1), output=output)
        self.click(*settings_button(panel1), output=output)
        dialog = self.wait_window("Setup", proc=proc)
        self.assertEqual(dialog["output"], output)
        self.assertEqual(dialog["shell"], "xdg_shell")
        ox, oy, _, _ = self.sway.outputs()[output]
        dx, dy = dialog["content"][0] - ox, dialog["content"][1] - oy
        # The dialog's green band shows on the output, over the full-screen saver.
        self.assertTrue(wait_until(lambda: self.screenshot(output).pixel(dx + 540, dy + 200) == GREEN),
                        f"the dialog is not seen over the saver at {dx},{dy}")
        # sway gives a window that opens over a full-screen one no focus of its
        # own: a click on it does, as a person would.
        self.click(dx + 300, dy + 60, output=output)
        self.assertTrue(wait_until(lambda: (self.focus() or {}).get("name", "").startswith("Setup")),
                        "the dialog does not take the focus")
        self.key("Escape")
        self.assertTrue(wait_until(lambda: not self.sway.find_windows("Setup")), "the dialog did not close")
        self.assertTrue(wait_until(lambda: (self.focus() or {}).get("name") == SAVER_TITLE),
                        "the saver did not take the focus back")
        # Resume off: the activation after the dialog went back to position 0.
        self.click(20, 20, output=output)
        self.assertEqual(self.wait_exit(proc), 0, self.stderr_of(proc))
        self.assertEqual(self.stored_position(), 0)

    def test_runs_alone(self):
        proc, win, _ = self.start_saver()
        second = self.start("/s")
        self.assertEqual(self.wait_exit(second), 0, self.stderr_of(second))
        self.assertEqual([w["pid"] for w in self.find_windows(SAVER_TITLE)], [proc.pid])
        self.assertIsNone(proc.poll())


class NativeSettingsDialog(WaylandTestCase):

    def test_configure_opens_the_dialog_and_return_cancels_it(self):
        self.private_program()
        proc = self.start("/c")
        dialog = self.wait_window("Setup", proc=proc)
        self.assertEqual(dialog["shell"], "xdg_shell")
        if not wait_until(lambda: (self.focus() or {}).get("pid") == proc.pid):
            self.fail("the dialog never took the focus")
        self.key("Return")   # the focus starts on Cancel
        self.assertEqual(self.wait_exit(proc), 0, self.stderr_of(proc))
        self.assertIsNone(self.settings_text())


if __name__ == "__main__":
    unittest.main()
