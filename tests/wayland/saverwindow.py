"""The saver on the test's sway: where its frame lies on an output of a given
size, and a test case that starts it and waits until it shows its picture."""
from harness import MAROON, SAVER_TITLE, wait_until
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
        places of the frame on its output. The saver's window is the one with
        the picture: on the other outputs its covers bear the same title."""
        proc = self.start(*(args or ("/s",)))
        self.wait_window(SAVER_TITLE, proc=proc)
        if not wait_until(lambda: proc.poll() is not None or (self.focus() or {}).get("pid") == proc.pid) \
                or proc.poll() is not None:
            self.fail(f"the saver never took the focus (exit {proc.poll()}): {self.stderr_of(proc)}")

        def shown():
            if proc.poll() is not None:
                return -1
            for win in self.sway.find_windows(SAVER_TITLE, pid=proc.pid):
                _, _, width, height = self.sway.outputs()[win["output"]]
                places = frame_places(width, height)
                shot = self.screenshot(win["output"])
                # The frame's surface between the title and the Notes button, and the picture.
                if shot.pixel(places[0][0] + 520, places[0][1] + 30) == MAROON and \
                        len(shot.colours(*places[1])) > 100:
                    return win, places
            return None
        found = wait_until(shown, step=0.1)
        if not found or found == -1:
            self.fail(f"no picture in the viewport of any output (exit {proc.poll()}): {self.sway.windows()}")
        win, places = found
        self.assertEqual(win["shell"], shell, "the saver is not the client it should be")
        return proc, win, places

    def viewport(self, output, viewport):
        return self.screenshot(output).region(*viewport)
