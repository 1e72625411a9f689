"""The program as a display mode of xscreensaver, installed the way a user
installs it: the settings dialog's install label registers it in the user's
~/.xscreensaver; the daemon then starts it in its own window when it blanks the
screen, and ends it when it unblanks."""
import os
import re
import shlex
import shutil
import signal
import subprocess
import unittest

from harness import MAROON, PANEL1, PANEL4, E2ETestCase, end_process, wait_until, written

NOBODY = 65534     # xscreensaver refuses to run as root
MODE_NAME = "Tavrel Veredidu Scroller"
SETTINGS_TOOLS = ("xscreensaver-settings", "xscreensaver-demo")
INSTALL_LABEL = (35 + 20, 232 + 6)     # inside "Click to install as current screensaver", client coordinates

# A file as xscreensaver-settings writes it, with enabled, disabled ("-") and
# "GL:" entries; the mode and selection the install must replace.
EXISTING_FILE = """\
# XScreenSaver Preferences File
# Written by xscreensaver-settings 6.06 for nobody on Tue Mar  5 09:12:44 2024.
# https://www.jwz.org/xscreensaver/

timeout:	0:10:00
cycle:		0:10:00
lock:		False
lockTimeout:	0:00:00
passwdTimeout:	0:00:30
visualID:	default
installColormap: True
verbose:	False
splash:		False
splashDuration:	0:00:05
demoCommand:	xscreensaver-settings
nice:		10
fade:		False
unfade:		False
fadeSeconds:	0:00:03
ignoreUninstalledPrograms:False
dpmsEnabled:	False
dpmsQuickOff:	False
dpmsStandby:	2:00:00
dpmsSuspend:	2:00:00
dpmsOff:	4:00:00
grabDesktopImages:  False
grabVideoFrames:    False
chooseRandomImages: False
imageDirectory:	

mode:		random
selected:	2

textMode:	date
textLiteral:	XScreenSaver
textFile:	
textProgram:	fortune
textURL:	https://en.wikipedia.org/w/index.php?title=Special:NewPages&feed=rss

dialogTheme:	default
settingsGeometry: 

programs:								      \\
				abstractile -root			    \\n\\
  GL: 				metaballs -root				    \\n\\
-				binaryring -root			    \\n\\
  "Swirl (fast)" 		swirl -root -count 3			    \\n\\
{old_entry}- GL: 				fiberlamp -root				    \\n\\
				xlyap -root -randomize			    \\n


pointerHysteresis:	10
authWarningSlack:	20
"""
# The saver registered earlier from another folder, and disabled since.
OLD_ENTRY = '-	"Tavrel Veredidu Scroller"	"/opt/old place/Tavrel.scr" --root	    \\n\\\n'


