"""The settings dialog's install label on a computer without any supported
screen-saver daemon: it says so in an "Information" box and writes nothing."""
import os
import re

from harness import E2ETestCase, wait_until

INSTALL_LABEL = (35 + 20, 232 + 6)     # inside "Click to install as current screensaver", client coordinates


class InstallWithoutDaemon(E2ETestCase):

    def test_says_no_daemon_is_installed_and_writes_nothing(self):
        self.private_program()
        # A PATH in which no daemon nor settings window is found.
        tools = self.env["PATH"]
        self.env["PATH"] = self._dir("empty bin")
        dialog = self.start("/c")
        self.env["PATH"] = tools
        win = self.wait_window("Setup", proc=dialog)
        geometry = self.x("xdotool", "getwindowgeometry", str(win))
        x, y = map(int, re.search(r"Position: (-?\d+),(-?\d+)", geometry).groups())
        self.click(x + INSTALL_LABEL[0], y + INSTALL_LABEL[1])
        box = self.wait_window("Information", proc=dialog)

        self.assertFalse(os.path.exists(os.path.join(self.home, ".xscreensaver")))
        self.assertFalse(os.path.exists(os.path.join(self.home, ".local")))
        self.x("xdotool", "windowfocus", "--sync", str(box))
        self.key("Return")
        if not wait_until(lambda: not self.find_windows("Information")):
            self.fail("the Information box did not close")
        self.x("xdotool", "windowfocus", "--sync", str(win))
        self.key("Escape")
        self.assertEqual(self.wait_exit(dialog), 0, self.stderr_of(dialog))
