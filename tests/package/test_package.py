"""The Debian package, for real: built with CPack from this build, checked by
lintian, installed with apt-get, used by an ordinary user (the settings dialog
from its menu entry saves that user's settings, the saver runs from the entry's action, xscreensaver's
settings window reads the description), then purged, leaving nothing of it.

It installs into /usr, so it runs as root only. A package left installed by an
earlier run that could not finish is purged first, and the package is purged
again when the test ends, passed or failed. Another installation running beside
the test holds dpkg's lock: every apt-get call waits for it (APT_WAIT)."""
import glob
import os
import re
import shlex
import shutil
import subprocess
import unittest

from harness import BITBTN1, SAVER_TITLE, WAIT, E2ETestCase, wait_until

NOBODY = 65534
PACKAGE = "tavrel"
PROGRAM_DIR = "/usr/lib/tavrel"
EXPECTED = [
    f"{PROGRAM_DIR}/Tavrel.scr", f"{PROGRAM_DIR}/tavrel-idle", f"{PROGRAM_DIR}/tavrela.jpg",
    f"{PROGRAM_DIR}/tavrelb.jpg",
    "/usr/share/applications/tavrel-settings.desktop",
    "/usr/share/applications/screensavers/tavrel.desktop",
    "/usr/share/xscreensaver/config/tavrel.scr.xml",
    *[f"/usr/share/icons/hicolor/{s}x{s}/apps/tavrel.png" for s in (16, 32, 48, 64, 256)],
    "/usr/share/man/man1/Tavrel.scr.1.gz",
    f"/usr/share/doc/{PACKAGE}/copyright",
]
XSCREENSAVER_FILE = """\
mode:		one
selected:	0
programs:	"Tavrel Veredidu Scroller"  /usr/lib/tavrel/Tavrel.scr --root \\n\\
		abstractile --root \\n
"""


# Seconds apt-get waits for dpkg's lock while another installation holds it.
LOCK_WAIT = 600
APT_WAIT = ("-o", f"DPkg::Lock::Timeout={LOCK_WAIT}")


def run(*cmd, timeout=300, **kw):
    return subprocess.run(list(cmd), capture_output=True, text=True, timeout=timeout, **kw)


