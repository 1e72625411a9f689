"""The saver while nobody can see it: covered by another window, or the X
server blanking the screen itself. Its ticks stop until it is seen again, and
it goes on from where it stopped: the ticks missed meanwhile are not made up."""
import unittest

from harness import PANEL4, E2ETestCase, picture_shift, wait_idle, wait_until

STEP = 40   # pixels a tick, one tick every 700 ms: a tick lost or made up shows
SETTINGS = f"[settings]\nspeed=700\npixels={STEP}\nfixed size=1\nLatin=0\nEnglish=0\n"


class Unseen(E2ETestCase):

    def test_ticks_stop_while_unseen_and_go_on_from_the_same_place(self):
        def cover():
            self.cover, _ = self.start_host(*self.screen)

        def uncover():
            self.cover.stdin.close()
            self.cover.wait()

        cases = (
            ("covered by another window", cover, uncover),
            ("the X server blanks the screen", lambda: self.x("xset", "s", "activate"),
             lambda: self.x("xset", "s", "reset")),
        )
        for name, hide, show in cases:
            self.stop_all()
            with self.subTest(name):
                self.private_program(SETTINGS)
                proc, _ = self.start_saver()
                self.click(PANEL4[0] + 300, PANEL4[1] + 150)   # on the picture: the ticks start
                self.wait_picture_moved(self.viewport())
                before = self.viewport()
                hide()
                self.assertTrue(wait_idle(proc), "the saver went on working while nobody could see it")
                show()
                after = wait_until(self.shown_picture, step=0.1)
                self.assertIsNotNone(after, "the picture did not come back")
                # One tick may have come between the shot and the cover, and
                # one after the cover went before the shot; the ticks of the
                # seconds unseen would have moved it much further.
                shift = picture_shift(before, after, PANEL4[2], PANEL4[3], 2 * STEP)
                self.assertIn(shift, (0, STEP, 2 * STEP), "the picture did not go on from where it stopped")
                self.wait_picture_moved(after)
                self.assertIsNone(proc.poll())

    def shown_picture(self):
        shot = self.screenshot()
        return shot.region(*PANEL4) if len(shot.colours(*PANEL4)) > 100 else None


if __name__ == "__main__":
    unittest.main()
