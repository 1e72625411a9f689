"""The settings dialog as its own program: opened by the configure arguments,
saved with OK and left with Cancel, through real key presses."""
import unittest

from harness import E2ETestCase, wait_until

DEFAULTS = "[settings]\nspeed=50\npixels=1\ntopic jump=0\nresume=1\nfixed size=0\nLatin=0\nEnglish=0\n"


class SettingsDialog(E2ETestCase):

    def open_dialog(self, *args):
        proc = self.start(*args)
        win = self.wait_window("Setup", proc=proc)
        if not wait_until(lambda: self.focus() == win or proc.poll() is not None) or proc.poll() is not None:
            self.fail(f"the dialog never took the focus (exit {proc.poll()}): {self.stderr_of(proc)}")
        return proc, win

    def test_return_on_cancel_ends_without_a_file(self):
        # Every configure form of the command line opens the dialog; the focus
        # starts on Cancel, so Return cancels.
        for args in ((), ("/c",), ("/C:1234",), ("-c",), ("xc",)):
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


if __name__ == "__main__":
    unittest.main()
