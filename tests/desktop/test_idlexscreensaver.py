"""The full-screen saver keeps the real xscreensaver daemon from blanking the
screen while it is open, on a desktop without a session bus service (the means
xscreensaver documents: simulated activity every half minute), and the daemon
blanks again once the saver has closed. The daemon's idle timeout is one minute,
the shortest it takes."""
import os
import shutil
import subprocess
import unittest

from harness import BITBTN1, E2ETestCase, end_process, wait_until

NOBODY = 65534     # xscreensaver refuses to run as root
SETTINGS = """\
timeout:	0:01:00
cycle:		0:00:00
lock:		False
mode:		blank
splash:		False
fade:		False
unfade:		False
dpmsEnabled:	False
"""
SHOWN_FOR = 90          # seconds the saver stays open, half again the daemon's timeout
BLANK_WITHIN = 120      # seconds after the close


@unittest.skipUnless(shutil.which("xscreensaver") and shutil.which("xscreensaver-command"),
                     "xscreensaver is not installed")
class XScreenSaverKeptAway(E2ETestCase):
    xvfb_extra = ("-ac",)     # the daemon runs as another user

    def setUp(self):
        super().setUp()
        self.as_root = os.geteuid() == 0
        if self.as_root and not shutil.which("setpriv"):
            self.skipTest("running as root and setpriv is missing: xscreensaver refuses root")
        home = self._dir("daemon home")
        with open(os.path.join(home, ".xscreensaver"), "w") as f:
            f.write(SETTINGS)
        if self.as_root:
            os.chmod(self.tmp, 0o755)
            for path in (home, os.path.join(home, ".xscreensaver")):
                os.chown(path, NOBODY, NOBODY)
        cmd = ["xscreensaver", "--no-splash"]
        if self.as_root:
            cmd = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *cmd]
        daemon_env = dict(self.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        daemon_env.pop("XDG_RUNTIME_DIR")
        self.daemon = subprocess.Popen(cmd, env=daemon_env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       start_new_session=True)
        self.addCleanup(end_process, self.daemon)
        if not wait_until(lambda: self.daemon.poll() is not None or self.command("-version"), step=0.2) \
                or self.daemon.poll() is not None:
            self.fail("xscreensaver did not come up")
        # Every blank and unblank, as the daemon reports them.
        self.watch = self.start("-watch", program="xscreensaver-command")

    def command(self, *args):
        return subprocess.run(["xscreensaver-command", *args], env=self.env, capture_output=True,
                              timeout=15).returncode == 0

    def blanked(self):
        return any(line.split()[:1] in (["BLANK"], ["LOCK"]) for line in self.stdout_of(self.watch).splitlines())

    def test_no_blank_while_the_saver_is_open_and_a_blank_after_it_closed(self):
        proc, _ = self.start_saver("/s")
        # The whole span is watched: a blank, or the saver ending, at any moment of it fails.
        wait_until(lambda: self.blanked() or proc.poll() is not None, timeout=SHOWN_FOR, step=1)
        self.assertFalse(self.blanked(), "xscreensaver blanked the open saver")
        self.assertIsNone(proc.poll(), self.stderr_of(proc))

        self.click(BITBTN1[0] + BITBTN1[2] // 2, BITBTN1[1] + BITBTN1[3] // 2)
        self.assertEqual(self.wait_exit(proc), 0, self.stderr_of(proc))
        self.assertFalse(self.blanked())
        if not wait_until(self.blanked, timeout=BLANK_WITHIN, step=1):
            self.fail(f"no blank within {BLANK_WITHIN} s after the saver closed: {self.stdout_of(self.watch)}")


if __name__ == "__main__":
    unittest.main()
