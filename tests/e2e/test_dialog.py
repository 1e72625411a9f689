"""The settings dialog as its own program: opened by the configure arguments,
saved with OK and left with Cancel, through real key presses."""
import unittest

from harness import PANEL4, E2ETestCase, wait_until

GREEN = (0, 128, 0)

DEFAULTS = "[settings]\nspeed=50\npixels=1\ntopic jump=0\nresume=1\nfixed size=0\nLatin=0\nEnglish=0\n"


class SettingsDialog(E2ETestCase):

    def open_dialog(self, *args):
        proc = self.start(*args)
        win = self.wait_window("Setup", proc=proc)
        self.wait_focus(win, proc)
        return proc, win

    def test_return_on_cancel_ends_without_a_file(self):
        # Every configure form of the command line opens the dialog, whatever
        # follows the first argument; the focus starts on Cancel, so Return cancels.
        for args in ((), ("/c",), ("/C:1234",), ("-c",), ("xc",), ("/c", "-root")):
            self.stop_all()
            with self.subTest(args=args):
                self.private_program()
                proc, _ = self.open_dialog(*args)
                second = self.start("/s")
                self.assertEqual(self.wait_exit(second), 0, "a second start is refused while the dialog runs")
                self.key("Return")
                self.assertEqual(self.wait_exit(proc), 0)
                self.assertIsNone(self.settings_text())

    def test_return_in_the_delay_field_saves_the_shown_values(self):
        self.private_program()
        proc, _ = self.open_dialog("/c")
        self.key("Tab", "Return")          # Cancel -> Edit1; Return there acts as OK
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.settings_text(), DEFAULTS)

    def test_dialog_shows_the_saved_values(self):
        # The dialog loads the file, and OK writes back what it shows.
        saved = "[settings]\nspeed=20\npixels=3\ntopic jump=1\nresume=0\nfixed size=1\nLatin=1\nEnglish=0\n"
        self.private_program(saved)
        proc, _ = self.open_dialog("/c")
        self.key("Tab", "Return")
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.settings_text(), saved)



class DialogOverTheSaver(E2ETestCase):
    """The Settings button of the notes panel opens a dialog over the running
    saver; when it closes, the saver takes the focus back and activates again."""

    # Places at 1024 x 768 with the fixed-size frame (frame at 117,156).
    NOTES_BUTTON = (117 + 555 + 40, 156 + 19 + 12)
    SETTINGS_BUTTON = (117 + 686 + 30, 52 + 6)   # in the notes panel, at the top of the screen
    BACKGROUND = (5, 760)

    def open_settings(self):
        self.click(*self.NOTES_BUTTON)
        self.click(*self.SETTINGS_BUTTON)
        dialog = self.wait_window("Setup")
        self.x("xdotool", "windowfocus", "--sync", str(dialog), check=False)
        self.wait_focus(dialog)
        return dialog

    def test_closing_the_dialog_activates_the_saver_again(self):
        # Resume off: the activation that follows the dialog returns to position 0.
        self.private_program("[settings]\nspeed=50\npixels=1\nresume=0\n")
        proc, saver = self.start_saver()
        self.key("Right", "Right", "Right")
        self.open_settings()
        self.key("Escape")
        self.assertTrue(wait_until(lambda: self.focus() == saver), "the saver did not take the focus back")
        self.click(*self.BACKGROUND)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.stored_position(), 0)

    def test_ok_applies_the_settings_to_the_running_saver(self):
        # Resume on keeps the position; OK with the fixed box ticked widens the frame at once.
        self.private_program("[settings]\nspeed=50\npixels=1\nresume=1\nfixed size=0\n")
        proc, saver = self.start_saver()
        self.key("Right", "Right")
        before = self.screenshot().pixel(60, 400)
        self.open_settings()
        # Tab order from Cancel: Edit1, Edit2, Edit3, OK, topic, resume, fixed.
        self.key("Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space", "Return")
        self.assertTrue(wait_until(lambda: self.focus() == saver), "the saver did not take the focus back")
        self.assertTrue(wait_until(lambda: self.screenshot().pixel(60, 400) != before),
                        "the frame did not widen to the screen")
        self.assertIn("fixed size=1", self.settings_text())
        self.click(*self.BACKGROUND)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.stored_position(), 4)

    def dialog_place(self, dialog):
        geometry = self.x("xdotool", "getwindowgeometry", str(dialog))
        return tuple(int(v) for v in geometry.split("Position:")[1].split()[0].split(","))

    def test_the_whole_dialog_is_painted_over_the_saver(self):
        # Right of the green band the dialog is white: the saver never shows through.
        proc, saver = self.start_saver()
        dx, dy = self.dialog_place(self.open_settings())
        shot = wait_until(lambda: (lambda s: s.pixel(dx + 560, dy + 125) == GREEN and s)(self.screenshot()))
        self.assertTrue(shot, "the dialog's green band never appeared")
        for x, y in ((570, 125), (573, 200), (577, 268), (573, 60)):
            self.assertEqual(shot.pixel(dx + x, dy + y), (255, 255, 255), (x, y))
        self.assertIsNone(proc.poll())

    def test_dialog_stays_above_the_saver_under_a_window_manager(self):
        # The dialog belongs to the saver: a click on the saver (which starts
        # the scrolling there) leaves the dialog on top, and the dialog still
        # applies its settings to the saver.
        self.private_program("[settings]\nspeed=10\npixels=1\nresume=1\nfixed size=0\n")
        self.start_window_manager()
        proc, saver = self.start_saver()
        dialog = self.open_settings()
        self.assertIn(hex(saver), self.x("xprop", "-id", str(dialog), "WM_TRANSIENT_FOR"),
                      "the dialog is not transient for the saver")
        dx, dy = self.dialog_place(dialog)

        left_of_dialog = (PANEL4[0], PANEL4[1] + 8, dx - PANEL4[0], 100)   # picture not under the dialog
        before = self.screenshot().region(*left_of_dialog)
        self.click(PANEL4[0] + 20, PANEL4[1] + 100)
        self.assertTrue(wait_until(lambda: self.screenshot().region(*left_of_dialog) != before, step=0.1),
                        "the click on the saver did not start the scrolling")
        for _ in range(3):   # stays so: checked again while the saver scrolls
            order = self.stacking()
            self.assertIn(dialog, order)
            self.assertGreater(order.index(dialog), order.index(saver), f"dialog below the saver: {order}")
            self.assertEqual(self.screenshot().pixel(dx + 540, dy + 200), GREEN, "the dialog is hidden")

        before = self.screenshot().pixel(60, 400)
        self.x("xdotool", "windowactivate", "--sync", str(dialog))
        self.key("Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space", "Return")
        self.assertTrue(wait_until(lambda: self.screenshot().pixel(60, 400) != before),
                        "the frame did not widen to the screen")
        self.assertIn("fixed size=1", self.settings_text())
        self.assertIsNone(proc.poll())


if __name__ == "__main__":
    unittest.main()