def pids_running(exe, home=None):
    """Pids of the processes whose first argument is exe (or ends in /exe when
    exe has no folder), and whose HOME is home when home is given."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv0 = f.read().split(b"\0", 1)[0].decode(errors="replace")
            if home is not None:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if f"HOME={home}".encode() not in f.read().split(b"\0"):
                        continue
        except OSError:
            continue
        if argv0 == exe or ("/" not in exe and argv0.endswith("/" + exe)):
            pids.append(int(entry))
    return pids


def signal_all(pids, sig):
    for pid in pids:
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            pass


def kill_with_children(pids):
    """Kills the processes and everything they started: stopped first, so that
    none starts another process while the tree is read."""
    signal_all(pids, signal.SIGSTOP)
    tree, parents = set(pids), {}
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                parents[int(entry)] = int(f.read().rsplit(b")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
    grown = True
    while grown:
        children = {pid for pid, parent in parents.items() if parent in tree} - tree
        tree |= children
        grown = bool(children)
    signal_all(tree, signal.SIGKILL)


def read_xscreensaver_file(text):
    """The resources of a ~/.xscreensaver text as xscreensaver reads them: a
    backslash at a line's end joins the next line; comment lines start with
    "#" or "!"; "\\n" in a value ends a programs entry. Returns the resources
    (name -> raw value) and the programs list without blank entries."""
    logical, pending = [], ""
    for line in text.split("\n"):
        if line.endswith("\\"):
            pending += line[:-1]
            continue
        logical.append(pending + line)
        pending = ""
    values = {}
    for line in logical:
        stripped = line.lstrip(" \t")
        if not stripped or stripped[0] in "#!":
            continue
        match = re.match(r"([A-Za-z0-9_.]+)\s*:(.*)", stripped, re.S)
        if match:
            values[match.group(1)] = match.group(2).strip(" \t")
    entries = [e.strip(" \t") for e in values.get("programs", "").split("\\n")]
    return values, [e for e in entries if e]


def entry_command(entry):
    """The name and the command words of a programs entry, or None for an
    entry without a name."""
    match = re.match(r'-?\s*(?:[A-Za-z0-9_-]+:\s*)?"([^"]*)"\s*(.*)', entry, re.S)
    if not match:
        return None
    return match.group(1), shlex.split(match.group(2))


@unittest.skipUnless(shutil.which("xscreensaver") and shutil.which("xscreensaver-command"),
                     "xscreensaver is not installed")
class XScreenSaverInstall(E2ETestCase):
    xvfb_extra = ("-ac",)     # the dialog and the daemon run as another user

    def setUp(self):
        super().setUp()
        self.as_root = os.geteuid() == 0
        if self.as_root and not shutil.which("setpriv"):
            self.skipTest("running as root and setpriv is missing: xscreensaver refuses root")
        if not any(shutil.which(t) for t in SETTINGS_TOOLS):
            self.skipTest("xscreensaver's settings window is not installed")
        # The user of the daemon must reach the program, through a path with a blank.
        os.chmod(self.tmp, 0o755)
        self.exe = os.path.join(self.private_program(folder="Tavrel programs"), "Tavrel.scr")
        self.saver_home = self._dir("saver home")
        self.saver_config = self._dir("saver home/.config")
        runtime = self._dir("saver runtime")
        os.chmod(runtime, 0o700)
        if self.as_root:
            for path in (self.saver_home, self.saver_config, runtime):
                os.chown(path, NOBODY, NOBODY)
        self.saver_env = dict(self.env, HOME=self.saver_home, XDG_CONFIG_HOME=self.saver_config,
                              XDG_RUNTIME_DIR=runtime, PATH="/usr/local/bin:/usr/bin:/bin")
        self.dotfile = os.path.join(self.saver_home, ".xscreensaver")
        self.log = open(os.path.join(self.tmp, "saver user.log"), "w+b")
        self.addCleanup(self.log.close)
        self.addCleanup(self.end_strays)

    def end_strays(self):
        # The daemon starts its display modes in process groups of their own,
        # and the install starts the settings window in a session of its own.
        for tool in SETTINGS_TOOLS:
            kill_with_children(pids_running(tool, home=self.saver_home))
        signal_all(pids_running(self.exe), signal.SIGKILL)

    def as_saver_user(self, *cmd):
        """Starts cmd as the daemon's user with that user's home; its output goes to the log."""
        cmd = list(cmd)
        if self.as_root:
            cmd = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *cmd]
        proc = subprocess.Popen(cmd, env=self.saver_env, stdin=subprocess.DEVNULL, stdout=self.log,
                                stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(end_process, proc)
        proc.out = proc.err = self.log     # what the harness reports when the process fails
        return proc

    def why(self):
        self.log.flush()
        return written(self.log)[-2000:]

    def command(self, *args):
        return subprocess.run(["xscreensaver-command", *args], env=self.env, capture_output=True,
                              timeout=15).returncode == 0

    def install(self):
        """Opens the settings dialog as the daemon's user, clicks the install
        label, ends the settings window the install opens, and closes the dialog."""
        dialog = self.as_saver_user(self.exe, "/c")
        win = self.wait_window("Setup", proc=dialog)
        geometry = self.x("xdotool", "getwindowgeometry", str(win))
        x, y = map(int, re.search(r"Position: (-?\d+),(-?\d+)", geometry).groups())
        self.click(x + INSTALL_LABEL[0], y + INSTALL_LABEL[1])

        def settings_pids():
            return [p for tool in SETTINGS_TOOLS for p in pids_running(tool, home=self.saver_home)]
        pids = wait_until(lambda: settings_pids() or dialog.poll() is not None, step=0.1)
        if not isinstance(pids, list):
            self.fail(f"no settings window after the install click ({geometry.strip()}): {self.why()}")
        # Its preview of the program goes with it, before the daemon runs the program.
        kill_with_children(pids)
        if not wait_until(lambda: not settings_pids()):
            self.fail("the settings window outlived SIGKILL")

        self.x("xdotool", "windowfocus", "--sync", str(win))
        self.key("Escape")
        self.assertEqual(self.wait_exit(dialog), 0, self.why())
        with open(self.dotfile, newline="") as f:
            return f.read()

    def assert_selects_the_saver(self, text):
        values, entries = read_xscreensaver_file(text)
        self.assertEqual(values.get("mode"), "one", text)
        ours = [i for i, e in enumerate(entries) if (entry_command(e) or ("",))[0] == MODE_NAME]
        self.assertEqual(len(ours), 1, text)
        self.assertEqual(values.get("selected"), str(ours[0]), text)
        self.assertFalse(entries[ours[0]].startswith("-"), text)
        self.assertEqual(entry_command(entries[ours[0]])[1], [self.exe, "--root"], text)

    def assert_blanking_runs_the_saver(self):
        """The daemon, started with the installed file, runs the program in its
        window when told to blank, and ends it when it exits."""
        daemon = self.as_saver_user("xscreensaver", "--no-splash", "--verbose")
        if not wait_until(lambda: daemon.poll() is not None or self.command("-version"), step=0.2) \
                or daemon.poll() is not None:
            self.fail(f"xscreensaver did not come up: {self.why()}")

        self.assertTrue(self.command("-activate"), self.why())
        if not wait_until(lambda: pids_running(self.exe)):
            self.fail(f"xscreensaver did not start the program: {self.why()}")
        # The frame at its place on the 1024 x 768 screen, the panorama inside it.
        self.wait_picture()
        shot = self.screenshot()
        for x, y in ((PANEL1[0] + 520, PANEL1[1] + 30), (PANEL4[0] + 300, PANEL4[1] + 4)):
            self.assertEqual(shot.pixel(x, y), MAROON, (x, y))

        self.assertTrue(self.command("-exit"), self.why())
        if not wait_until(lambda: not pids_running(self.exe)):
            self.fail("the program still runs after xscreensaver ended")
        # Ended by SIGTERM, it kept its position.
        self.config = self.saver_config
        self.assertIsNotNone(self.stored_position())

        # The woven background fills the whole window, up to its far corner.
        for (x, y), (tx, ty) in (((20, 20), (120, 20)), ((1000, 740), (900, 740))):
            self.assertEqual(shot.pixel(x, y), shot.pixel(tx, ty), (x, y))
            r, g, b = shot.pixel(x, y)
            self.assertTrue(r > g and r > b, f"background at {(x, y)} is {(r, g, b)}")

    def test_install_into_a_home_without_the_file(self):
        text = self.install()
        self.assert_selects_the_saver(text)
        self.assert_blanking_runs_the_saver()

    def install_over(self, existing):
        """Installs over the file existing; checks that only the mode, the
        selection and the saver's own entry changed. Returns the lines after
        and before, and the entries after."""
        with open(self.dotfile, "w") as f:
            f.write(existing)
        if self.as_root:
            os.chown(self.dotfile, NOBODY, NOBODY)
        text = self.install()
        self.assert_selects_the_saver(text)

        def kept(lines):
            return [line for line in lines
                    if not re.match(r"(mode|selected)\s*:", line) and MODE_NAME not in line]
        before, after = existing.splitlines(keepends=True), text.splitlines(keepends=True)
        self.assertEqual(kept(after), kept(before))
        # The entries that were there keep their order, the disabled ones stay disabled.
        _, entries = read_xscreensaver_file(text)
        others = [e for e in read_xscreensaver_file(existing)[1] if MODE_NAME not in e]
        self.assertEqual([e for e in entries if MODE_NAME not in e], others)
        return after, before, entries

    def test_install_into_an_existing_file_changes_only_mode_selection_and_list(self):
        after, before, _ = self.install_over(EXISTING_FILE.format(old_entry=""))
        self.assertEqual(len(after), len(before) + 1)     # the entry, on a line of its own
        self.assert_blanking_runs_the_saver()

    def test_install_replaces_its_old_entry_in_place(self):
        # After disabled and "GL:" entries: the selection counts them all, as
        # xscreensaver does, or the daemon would run another mode.
        after, before, entries = self.install_over(EXISTING_FILE.format(old_entry=OLD_ENTRY))
        self.assertEqual(len(after), len(before))
        self.assertIn(MODE_NAME, entries[4])
        self.assert_blanking_runs_the_saver()


if __name__ == "__main__":
    unittest.main()
