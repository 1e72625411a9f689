"""The saver on the test's sway: where its frame lies on an output of a given
size, and a test case that starts it and waits until it shows its picture."""
from harness import SAVER_TITLE, wait_until
from swayharness import SwayTestCase


def frame_places(width, height):
    """Panel1, Panel4 (the viewport) and BitBtn1 (CLOSE) on an output of that
    size, fixed-size frame: 790 x 455 centred, the viewport 5,56 inside it."""
    p1 = ((width - 790) // 2, (height - 455) // 2, 790, 455)
    p4 = (p1[0] + 5, p1[1] + 56, 775, 305)
    close = (p1[0] + 720, p1[1] + 16, 54, 34)
    return p1, p4, close


def centre(rect):
    return rect[0] + rect[2] // 2, rect[1] + rect[3] // 2


def notes_button(panel1):
    return panel1[0] + 555 + 40, panel1[1] + 19 + 12


def settings_button(panel1):
    """In the notes panel, which opens at the top of the output."""
    return panel1[0] + 686 + 30, 52 + 6


def position_label(panel1):
    """Around the scroll position's text at the frame's bottom left."""
    return panel1[0] + 8, panel1[1] + 430, 140, 20


class WaylandTestCase(SwayTestCase):

    def start_saver(self, *args, shell="xdg_shell"):
        """Starts the saver (natively, unless self.env asks Qt for another
        platform) and waits for its full-screen window to have the focus and
        the picture in its viewport. Returns the process, the window and the
        places of the frame on its output."""
        proc = self.start(*(args or ("/s",)))
        win = self.wait_window(SAVER_TITLE, proc=proc)
        self.assertEqual(win["shell"], shell, "the saver is not the client it should be")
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
