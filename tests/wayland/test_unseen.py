"""The native saver while nobody can see it: another workspace shown on its
output. The compositor then stops asking it for frames, its ticks stop until
its workspace is shown again, and it goes on from where it stopped: the ticks
missed meanwhile are not made up. (A headless output cannot be switched off:
sway refuses `output * dpms off` on it.)"""
import unittest

from harness import picture_shift, wait_idle, wait_until
from saverwindow import WaylandTestCase

STEP = 40   # pixels a tick, one tick every 700 ms: a tick lost or made up shows
SETTINGS = f"[settings]\nspeed=700\npixels={STEP}\nfixed size=1\nLatin=0\nEnglish=0\n"


class Unseen(WaylandTestCase):

    def test_ticks_stop_on_a_hidden_workspace_and_go_on_from_the_same_place(self):
        self.private_program(SETTINGS)
        proc, win, (_, panel4, _) = self.start_saver()
        output = win["output"]
        self.click(panel4[0] + 300, panel4[1] + 150, output=output)   # on the picture: the ticks start
        first = self.viewport(output, panel4)
        if not wait_until(lambda: self.viewport(output, panel4) != first, step=0.1):
            self.fail("the picture did not start moving")
        before = self.viewport(output, panel4)
        self.sway.swaymsg("workspace", "tavrel-elsewhere")
        self.assertTrue(wait_idle(proc), "the saver went on working while nobody could see it")
        self.sway.swaymsg("workspace", "back_and_forth")

        def shown():
            shot = self.screenshot(output)
            return shot.region(*panel4) if len(shot.colours(*panel4)) > 100 else None
        after = wait_until(shown, step=0.1)
        self.assertIsNotNone(after, "the picture did not come back")
        # One tick may have come between the shot and the switch, and one
        # after the switch back before the shot; the ticks of the seconds
        # unseen would have moved it much further.
        shift = picture_shift(before, after, panel4[2], panel4[3], 2 * STEP)
        self.assertIn(shift, (0, STEP, 2 * STEP), "the picture did not go on from where it stopped")
        if not wait_until(lambda: self.viewport(output, panel4) != after, step=0.1):
            self.fail("the ticks did not go on")
        self.assertIsNone(proc.poll())


if __name__ == "__main__":
    unittest.main()
