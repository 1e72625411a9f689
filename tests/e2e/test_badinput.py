"""Bad input on the real program: spoilt section files, damaged settings and
position files, folders that cannot be written, odd arguments. Each ends in
the program's error box naming the file, or in what the program does for that
input, with nothing lost and no crash."""
import os
import random
import unittest

from badinput_support import (BACKGROUND, PICTURE, SPOILT_SECTIONS, box_text, dismiss, dismiss_until_window,
                              error_boxes, ini_sections, spoil, wait_error_box)
from harness import PANEL4, SAVER_TITLE, E2ETestCase, wait_until

AT_SWITCH = "[settings]\nspeed=20\npixels=1\ntopic jump=0\nresume=1\nfixed size=0\nLatin=0\nEnglish=0\n"


class SpoiltSections(E2ETestCase):

    def check_report(self, proc, path, words):
        box = wait_error_box(self, proc)
        text = box_text(self, box, f"Cannot load the picture {path}")
        self.assertIn(f"Cannot load the picture {path}", text)
        self.assertIn(words, text)
        self.assertTrue(text.endswith("."), text)
        dismiss(self, box)
        self.assertIsNone(proc.poll(), "the saver goes on after the report")

    def close_and_check(self, proc):
        self.click(*BACKGROUND)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertIsNotNone(self.stored_position())

    def test_first_section_at_start(self):
        # Activation loads tavrela.jpg: the box names it; the window stays and closes normally.
        for name, maker, words in SPOILT_SECTIONS:
            self.stop_all()
            with self.subTest(name):
                path = spoil(self.private_program(), "tavrela.jpg", maker)
                proc = self.start("/s")
                self.check_report(proc, path, words)
                self.assertNotEqual(self.find_windows(SAVER_TITLE), [])
                self.close_and_check(proc)

    def test_second_section_at_the_switch(self):
        # Scrolling from 13860 passes the split at 13868, where tavrelb.jpg is loaded.
        for name, maker, words in SPOILT_SECTIONS:
            self.stop_all()
            with self.subTest(name):
                path = spoil(self.private_program(AT_SWITCH), "tavrelb.jpg", maker)
                self.write_position("13860")
                proc, _ = self.start_saver()
                self.click(*PICTURE)
                self.check_report(proc, path, words)
                self.close_and_check(proc)
                self.assertGreaterEqual(self.stored_position(), 13868)

    def test_first_section_failing_at_the_wrap_still_lets_the_saver_close(self):
        # From section B the wrap at 31501 loads tavrela.jpg. After the report
        # the user must be able to close the saver: the failed wrap must not
        # leave a state that reports again two ticks later, for ever.
        path = spoil(self.private_program(AT_SWITCH), "tavrela.jpg", SPOILT_SECTIONS[0][1])
        self.write_position("31490")
        proc, _ = self.start_saver()
        self.click(*PICTURE)
        box = wait_error_box(self, proc)
        self.assertIn(path, box_text(self, box, path))
        dismiss(self, box)
        self.close_and_check(proc)

    def view_at_the_start(self):
        """The viewport at position 0, from a saver started there and closed."""
        self.write_position("0")
        proc, _ = self.start_saver()
        view = self.viewport()
        self.click(*BACKGROUND)
        self.assertEqual(self.wait_exit(proc), 0)
        return view

    def wait_back_at_the_start(self, start):
        """Waits until the viewport shows the panorama's start again: the view
        at position 0 moved left by the pixels scrolled since the return."""
        width = PANEL4[2]
        rows = [start[3 * width * y:3 * width * (y + 1)] for y in (100, 200)]

        def back():
            view = self.viewport()
            now = [view[3 * width * y:3 * width * (y + 1)] for y in (100, 200)]
            return any(all(n[:3 * (width - k)] == r[3 * k:] for n, r in zip(now, rows))
                       for k in range(width - 100))
        if not wait_until(back, step=0.1):
            self.fail("the panorama did not start again from 0 at the split")

    def test_missing_section_or_a_folder_in_its_place(self):
        # A folder under a section's name counts as a missing file. No box:
        # without tavrela.jpg the viewport says so (Label3, yellow, at 168,128
        # in the viewport); without tavrelb.jpg the panorama starts again from 0
        # at the split.
        label = (PANEL4[0] + 172, PANEL4[1] + 132)
        for i, (name, folder) in enumerate((("tavrela.jpg", False), ("tavrela.jpg", True),
                                            ("tavrelb.jpg", False), ("tavrelb.jpg", True))):
            self.stop_all()
            with self.subTest(name=name, folder=folder):
                program = self.private_program(AT_SWITCH, folder=f"prog{i}")
                if folder:
                    spoil(program, name, None)
                else:
                    os.remove(os.path.join(program, name))
                if name == "tavrelb.jpg":
                    start = self.view_at_the_start()
                self.write_position("13860")
                proc = self.start("/s")
                self.wait_window(SAVER_TITLE, proc=proc)
                if name == "tavrela.jpg":
                    if not wait_until(lambda: self.screenshot().pixel(*label) == (255, 255, 0), step=0.2):
                        self.fail("no yellow label in the viewport")
                else:
                    self.wait_picture()
                    before = self.viewport()
                    self.click(*PICTURE)
                    self.wait_picture_moved(before)
                    self.wait_back_at_the_start(start)

                self.assertEqual(error_boxes(self), [])
                self.close_and_check(proc)
                if name == "tavrelb.jpg":
                    self.assertLess(self.stored_position(), 13860, "back to the start at the split")

