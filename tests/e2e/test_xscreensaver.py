"""The program as a display mode of xscreensaver: the daemon starts it in its
own window when it blanks the screen, and ends it when it unblanks."""
import os
import shutil
import subprocess
import unittest

from harness import MAROON, PANEL1, PANEL4, E2ETestCase, end_process, wait_until

NOBODY = 65534     # xscreensaver refuses to run as root


def pids_running(exe):
    """Pids of the processes whose first argument is exe."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv0 = f.read().split(b"\0", 1)[0]
        except OSError:
            continue
        if argv0 == exe.encode():
            pids.append(int(entry))
    return pids


@unittest.skipUnless(shutil.which("xscreensaver") and shutil.which("xscreensaver-command"),
                     "xscreensaver is not installed")
class XScreenSaverMode(E2ETestCase):
    xvfb_extra = ("-ac",)     # the daemon runs as another user

    def setUp(self):
        super().setUp()
        self.as_root = os.geteuid() == 0
        if self.as_root and not shutil.which("setpriv"):
            self.skipTest("running as root and setpriv is missing: xscreensaver refuses root")
        # The daemon's user must reach the program, through a path with a blank.
        os.chmod(self.tmp, 0o755)
        self.exe = os.path.join(self.private_program(folder="Tavrel programs"), "Tavrel.scr")
        self.addCleanup(self.end_strays)

    def end_strays(self):
        # The daemon may start its display modes in process groups of their own.
        for pid in pids_running(self.exe):
            try:
                os.kill(pid, 9)
            except ProcessLookupError:
                pass

    def daemon_env(self):
        home = self._dir("saver home")
        config = self._dir("saver home/.config")
        runtime = self._dir("saver runtime")
        os.chmod(runtime, 0o700)
        with open(os.path.join(home, ".xscreensaver"), "w") as f:
            f.write("mode: one\nselected: 0\ntimeout: 0:01:00\nlock: False\nsplash: False\nfade: False\n"
                    f'programs: "Tavrel Veredidu Scroller" "{self.exe}" --root \\n\n')
        if self.as_root:
            for path in (home, config, runtime, os.path.join(home, ".xscreensaver")):
                os.chown(path, NOBODY, NOBODY)
        return dict(self.env, HOME=home, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=runtime,
                    PATH="/usr/local/bin:/usr/bin:/bin"), config

    def command(self, *args):
        return subprocess.run(["xscreensaver-command", *args], env=self.env, capture_output=True,
                              timeout=15).returncode == 0

    def test_blanking_runs_the_saver_in_the_daemons_window(self):
        env, config = self.daemon_env()
        cmd = ["xscreensaver", "--no-splash", "--verbose"]
        if self.as_root:
            cmd = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *cmd]
        log = open(os.path.join(self.tmp, "xscreensaver.log"), "w+")
        self.addCleanup(log.close)
        daemon = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                  start_new_session=True)
        self.addCleanup(end_process, daemon)

        def why():
            log.seek(0)
            return log.read()[-2000:]
        if not wait_until(lambda: daemon.poll() is not None or self.command("-version"), step=0.2) \
                or daemon.poll() is not None:
            self.fail(f"xscreensaver did not come up: {why()}")

        self.assertTrue(self.command("-activate"), why())
        if not wait_until(lambda: pids_running(self.exe)):
            self.fail(f"xscreensaver did not start the program: {why()}")
        # The frame at its place on the 1024 x 768 screen, the panorama inside it.
        self.wait_picture()
        shot = self.screenshot()
        for x, y in ((PANEL1[0] + 520, PANEL1[1] + 30), (PANEL4[0] + 300, PANEL4[1] + 4)):
            self.assertEqual(shot.pixel(x, y), MAROON, (x, y))

        self.assertTrue(self.command("-exit"), why())
        if not wait_until(lambda: not pids_running(self.exe)):
            self.fail("the program still runs after xscreensaver ended")
        # Ended by SIGTERM, it kept its position.
        self.config = config
        self.assertIsNotNone(self.stored_position())

        # The woven background fills the whole window, up to its far corner.
        for (x, y), (tx, ty) in (((20, 20), (120, 20)), ((1000, 740), (900, 740))):
            self.assertEqual(shot.pixel(x, y), shot.pixel(tx, ty), (x, y))
            r, g, b = shot.pixel(x, y)
            self.assertTrue(r > g and r > b, f"background at {(x, y)} is {(r, g, b)}")


if __name__ == "__main__":
    unittest.main()