def apt_get(*args):
    """apt-get, waiting for dpkg's lock, without questions."""
    return run("apt-get", *APT_WAIT, *args, timeout=LOCK_WAIT + 300,
               env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def purge():
    """Purges the package when any trace of it is known to dpkg (installed,
    half-installed or only its configuration files left); returns the failed
    apt-get's output, or None."""
    if run("dpkg-query", "-W", PACKAGE).returncode != 0:
        return None
    r = apt_get("purge", "-y", PACKAGE)
    return None if r.returncode == 0 else r.stdout + r.stderr


def installed():
    r = run("dpkg-query", "-W", "-f=${Status}", PACKAGE)
    return r.returncode == 0 and "installed" in r.stdout.split()[-1:]


@unittest.skipUnless(os.geteuid() == 0, "installing a package needs root")
@unittest.skipUnless(all(shutil.which(t) for t in ("cpack", "apt-get", "dpkg", "lintian", "setpriv",
                                                  "desktop-file-validate")),
                     "cpack, apt-get, dpkg, lintian, setpriv or desktop-file-validate is missing")
class DebianPackage(E2ETestCase):
    xvfb_extra = ("-ac",)     # the program runs as another user

    def setUp(self):
        super().setUp()
        # A run that was cut short (killed, or its purge refused) leaves the
        # package behind: the test starts from a system without it.
        leftover = purge()
        if leftover:
            self.fail(f"could not purge the {PACKAGE} package left by an earlier run: {leftover}")
        self.addCleanup(self.purge_at_the_end)
        build = os.environ.get("TAVREL_BUILD")
        if not build or not os.path.isfile(os.path.join(build, "CPackConfig.cmake")):
            self.fail("TAVREL_BUILD must name the build folder with CPackConfig.cmake")
        out = self._dir("package")
        r = run("cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out, timeout=600)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        debs = glob.glob(os.path.join(out, f"{PACKAGE}_*.deb"))
        self.assertEqual(len(debs), 1, os.listdir(out))
        self.deb = debs[0]
        # The user: a home and folders of its own, reached through the test's folder.
        os.chmod(self.tmp, 0o755)
        for path in (self.home, self.config, self.runtime):
            os.chown(path, NOBODY, NOBODY)

    def as_user(self, *cmd):
        return self.start(f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *cmd, program="setpriv")

    def purge_at_the_end(self):
        failed = purge()
        if failed:
            self.fail(f"the {PACKAGE} package could not be purged: {failed}")

    def test_install_use_and_purge(self):
        # lintian: errors fail, warnings are shown.
        r = run("lintian", "--tag-display-limit", "0", self.deb, timeout=600)
        tags = r.stdout.splitlines()
        print("lintian:", *tags, sep="\n  ")
        self.assertEqual([t for t in tags if t.startswith("E:")], [], r.stdout + r.stderr)
        # The program's own idle agent starts it on Wayland desktops: swayidle
        # is no longer asked for.
        recommends = run("dpkg-deb", "-f", self.deb, "Recommends").stdout
        self.assertNotIn("swayidle", recommends)

        r = apt_get("install", "-y", "--no-install-recommends", self.deb)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        files = run("dpkg", "-L", PACKAGE).stdout.splitlines()
        for path in EXPECTED:
            self.assertIn(path, files)
            self.assertTrue(os.path.isfile(path), path)

        for entry in ("/usr/share/applications/tavrel-settings.desktop",
                      "/usr/share/applications/screensavers/tavrel.desktop"):
            # Errors and warnings fail; a hint (the MATE entry's lone category
            # "Screensaver", which MATE requires) does not.
            r = run("desktop-file-validate", entry)
            problems = [line for line in (r.stdout + r.stderr).splitlines() if ": hint: " not in line]
            self.assertEqual((r.returncode, problems), (0, []), entry)
        self.check_settings_dialog_from_the_menu_entry()
        self.check_saver()
        self.check_xscreensaver_settings_reads_the_description()
        self.check_mate_screensaver_runs_the_saver()

        self.assertIsNone(purge())
        self.assertFalse(installed())
        left = [p for p in files if os.path.lexists(p) and not os.path.isdir(p)]
        left += [p for p in (PROGRAM_DIR, f"/usr/share/doc/{PACKAGE}") if os.path.lexists(p)]
        self.assertEqual(left, [])

    def check_settings_dialog_from_the_menu_entry(self):
        with open("/usr/share/applications/tavrel-settings.desktop") as f:
            exec_line = next(line for line in f.read().splitlines() if line.startswith("Exec="))
        dialog = self.as_user(*shlex.split(exec_line[len("Exec="):]))
        win = self.wait_window("Setup", proc=dialog)
        self.x("xdotool", "windowfocus", "--sync", str(win))
        self.key("Tab", "Return")     # from Cancel to the first field; Return there is OK
        if not wait_until(lambda: dialog.poll() is not None or self.find_windows("Tavrel.")):
            self.fail("the dialog neither closed nor reported an error after OK")
        self.assertFalse(self.find_windows("Tavrel."), "OK was answered with an error box")
        self.assertEqual(self.wait_exit(dialog), 0, self.stderr_of(dialog))
        # Saved in a file of the user's own, nowhere in the program's folder.
        saved = []
        for folder, _, names in os.walk(self.config):
            for name in names:
                with open(os.path.join(folder, name), errors="replace") as f:
                    if "[settings]" in f.read().lower():
                        saved.append(name)
        self.assertTrue(saved, f"no settings file in {self.config}: {self.stderr_of(dialog)}")
        self.assertEqual([n for n in os.listdir(PROGRAM_DIR) if n.lower().endswith(".ini")], [])

    def check_saver(self):
        """Started by the menu entry's action "Start the screen saver", as
        desktops without a desktop folder offer it."""
        with open("/usr/share/applications/tavrel-settings.desktop") as f:
            text = f.read()
        self.assertIn("\nActions=saver;\n", text)
        action = text[text.index("\n[Desktop Action saver]\n"):]
        exec_line = next(line for line in action.splitlines() if line.startswith("Exec="))
        self.assertEqual(shlex.split(exec_line[len("Exec="):]), [f"{PROGRAM_DIR}/Tavrel.scr", "/s"])
        saver = self.as_user(*shlex.split(exec_line[len("Exec="):]))
        self.wait_window(SAVER_TITLE, proc=saver)
        self.wait_picture()
        self.click(BITBTN1[0] + BITBTN1[2] // 2, BITBTN1[1] + BITBTN1[3] // 2)
        self.assertEqual(self.wait_exit(saver), 0, self.stderr_of(saver))

    def check_xscreensaver_settings_reads_the_description(self):
        tool = shutil.which("xscreensaver-settings")
        if not tool:
            self.skipTest("xscreensaver-settings is not installed")
        dotfile = os.path.join(self.home, ".xscreensaver")
        with open(dotfile, "w") as f:
            f.write(XSCREENSAVER_FILE)
        os.chown(dotfile, NOBODY, NOBODY)
        trace = os.path.join(self.tmp, "settings.trace")
        settings = self.start("-f", "-e", "trace=open,openat", "-o", trace, "setpriv", f"--reuid={NOBODY}",
                              f"--regid={NOBODY}", "--clear-groups", tool, program="strace")
        description = re.compile(r'open(at)?\(.*"/usr/share/xscreensaver/config/tavrel\.scr\.xml", [^)]*\) = (\d+)')

        def opened():
            try:
                with open(trace, errors="replace") as f:
                    return description.search(f.read())
            except FileNotFoundError:
                return None
        if not wait_until(lambda: opened() or settings.poll() is not None, timeout=2 * WAIT) or not opened():
            with open(trace, errors="replace") as f:
                tried = [line for line in f if "xscreensaver/config" in line]
            self.fail(f"xscreensaver-settings never opened the description: {tried[-5:]}")


    def check_mate_screensaver_runs_the_saver(self):
        """MATE's screen saver, told to show the saver alone, finds it by its
        desktop entry (theme "screensavers-tavrel") and runs it when it blanks."""
        if not shutil.which("mate-screensaver"):
            print("mate-screensaver is not installed: its check is left out")
            return
        bus = self.as_user("dbus-daemon", "--session", "--nofork", "--print-address=1")
        address = wait_until(lambda: self.stdout_of(bus).strip() or bus.poll() is not None)
        if not isinstance(address, str) or bus.poll() is not None:
            self.fail(f"dbus-daemon did not start: {self.stderr_of(bus)}")
        self.env.update(DBUS_SESSION_BUS_ADDRESS=address.splitlines()[0], GSETTINGS_BACKEND="keyfile",
                        XDG_CURRENT_DESKTOP="MATE")
        for key, value in (("mode", "single"), ("themes", "['screensavers-tavrel']"), ("lock-enabled", "false")):
            setting = self.as_user("gsettings", "set", "org.mate.screensaver", key, value)
            self.assertEqual(self.wait_exit(setting), 0, self.stderr_of(setting))
        daemon = self.as_user("mate-screensaver", "--no-daemon")

        def command(*args):
            return self.wait_exit(self.as_user("mate-screensaver-command", *args)) == 0
        if not wait_until(lambda: daemon.poll() is not None or command("--query"), step=0.2) or daemon.poll() is not None:
            self.fail(f"mate-screensaver did not come up: {self.stderr_of(daemon)}")
        self.assertTrue(command("--activate"))
        link = "/usr/libexec/xscreensaver/Tavrel.scr"
        if not wait_until(lambda: link in self.processes()):
            self.fail(f"mate-screensaver did not run the saver: {self.stderr_of(daemon)}")
        self.wait_picture()
        self.assertTrue(command("--exit"))
        if not wait_until(lambda: link not in self.processes()):
            self.fail("the saver still runs after mate-screensaver ended")

    @staticmethod
    def processes():
        """The first argument of every running process."""
        found = []
        for entry in os.listdir("/proc"):
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    found.append(f.read().split(b"\0", 1)[0].decode(errors="replace"))
            except OSError:
                continue
        return found


if __name__ == "__main__":
    unittest.main()