def noise(size):
    return random.Random(size).randbytes(size)


# Damaged contents for the two INI files; each ends with a section that must survive.
DAMAGED = (
    # Under the 1 MiB bound above which an INI file is refused and left alone.
    ("binary noise", noise(900 * 1024)),
    ("100,000-character lines", b"[settings]\n" + b"x" * 100_000 + b"\nspeed=" + b"1" * 100_000
     + b"\npixels=1\n[TSaverForm]\nScrollBar1_Position=" + b"7" * 100_000 + b"\n"),
    ("NUL bytes", b"[settings]\nspe\0ed=20\npixels=\0 1\nresume=1\0\n[TSaverForm]\n\0ScrollBar1_Position=5\0 12\n"),
)
KEEP = b"\n[Other]\nkeep=me\n"


class DamagedFiles(E2ETestCase):

    def run_and_close(self):
        """Starts the saver, answers the reports it gives before its window
        shows, closes it by the background. Once the picture is drawn, start-up
        is over: no report may come any more."""
        proc = self.start("/s")
        dismiss_until_window(self, proc, SAVER_TITLE)
        self.wait_picture()
        self.assertEqual(error_boxes(self), [])
        self.click(*BACKGROUND)
        self.assertEqual(self.wait_exit(proc), 0)

    def test_damaged_settings_file_is_left_as_it_is(self):
        for name, content in DAMAGED:
            self.stop_all()
            with self.subTest(name):
                program = self.private_program()
                path = os.path.join(program, "tavrelsvr.ini")
                with open(path, "wb") as f:
                    f.write(content + KEEP)
                self.run_and_close()
                with open(path, "rb") as f:
                    self.assertTrue(f.read() == content + KEEP, "the settings file changed")
                self.assertIsNotNone(self.stored_position())

    def test_damaged_position_store_is_rewritten_keeping_the_rest(self):
        for name, content in DAMAGED:
            self.stop_all()
            with self.subTest(name):
                with open(self.position_store(), "wb") as f:
                    f.write(content + KEEP)
                self.run_and_close()
                with open(self.position_store(), "rb") as f:
                    after = f.read()
                # Every line of the old file is still there, in order, and the
                # store's section holds the position once, as a number.
                self.assertTrue(after.startswith((content + KEEP).split(b"[TSaverForm]")[0]))
                self.assertIn(b"[Other]\nkeep=me\n", after)
                sections = ini_sections(after)
                self.assertEqual(sections.get(b"other"), [(b"keep", b"me")])
                positions = [v for k, v in sections[b"tsaverform"] if k == b"scrollbar1_position"]
                self.assertEqual(positions, [b"0"])
                self.assertEqual([n for n in os.listdir(self.config) if n.startswith(".")], [],
                                 "no temporary file left behind")


