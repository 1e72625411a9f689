"""Real key presses on the scroll bar of the running saver, and the position
kept between runs."""
import unittest

from harness import E2ETestCase

SETTINGS = "[settings]\nspeed=50\npixels=1\ntopic jump=0\nresume={resume}\nfixed size=0\nLatin=0\nEnglish=0\n"


class KeysAndPosition(E2ETestCase):

    def test_keys_move_the_position_that_is_kept(self):
        # The scroll bar has the focus from the start: small step 2, page 5,
        # End goes to 31550, which wraps to 0.
        cases = (
            (("Right", "Right", "Right"), 6),
            (("Next", "Next"), 10),
            (("Next", "Next", "Left"), 8),
            (("Next", "Prior", "Right"), 2),
            (("Left",), 0),
            (("Right", "Home"), 0),
            (("Right", "End"), 0),
            (("a", "space", "Right"), 2),     # other keys do nothing, nor close the saver
        )
        for keys, expected in cases:
            self.stop_all()
            with self.subTest(keys=keys):
                proc, _ = self.start_saver()
                self.key(*keys)
                self.click(20, 20)
                self.assertEqual(self.wait_exit(proc), 0)
                self.assertEqual(self.stored_position(), expected)

    def test_a_key_after_the_notes_closed_ends_the_saver(self):
        # The click that closes the notes leaves the focus with the window, not
        # with the scroll bar: the next key, even one the bar would take, closes.
        notes_button = (117 + 555 + 40, 156 + 19 + 12)   # the fixed-size frame at 117,156
        notes_text = (117 + 100, 120)                      # in the notes panel at the top of the screen
        for key in ("a", "Right"):
            self.stop_all()
            with self.subTest(key=key):
                proc, _ = self.start_saver()
                self.click(*notes_button)
                self.click(*notes_text)
                self.key(key)
                self.assertEqual(self.wait_exit(proc), 0)
                self.assertEqual(self.stored_position(), 0)

    def test_resume_opens_at_the_stored_position(self):
        views = {}
        for resume, expected in (("1", 20000), ("0", 0)):
            self.stop_all()
            with self.subTest(resume=resume):
                self.private_program(SETTINGS.format(resume=resume))
                self.write_position("20000")
                proc, _ = self.start_saver()
                views[resume] = self.viewport()
                self.click(20, 20)
                self.assertEqual(self.wait_exit(proc), 0)
                self.assertEqual(self.stored_position(), expected)
        self.assertNotEqual(views["1"], views["0"], "position 20000 shows another stretch than 0")


if __name__ == "__main__":
    unittest.main()
