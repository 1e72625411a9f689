"""The Windows program end to end: the real Tavrel.scr under Xvfb, openbox and
Wine, in a Wine prefix of this test's own (HOME points into the test's folder
before the prefix is made, so its Desktop and AppData stay there).

Wine gives a /p child window of another process no drawable, so the preview is
checked for its structure and lifetime across processes only.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "e2e"))
from harness import (BITBTN1, LEFT_MONITOR, MONITORS_SCREEN, PANEL1, PANEL4, RIGHT_MONITOR, TILE, WAIT,  # noqa: E402
                     Display, end_process, geometry_arg, is_background, panel_on, wait_until, wait_window_of)

WIN_BIN = os.environ.get("TAVREL_WIN_BIN", "")
WIN_TEST_BIN = os.environ.get("TAVREL_WIN_TEST_BIN", "")
LINUX_BIN = os.environ.get("TAVREL_LINUX_BIN", "")
SLOW = 60.0   # seconds: a Wine program's first window on a loaded machine
SAVER_TITLE = "The Tavrel Veredidu"
# Settings with no auto-scroll (speed 0): only the keys move the position.
NO_AUTO_SCROLL = "[settings]\nspeed=0\npixels=1\ntopic jump=0\nresume=0\nfixed size=0\nLatin=0\nEnglish=0\n"
SEVEN_KEYS = ["speed", "pixels", "topic jump", "resume", "fixed size", "latin", "english"]


def mean_difference(a, b):
    """Mean absolute difference per channel of two equally long byte strings."""
    return sum(abs(x - y) for x, y in zip(a, b)) / max(1, len(a))


class WineSession(unittest.TestCase):
    """One X server, window manager and Wine prefix for the whole class; a
    program folder of its own for every test."""

    screen = (1024, 768)

    @classmethod
    def setUpClass(cls):
        if not (WIN_BIN and os.path.exists(os.path.join(WIN_BIN, "Tavrel.scr"))):
            raise unittest.SkipTest("TAVREL_WIN_BIN names no folder with Tavrel.scr")
        cls.root = tempfile.mkdtemp(prefix="tavrel-wine-")
        cls.display = Display(*cls.screen)
        cls.env = dict(os.environ, DISPLAY=cls.display.name, HOME=cls.root,
                       WINEPREFIX=os.path.join(cls.root, "prefix"), WINEDEBUG="-all",
                       WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
                       XDG_CONFIG_HOME=os.path.join(cls.root, "config"),
                       XDG_RUNTIME_DIR=os.path.join(cls.root, "runtime"))
        os.makedirs(cls.env["XDG_RUNTIME_DIR"], mode=0o700)
        # Without a window manager every top-level DestroyWindow takes about 2 s.
        cls.wm = subprocess.Popen(["openbox"], env=cls.env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, start_new_session=True)
        subprocess.run(["wineboot", "-i"], env=cls.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)
        subprocess.run(["wineserver", "-w"], env=cls.env, timeout=300)
        cls.prepare_prefix()

    @classmethod
    def prepare_prefix(cls):
        pass

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=cls.env, timeout=60)
        end_process(cls.wm)
        cls.display.stop()
        shutil.rmtree(cls.root, ignore_errors=True)

    def setUp(self):
        self.procs = []
        self.folder = tempfile.mkdtemp(prefix="prog-", dir=self.root)
        for name in ("Tavrel.scr", "tavrela.jpg", "tavrelb.jpg"):
            shutil.copy(os.path.join(WIN_BIN, name), self.folder)
        self.program = os.path.join(self.folder, "Tavrel.scr")
        for path in self.position_stores():
            os.remove(path)

    def tearDown(self):
        for p in self.procs:
            end_process(p)
        # Every program of the prefix ends with the test, dialogs and boxes included.
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60)
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=60)

    # --- helpers ------------------------------------------------------------------------

    def wine(self, *args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL):
        p = subprocess.Popen(["wine", *args], env=self.env, stdin=stdin, stdout=stdout,
                             stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(p)
        return p

    def x(self, *args, check=True):
        r = subprocess.run(list(args), env=self.env, capture_output=True, timeout=WAIT)
        if check and r.returncode != 0:
            self.fail(f"{args} failed: {r.stderr.decode(errors='replace')}")
        return r.stdout.decode(errors="replace")

    def wait_window(self, name, proc=None, timeout=SLOW):
        def lookup():
            out = self.x("xdotool", "search", "--onlyvisible", "--name", f"^{name}$", check=False)
            return [int(w) for w in out.split()]
        return wait_window_of(self, lookup, name, proc, timeout, step=0.2)

    def screenshot(self):
        from harness import Image
        r = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                           capture_output=True, timeout=WAIT)
        self.assertEqual(r.returncode, 0, r.stderr)
        return Image(r.stdout)

    def wait_picture(self):
        if not wait_until(lambda: len(self.screenshot().colours(*PANEL4)) > 100, timeout=SLOW, step=0.3):
            self.fail("no picture in the viewport")

    def start_saver(self):
        proc = self.wine(self.program, "/s")
        window = self.wait_window(SAVER_TITLE, proc)
        self.wait_picture()
        self.wait_pointer_held(window)
        return proc

    def wait_pointer_held(self, window):
        """Gives the saver's window the X focus and waits until Wine holds the
        pointer for it; only then is a click sure to reach the saver.

        Windows makes the saver the foreground window as it starts. Under Wine
        the X focus comes with the first click, and Wine then confines the
        pointer to a window that fills the screen: it maps an input-only window
        over the whole screen and grabs the pointer there. During that click
        openbox holds the pointer frozen while it hands over the focus, so
        Wine's grab can fail; its input-only window then stays mapped over the
        saver and takes the click, which reaches no Windows window at all. Given
        the focus first, Wine takes the pointer while no button is down."""
        self.x("xdotool", "windowactivate", "--sync", str(window))

        def held():
            out = self.x("xdotool", "getmouselocation", "--shell", check=False)
            under = [line.split("=", 1)[1] for line in out.splitlines() if line.startswith("WINDOW=")]
            return under and "Class: InputOnly" in self.x("xwininfo", "-id", under[0], check=False)
        if not wait_until(held, timeout=SLOW, step=0.2):
            self.fail("Wine never took the pointer for the saver's window")

    def steady_screenshot(self):
        """A screenshot once the screen has stopped changing: two shots in a
        row alike (the saver started with /s stands still until clicked)."""
        shots = [self.screenshot()]

        def steady():
            shots.append(self.screenshot())
            return shots[-1].pixels == shots[-2].pixels
        if not wait_until(steady, timeout=SLOW, step=0.3):
            self.fail("the screen never stopped changing")
        return shots[-1]

    def wait_exit(self, proc, timeout=SLOW):
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end")

    def click(self, x, y, window=None):
        if window is None:
            self.x("xdotool", "mousemove", str(x), str(y), "click", "1")
        else:
            self.x("xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", "1")

    def key(self, *keys, window=None):
        if window is not None:
            self.x("xdotool", "windowactivate", "--sync", str(window), check=False)
        self.x("xdotool", "key", "--delay", "80", *keys)

    def roaming(self):
        found = glob.glob(os.path.join(self.env["WINEPREFIX"], "drive_c", "users", "*", "AppData", "Roaming"))
        found = [f for f in found if "Public" not in f]
        return found[0] if found else None

    def position_stores(self):
        r = self.roaming()
        return glob.glob(os.path.join(r, "Tavrel.INI")) if r else []

    def read_keys(self, path):
        with open(path, "rb") as f:
            lines = f.read().decode("latin-1").splitlines()
        keys = {}
        for line in lines:
            if "=" in line:
                k, v = line.split("=", 1)
                keys[k.strip().lower()] = v.strip()
        return keys



class WindowsProgram(WineSession):

    # --- the saver --------------------------------------------------------------------

    def test_full_screen_draws_as_the_linux_build(self):
        # The Linux build first, on the same display, for the reference picture.
        self.assertTrue(os.path.exists(os.path.join(LINUX_BIN, "Tavrel.scr")), LINUX_BIN)
        linux = subprocess.Popen([os.path.join(LINUX_BIN, "Tavrel.scr"), "/s"], env=self.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.procs.append(linux)
        self.wait_window(SAVER_TITLE, linux)
        self.wait_picture()
        reference = self.steady_screenshot()
        end_process(linux)
        if not wait_until(lambda: not self.x("xdotool", "search", "--onlyvisible", "--name", SAVER_TITLE,
                                             check=False).strip()):
            self.fail("the Linux saver's window outlived it")

        left, top = PANEL1[0], PANEL1[1]
        # Same pixels: the tiled background (corners and beside the frame) and
        # the panorama (the same decoder, the same position 0).
        exact = {
            "background top-left": (0, 0, 110, 150),
            "background right of the frame": (PANEL1[0] + PANEL1[2] + 1, 300, 100, 200),
            "background below the frame": (300, PANEL1[1] + PANEL1[3] + 1, 400, 100),
            # The picture down to the scroll bar, which covers its last row.
            "panorama": (PANEL4[0] + 10, PANEL4[1] + 8, PANEL4[2] - 20, 296),
        }
        # Close: drawn by another toolkit, scaled by another filter, fonts of
        # another system. Compared by mean difference per channel.
        close = {
            "frame and bevels, top edge": (left, top, PANEL1[2], 10),
            "frame, left edge": (left, top, 6, PANEL1[3]),
            "title": (left + 17, top + 13, 479, 41),
            "caption strip": (left + 30, top + 372 + 40, 700, 20),
            "close button picture": (BITBTN1[0] + 5, BITBTN1[1] + 2, 44, 28),
        }

        def alike(shot):
            return all(shot.region(*r) == reference.region(*r) for r in exact.values()) and all(
                mean_difference(shot.region(*r), reference.region(*r)) < 24 for r in close.values())
        started = time.monotonic()
        self.start_saver()
        print(f"\nfirst frame with the picture under Wine: {time.monotonic() - started:.2f} s", file=sys.stderr)
        # Compared once the whole window is drawn: the first shot alike, or the
        # last one taken, whose differences the checks below then name.
        shots = []

        def drawn():
            shots.append(self.screenshot())
            return alike(shots[-1])
        wait_until(drawn, timeout=SLOW, step=0.3)
        shot = shots[-1]
        if os.environ.get("TAVREL_WIN_SHOTS"):
            for label, image in (("linux", reference), ("windows", shot)):
                with open(os.path.join(os.environ["TAVREL_WIN_SHOTS"], label + ".ppm"), "wb") as f:
                    f.write(b"P6 %d %d 255\n" % (image.width, image.height) + image.pixels)
        for name, rect in exact.items():
            self.assertEqual(shot.region(*rect), reference.region(*rect), name)
        for name, rect in close.items():
            difference = mean_difference(shot.region(*rect), reference.region(*rect))
            self.assertLess(difference, 24, name)

    def test_picture_click_scrolls_and_each_close_keeps_the_position(self):
        for name, where in (("close button", (BITBTN1[0] + 27, BITBTN1[1] + 17)), ("background", (40, 700))):
            with self.subTest(name):
                proc = self.start_saver()
                # The viewport below its top rows, where the close button's hint
                # (left under the pointer by the previous case) may come and go.
                picture = (PANEL4[0], PANEL4[1] + 60, PANEL4[2], PANEL4[3] - 60)
                before = self.screenshot().region(*picture)
                self.click(PANEL4[0] + 300, PANEL4[1] + 150)   # auto-scroll at once
                if not wait_until(lambda: self.screenshot().region(*picture) != before, timeout=SLOW, step=0.2):
                    self.fail("the picture did not move")
                self.click(*where)
                self.assertEqual(self.wait_exit(proc), 0)
                stores = self.position_stores()
                self.assertEqual(len(stores), 1)
                position = int(self.read_keys(stores[0])["scrollbar1_position"])
                self.assertGreater(position, 0)
                os.remove(stores[0])

    def test_each_click_goes_to_the_control_on_top(self):
        proc = self.start_saver()
        link = (26, 44, 300, 19)
        notes = (PANEL1[0] + 100, 100, 300, 50)   # above the frame, inside the notes panel
        maroon = bytes((128, 0, 0))               # the notes panel's colour; the tiles have none of it
        shown = self.screenshot()
        self.click(PANEL1[0] + 100, PANEL1[1] + 424)   # the English caption shows the link line
        if not wait_until(lambda: self.screenshot().region(*link) != shown.region(*link), timeout=SLOW, step=0.2):
            self.fail("the link line did not show")
        # The link line, the position label and the title take their clicks and do nothing.
        for where in ((30, 50), (PANEL1[0] + 20, PANEL1[1] + 440), (PANEL1[0] + 100, PANEL1[1] + 30)):
            self.click(*where)
        # The saver still runs and answers: the Notes button opens the notes, a
        # click in their text closes them.
        self.click(PANEL1[0] + 555 + 44, PANEL1[1] + 19 + 13)
        if not wait_until(lambda: maroon in self.screenshot().colours(*notes), timeout=SLOW, step=0.2):
            self.fail("the notes did not open")
        self.click(notes[0], notes[1])
        if not wait_until(lambda: self.screenshot().region(*notes) == shown.region(*notes), timeout=SLOW, step=0.2):
            self.fail("the notes did not close")
        self.assertIsNone(proc.poll())
        self.click(40, 700)   # the background
        self.assertEqual(self.wait_exit(proc), 0)

    def test_the_notes_set_their_padded_word_flush_right_and_closing_them_leaves_keys_to_the_window(self):
        proc = self.start_saver()
        notes = (PANEL1[0] + 100, 100, 300, 50)   # above the frame, inside the notes panel
        maroon = bytes((128, 0, 0))               # the notes panel's colour
        self.click(PANEL1[0] + 555 + 44, PANEL1[1] + 19 + 13)
        if not wait_until(lambda: maroon in self.screenshot().colours(*notes), timeout=SLOW, step=0.2):
            self.fail("the notes did not open")
        # The first line's closing mark stands at the right end of that line
        # (the notes text is 770 pixels wide from 8,8 in the panel at the top
        # of the screen), not wrapped onto a line of its own.
        mark = (PANEL1[0] + 8 + 770 - 40, 8, 40, 16)
        self.assertNotEqual(self.screenshot().colours(*mark) - {maroon}, set(), "no mark at the first line's end")
        self.click(notes[0], notes[1])
        if not wait_until(lambda: maroon not in self.screenshot().colours(*notes), timeout=SLOW, step=0.2):
            self.fail("the notes did not close")
        # The notes took the focus with the click; closed, they leave it to
        # the window, whose next key ends the saver.
        self.assertIsNone(proc.poll())
        self.key("a")
        self.assertEqual(self.wait_exit(proc), 0)

    def test_second_start_ends_at_once(self):
        self.start_saver()
        second = self.wine(self.program, "/s")
        self.assertEqual(self.wait_exit(second), 0)
        self.assertEqual(len(self.x("xdotool", "search", "--onlyvisible", "--name",
                                    f"^{SAVER_TITLE}$", check=False).split()), 1)

    def test_damaged_section_is_reported_and_the_saver_goes_on(self):
        path = os.path.join(self.folder, "tavrela.jpg")
        with open(path, "r+b") as f:
            f.truncate(4000)
        proc = self.wine(self.program, "/s")
        box = self.wait_window("Tavrel.", proc)
        self.key("Return", window=box)
        if not wait_until(lambda: not self.x("xdotool", "search", "--onlyvisible", "--name", "^Tavrel.$",
                                             check=False).strip(), timeout=SLOW):
            self.fail("the report did not close on Return")
        self.assertIsNone(proc.poll())
        self.wait_window(SAVER_TITLE, proc)

    # --- the preview -----------------------------------------------------------------------

    def test_preview_with_a_bad_handle_is_an_application_error(self):
        for argument in ("xyz", "123456"):
            with self.subTest(argument):
                proc = self.wine(self.program, "/p", argument)
                box = self.wait_window("Application Error", proc)
                self.key("Return", window=box)
                self.assertEqual(self.wait_exit(proc), 1)

    def test_preview_is_a_child_of_the_host_sized_to_it_and_ends_with_it(self):
        host = self.wine(os.path.join(WIN_TEST_BIN, "win_hostwindow.exe"), "320", "200",
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        handle = host.stdout.readline().decode().strip()
        self.assertTrue(handle.isdigit(), handle)
        preview = self.wine(self.program, "/p", handle)

        def children():
            host.stdin.write(b"children\n")
            host.stdin.flush()
            line = host.stdout.readline().decode().strip()
            return line if line.startswith("1 ") else None
        self.assertEqual(wait_until(children, timeout=SLOW, step=0.5), "1 320x200")
        host.stdin.write(b"quit\n")
        host.stdin.flush()
        self.assertEqual(self.wait_exit(preview), 0)

    def test_preview_drawing_shows_when_hosted_in_process(self):
        r = subprocess.run(["wine", os.path.join(WIN_TEST_BIN, "win_previewinprocess.exe")], env=self.env,
                           capture_output=True, timeout=SLOW * 2)
        self.assertEqual(r.returncode, 0, r.stdout.decode(errors="replace"))

    # --- the settings dialog ----------------------------------------------------------------

    def settings_file(self):
        found = [n for n in os.listdir(self.folder) if n.lower() == "tavrelsvr.ini"]
        return os.path.join(self.folder, found[0]) if found else None

    def test_dialog_ok_writes_seven_keys_and_escape_writes_nothing(self):
        proc = self.wine(self.program, "/c")
        dialog = self.wait_window("Setup", proc)
        self.key("Escape", window=dialog)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertIsNone(self.settings_file())

        proc = self.wine(self.program, "/c")
        dialog = self.wait_window("Setup", proc)
        # The focus starts on Cancel: Tab to the delay, type, and Enter is OK.
        self.key("Tab", "ctrl+a", "7", "5", "Tab", "ctrl+a", "3", "Return", window=dialog)
        self.assertEqual(self.wait_exit(proc), 0)
        keys = self.read_keys(self.settings_file())
        self.assertEqual(sorted(keys), sorted(SEVEN_KEYS))
        self.assertEqual((keys["speed"], keys["pixels"], keys["resume"]), ("75", "3", "1"))

    def screen_saver_timeout(self):
        r = subprocess.run(["wine", "reg", "query", r"HKCU\Control Panel\Desktop", "/v", "ScreenSaveTimeOut"],
                           env=self.env, capture_output=True, timeout=SLOW)
        lines = [line.split() for line in r.stdout.decode(errors="replace").splitlines() if "REG_SZ" in line]
        return lines[0][-1] if lines else None

    def test_dialog_idle_field_shows_and_sets_the_systems_screen_saver_timeout(self):
        # What is typed into the idle field after the shown minutes (the
        # focus starts on Cancel: three Tabs to the field, End, the keys,
        # Enter is OK), and the timeout then: minutes x 60, at least a minute.
        # A text that is not a number is reported and writes nothing.
        for typed, timeout in ((["0"], "4200"), (["BackSpace", "0"], "60"), (["a", "b", "c"], None)):
            with self.subTest(typed=typed):
                subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "ScreenSaveTimeOut",
                                "/t", "REG_SZ", "/d", "420", "/f"], env=self.env, capture_output=True, check=True,
                               timeout=SLOW)
                proc = self.wine(self.program, "/c")
                dialog = self.wait_window("Setup", proc)
                self.key("Tab", "Tab", "Tab", "End", *typed, "Return", window=dialog)
                if timeout:
                    self.assertEqual(self.wait_exit(proc), 0)
                    self.assertEqual(self.screen_saver_timeout(), timeout)
                    keys = self.read_keys(self.settings_file())
                    self.assertEqual(sorted(keys), sorted(SEVEN_KEYS), "the idle time went into the file")
                    os.remove(self.settings_file())
                else:
                    box = self.wait_window("Tavrel.", proc)
                    self.key("Return", window=box)
                    self.window_gone("Tavrel.", proc)
                    self.key("Escape", window=dialog)
                    self.assertEqual(self.wait_exit(proc), 0)
                    self.assertEqual(self.screen_saver_timeout(), "420")
                    self.assertIsNone(self.settings_file())

    def window_gone(self, name, proc):
        def gone():
            return not self.x("xdotool", "search", "--onlyvisible", "--name", f"^{name}$", check=False).strip()
        if not wait_until(gone, timeout=SLOW, step=0.2):
            self.fail(f"the window {name!r} stayed")
        self.assertIsNone(proc.poll(), f"the program ended with {name!r}")

    def test_dialog_over_the_saver_stays_open_with_a_delay_that_is_not_a_number(self):
        # The saver reports the delay it cannot read while the dialog is still
        # there: the text can be corrected and saved again.
        with open(os.path.join(self.folder, "tavrelsvr.ini"), "w") as f:
            f.write(NO_AUTO_SCROLL)
        proc = self.start_saver()
        maroon = bytes((128, 0, 0))   # the notes panel's colour
        self.click(PANEL1[0] + 555 + 44, PANEL1[1] + 19 + 13)   # Notes
        if not wait_until(lambda: maroon in self.screenshot().colours(PANEL1[0] + 100, 100, 300, 50),
                          timeout=SLOW, step=0.2):
            self.fail("the notes did not open")
        self.click(PANEL1[0] + 686 + 30, 52 + 6)   # Settings, in the notes panel
        dialog = self.wait_window("Setup", proc)
        # The focus starts on Cancel: Tab to the delay, type, and Enter is OK.
        self.key("Tab", "ctrl+a", "a", "b", "c", "Return", window=dialog)
        box = self.wait_window("Tavrel.", proc)
        self.assertEqual(self.read_keys(self.settings_file())["speed"], "abc")
        self.key("Return", window=box)
        self.window_gone("Tavrel.", proc)
        self.assertTrue(self.x("xdotool", "search", "--onlyvisible", "--name", "^Setup$", check=False).strip(),
                        "the dialog closed with the error")
        # The focus is back on the delay, with the text as typed (an edit
        # control has no select-all key: the text is cleared from its end).
        self.key("End", "BackSpace", "BackSpace", "BackSpace", "1", "0", "Return", window=dialog)
        self.window_gone("Setup", proc)
        self.assertEqual(self.read_keys(self.settings_file())["speed"], "10")

    def test_dialog_reloads_its_values_when_the_information_box_closes(self):
        # Typed but not saved, the delay gives way to the file's when the
        # dialog gets the activation back from a window of the program.
        with open(os.path.join(self.folder, "tavrelsvr.ini"), "w") as f:
            f.write(NO_AUTO_SCROLL.replace("speed=0", "speed=20"))
        # Without Tavrel.scr in its folder the install label only informs.
        other = os.path.join(self.folder, "Other.scr")
        os.rename(self.program, other)
        proc = self.wine(other, "/c")
        dialog = self.wait_window("Setup", proc)
        self.key("Tab", "ctrl+a", "9", "9", window=dialog)
        self.click(60, 237, window=dialog)   # "Click to install as current screensaver"
        box = self.wait_window("Information", proc)
        self.key("Return", window=box)
        self.window_gone("Information", proc)
        # The focus is back on the delay, where Enter is OK.
        self.key("Return", window=dialog)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.read_keys(self.settings_file())["speed"], "20")

    def test_dialog_makes_the_shortcut_and_installs_the_saver(self):
        proc = self.wine(self.program, "/c")
        dialog = self.wait_window("Setup", proc)
        self.click(60, 219, window=dialog)   # "Click to add a desktop shortcut"
        desktop = os.path.join(self.root, "Desktop")
        candidates = glob.glob(os.path.join(self.env["WINEPREFIX"], "drive_c", "users", "*", "Desktop",
                                            "Run Tavrel Veredidu.lnk")) + \
            glob.glob(os.path.join(desktop, "Run Tavrel Veredidu.lnk"))
        link = wait_until(lambda: (glob.glob(os.path.join(self.env["WINEPREFIX"], "drive_c", "users", "*",
                                                          "Desktop", "Run Tavrel Veredidu.lnk"))
                                   + glob.glob(os.path.join(desktop, "Run Tavrel Veredidu.lnk"))) or None,
                          timeout=SLOW)
        self.assertTrue(link, candidates)
        info = subprocess.run(["wine", os.path.join(WIN_TEST_BIN, "win_lnkinfo.exe"), "Z:" + link[0]],
                              env=self.env, capture_output=True, timeout=SLOW)
        self.assertEqual(info.returncode, 0, info.stderr)
        target, arguments, folder, icon = info.stdout.decode().splitlines()[:4]
        self.assertTrue(target.lower().endswith("\\tavrel.scr"), target)
        self.assertEqual(arguments, "/s")
        self.assertEqual(folder.rstrip("\\").lower(), target.rsplit("\\", 1)[0].lower())
        self.assertTrue(icon.lower().startswith(target.lower()), icon)

        self.click(60, 237, window=dialog)   # "Click to install as current screensaver"

        def installed():
            r = subprocess.run(["wine", "reg", "query", r"HKCU\Control Panel\Desktop"], env=self.env,
                               capture_output=True, timeout=SLOW)
            text = r.stdout.decode(errors="replace")
            return text if "SCRNSAVE.EXE" in text else None
        text = wait_until(installed, timeout=SLOW, step=1.0)
        self.assertTrue(text)
        lines = {line.split()[0].upper(): line.split()[-1] for line in text.splitlines() if "REG_SZ" in line}
        self.assertTrue(lines["SCRNSAVE.EXE"].lower().endswith("\\tavrel.scr"), lines)
        self.assertEqual(lines["SCREENSAVEACTIVE"], "1")
        self.assertIsNone(proc.poll())



class TwoMonitors(WineSession):
    """Two RandR monitors of one Xvfb screen. Wine reads monitors through
    RandR 1.4 outputs and CRTCs, of which Xvfb has one for the whole screen;
    told not to use RandR, it asks Xinerama, which the X server answers with
    its RandR monitors. It reads them once, at start: a monitor added or
    removed later never reaches a Wine program there (no WM_DISPLAYCHANGE)."""

    screen = MONITORS_SCREEN

    @classmethod
    def prepare_prefix(cls):
        for name, monitor, output in (("LEFT", LEFT_MONITOR, "screen"), ("*RIGHT", RIGHT_MONITOR, "none")):
            subprocess.run(["xrandr", "--setmonitor", name, geometry_arg(monitor), output], env=cls.env,
                           stdout=subprocess.DEVNULL, check=True, timeout=WAIT)
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "UseXRandR", "/t", "REG_SZ",
                        "/d", "N", "/f"], env=cls.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True, timeout=300)
        subprocess.run(["wineserver", "-w"], env=cls.env, timeout=300)

    def test_panel_on_the_primary_background_on_the_other_and_a_click_there_closes(self):
        with open(os.path.join(self.folder, "tavrelsvr.ini"), "w") as f:
            f.write(NO_AUTO_SCROLL)
        proc = self.wine(self.program, "/s")
        panel, viewport = panel_on(RIGHT_MONITOR)

        def panel_shown():
            shot = self.screenshot()
            return shot.pixel(panel[0] + 520, panel[1] + 30) == (128, 0, 0) and len(shot.colours(*viewport)) > 100
        if not wait_until(lambda: proc.poll() is not None or panel_shown(), timeout=SLOW, step=0.3) \
                or proc.poll() is not None:
            self.fail("no panel with its picture on the primary monitor")
        if not wait_until(lambda: is_background(self.screenshot(), LEFT_MONITOR), timeout=SLOW, step=0.3):
            self.fail("the other monitor never showed the background alone")
        wins = [int(w) for w in self.x("xdotool", "search", "--onlyvisible", "--name", f"^{SAVER_TITLE}$").split()]
        self.assertEqual(len(wins), 2)
        saver = [w for w in wins if f"Position: {RIGHT_MONITOR[0]},{RIGHT_MONITOR[1]}" in
                 self.x("xdotool", "getwindowgeometry", str(w))]
        self.assertEqual(len(saver), 1)
        self.assertIn(f"Geometry: {RIGHT_MONITOR[2]}x{RIGHT_MONITOR[3]}",
                      self.x("xdotool", "getwindowgeometry", str(saver[0])))
        shot = self.screenshot()
        self.assertEqual(shot.region(LEFT_MONITOR[0], LEFT_MONITOR[1], TILE, TILE),
                         shot.region(RIGHT_MONITOR[0], RIGHT_MONITOR[1], TILE, TILE))
        # The cover took no focus: keys go to the saver's scroll bar.
        self.assertEqual(self.x("xdotool", "getwindowfocus").strip(), str(saver[0]))
        self.key("Right", "Right")
        self.click(LEFT_MONITOR[0] + 700, LEFT_MONITOR[1] + 500)
        self.assertEqual(self.wait_exit(proc), 0)
        stores = self.position_stores()
        self.assertEqual(len(stores), 1)
        self.assertEqual(self.read_keys(stores[0])["scrollbar1_position"], "4")


if __name__ == "__main__":
    unittest.main()