class UnwritableFolders(E2ETestCase):

    def test_configuration_folder_that_cannot_be_written(self):
        # A configuration folder under a regular file: every write fails (as
        # root too). The close reports the file it could not write, then ends.
        blocker = os.path.join(self.tmp, "a-file")
        with open(blocker, "w") as f:
            f.write("not a folder\n")
        self.env["XDG_CONFIG_HOME"] = os.path.join(blocker, "config")
        proc, _ = self.start_saver()
        self.click(*BACKGROUND)
        box = wait_error_box(self, proc)
        self.assertEqual(box_text(self, box, "Unable to write to"), f"Unable to write to {blocker}/config/Tavrel.INI.")
        dismiss(self, box)
        self.assertEqual(self.wait_exit(proc), 0)
        with open(blocker) as f:
            self.assertEqual(f.read(), "not a folder\n")

    def test_settings_file_that_cannot_be_written(self):
        # tavrelsvr.INI is a folder: OK in the dialog reports the path and the
        # dialog stays; nothing in the program folder changes.
        program = self.private_program()
        folder = os.path.join(program, "tavrelsvr.INI")
        os.mkdir(folder)
        before = sorted(os.listdir(program))
        proc = self.start("/c")
        win = self.wait_window("Setup", proc=proc)
        self.wait_focus(win, proc)
        self.key("Tab", "Return")          # Cancel -> Edit1; Return there is OK
        box = wait_error_box(self, proc)
        self.assertEqual(box_text(self, box, "Unable to write to"), f"Unable to write to {folder}.")
        dismiss(self, box)
        self.assertIsNone(proc.poll(), "the dialog stays open after the report")
        self.x("xdotool", "windowfocus", "--sync", str(win), check=False)
        self.wait_focus(win, proc)
        self.key("Escape")
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertTrue(os.path.isdir(folder))
        self.assertEqual(os.listdir(folder), [])
        self.assertEqual(sorted(os.listdir(program)), before)


class OddArguments(E2ETestCase):

    def test_odd_arguments(self):
        # (arguments, what the command-line rules give: "saver", "dialog" or an exit code)
        cases = (
            ([b""], "saver"),                               # shorter than two characters
            ([b"/s" + b"x" * 100_000], "saver"),
            ([b"/c" + b"\xff" * 100_000], "dialog"),
            ([b"/\x80\xfe\xff"], "saver"),                  # not text: any other second character
            ([b"\xff\xc3", b"\x80"], "saver"),
            ([b"/p", b"\xff\xfe"], 1),                      # not a number: Application Error
            ([b"/p", b"9" * 100_000], 1),
            ([b"/p", b"4294967294"], 1),                    # beyond a 32-bit integer
            ([b"/p", b"0"], 3),                             # numbers that name no window
            ([b"/p", b"-1"], 3),
            ([b"/p", b"2147483647"], 3),
        )
        for args, expected in cases:
            self.stop_all()
            with self.subTest(args=[a[:12] for a in args]):
                proc = self.start(*args)
                if expected == "saver":
                    win = self.wait_window(SAVER_TITLE, proc=proc)
                    self.assertEqual(self.find_windows(SAVER_TITLE), [win])
                    self.click(*BACKGROUND)
                    self.assertEqual(self.wait_exit(proc), 0)
                elif expected == "dialog":
                    win = self.wait_window("Setup", proc=proc)
                    self.wait_focus(win, proc)
                    self.key("Escape")
                    self.assertEqual(self.wait_exit(proc), 0)
                elif expected == 1:
                    box = self.wait_window("Application Error", proc=proc)
                    self.x("xdotool", "windowfocus", "--sync", str(box))
                    self.key("Return")
                    self.assertEqual(self.wait_exit(proc), 1)
                else:
                    self.assertEqual(self.wait_exit(proc), expected)
                    self.assertIn("does not exist", self.stderr_of(proc))
                self.assertEqual(self.find_windows(SAVER_TITLE), [])


if __name__ == "__main__":
    unittest.main()
