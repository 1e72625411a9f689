"""The settings dialog's install label on a Wayland session (a sway of the
test's own, whose compositor lists KDE's idle protocol): it writes the
autostart entry of the idle agent, replacing an earlier version's swayidle
entry and daemon, and starts the agent in the session at once; a second click
changes nothing; after the idle time the agent starts the saver as a native
window; a second idle period while it is open starts no second one; the
compositor ending ends the agent. The program sits in a folder whose name a
shell would read as commands."""
import ctypes
import os
import shutil
import socket
import struct
import subprocess
import unittest

from harness import SAVER_TITLE, WAIT, end_process, wait_until
from idleagent import IdleAgentCase, holds_flock, proc_strings
from swayharness import SwayTestCase

INSTALL_LABEL = (35 + 20, 232 + 6)     # inside "Click to install as current screensaver", client coordinates
SHORTCUT_LABEL = (35 + 20, 214 + 6)    # inside "Click to add a desktop shortcut"
# Each would print "uid=..." on the daemon's error output (the dialog's) if the shell read it.
HOSTILE_FOLDER = "it's \"odd\" $(id >&2) `id >&2` \\ ; x"


class LockWatch:
    """inotify on a file: whether some process opened it and closed it again
    since the watch began."""
    IN_CLOSE_WRITE, IN_CLOSE_NOWRITE, IN_OPEN = 0x08, 0x10, 0x20

    def __init__(self, path):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.fd = self.libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0 or self.libc.inotify_add_watch(
                self.fd, path.encode(), self.IN_OPEN | self.IN_CLOSE_WRITE | self.IN_CLOSE_NOWRITE) < 0:
            raise OSError(ctypes.get_errno(), f"inotify on {path}")
        self.opened = self.closed = False

    def opened_and_closed(self):
        try:
            data = os.read(self.fd, 65536)
        except BlockingIOError:
            data = b""
        while data:
            _, mask, _, length = struct.unpack_from("iIII", data)
            self.opened |= bool(mask & self.IN_OPEN)
            self.closed |= self.opened and bool(mask & (self.IN_CLOSE_WRITE | self.IN_CLOSE_NOWRITE))
            data = data[16 + length:]
        return self.closed

    def close(self):
        os.close(self.fd)


@unittest.skipUnless(shutil.which("swayidle") and shutil.which("desktop-file-validate"),
                     "swayidle (the user's own, and an earlier version's) or desktop-file-validate is missing")
class InstallOnWayland(IdleAgentCase, SwayTestCase):
    """Whatever the test's programs start (the agent, the savers it starts)
    carries this test's HOME and is ended by id when the test ends."""

    def open_dialog(self):
        """Starts the settings dialog and waits until it has the focus and is
        drawn (the shortcut label's yellow), so that a click reaches a label."""
        proc = self.start("/c")
        dialog = self.wait_window("Setup", proc=proc)
        if not wait_until(lambda: proc.poll() is not None or (self.focus() or {}).get("pid") == proc.pid) \
                or proc.poll() is not None:
            self.fail(f"the dialog never took the focus (exit {proc.poll()}): {self.stderr_of(proc)}")

        def drawn():
            # Read again each time: sway may still place the window.
            wins = self.sway.find_windows("Setup", pid=proc.pid)
            if not wins:
                return None
            win = wins[0]
            ox, oy, _, _ = self.sway.outputs()[win["output"]]
            x = win["content"][0] - ox + SHORTCUT_LABEL[0] - 18
            y = win["content"][1] - oy + SHORTCUT_LABEL[1]
            return win if self.screenshot(win["output"]).pixel(x, y) == (255, 255, 0) else None
        dialog = wait_until(drawn, step=0.1)
        if not dialog:
            self.fail(f"the dialog was not drawn: {self.sway.windows()}")
        return proc, dialog

    def click_label(self, dialog, label):
        x, y = dialog["content"][0] + label[0], dialog["content"][1] + label[1]
        self.sway.click(x, y)

    def agent_argvs(self):
        """{pid: argv} of the idle agents this test's dialog started."""
        return {pid: proc_strings(pid, "cmdline") for pid in self.started_here("tavrel-idle")}

    def test_install_starts_the_agent_which_starts_the_saver_once(self):
        program_dir = self.private_program(folder=HOSTILE_FOLDER)
        program = os.path.join(program_dir, "Tavrel.scr")
        agent = os.path.join(program_dir, "tavrel-idle")
        entry = os.path.join(self.config, "autostart", "tavrel-screensaver.desktop")
        launcher = os.path.join(self.home, "Desktop", "Run Tavrel Veredidu.desktop")
        # An earlier version's entry and its swayidle: both replaced by the first click.
        os.makedirs(os.path.dirname(entry))
        old_command = "exec '" + program.replace("'", "'\\''") + "' /s --on-idle"
        with open(entry, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=old\nExec=swayidle timeout 600 x\n")
        old = subprocess.Popen(["swayidle", "timeout", "600", old_command], env=self.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(end_process, old)
        # A swayidle of the user's own, which the label leaves alone.
        self.sway.watch_idle(3600)
        # A short idle time for the agent the dialog starts (the settings'
        # shortest is a minute).
        self.env["TAVREL_IDLE_DELAY_MS"] = "3000"

        dialog_proc, dialog = self.open_dialog()
        self.assertEqual(dialog["shell"], "xdg_shell")

        # First click: the entry, and the agent running in the session; the
        # earlier version's swayidle ended.
        self.click_label(dialog, INSTALL_LABEL)
        def entry_names_agent():
            with open(entry, "rb") as f:
                return b"tavrel-idle" in f.read()
        # The agent is there once it holds its session's lock: a click before
        # that would start a second one, which would end at once.
        first = wait_until(lambda: (lambda a: a if entry_names_agent() and a and all(map(holds_flock, a))
                                    else None)(self.agent_argvs()))
        self.assertTrue(first, f"no entry or no agent: {self.stderr_of(dialog_proc)}")
        self.assertEqual(list(first.values()), [[agent]])
        self.assertTrue(wait_until(lambda: old.poll() is not None), "the old swayidle still runs")
        r = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True, timeout=WAIT)
        self.assertEqual((r.returncode, r.stdout + r.stderr), (0, ""))
        with open(entry, "rb") as f:
            written = f.read()
        stat = os.stat(entry)

        # Second click, then the shortcut label: once the launcher is there, the
        # second click was handled too. It changed nothing.
        self.click_label(dialog, INSTALL_LABEL)
        self.click_label(dialog, SHORTCUT_LABEL)
        self.assertTrue(wait_until(lambda: os.path.exists(launcher)), "the shortcut label was not handled")
        with open(entry, "rb") as f:
            self.assertEqual(f.read(), written)
        self.assertEqual((os.stat(entry).st_ino, os.stat(entry).st_mtime_ns), (stat.st_ino, stat.st_mtime_ns))
        self.assertEqual(self.agent_argvs(), first)
        self.assertFalse(self.find_windows("Information"))

        # The open dialog holds the single-instance rule: it is closed first.
        self.key("Escape")
        self.assertEqual(self.wait_exit(dialog_proc), 0, self.stderr_of(dialog_proc))

        saver = self.wait_window(SAVER_TITLE, shell="xdg_shell")
        self.assertEqual(proc_strings(saver["pid"], "cmdline"), [program, "/s", "--on-idle"])

        # Every later start opens the single-instance lock and, refused, closes it.
        lock = LockWatch(os.path.join(self.runtime, "Tavrel.lock"))
        self.addCleanup(lock.close)
        # Started on idle, the saver keeps nothing awake: a lock the user's own
        # idle daemon runs later must still come. Input, then idle again: the
        # agent starts a second saver, which ends at once.
        self.assertTrue(wait_until(lambda: self.find_windows(SAVER_TITLE)))
        self.assertFalse(any(w["inhibit_idle"] for w in self.find_windows(SAVER_TITLE)),
                         f"the saver started on idle holds off idle: {self.sway.windows()}")
        for point in ((700, 20), (720, 40), (740, 60)):
            self.sway.move(*point)
            if wait_until(lock.opened_and_closed, timeout=8):
                break
        self.assertTrue(lock.opened_and_closed(), f"no second start after idle: {self.sway.windows()}")
        # The saver's windows (its covers on the other outputs too) are all of the first one.
        self.assertEqual({w["pid"] for w in self.find_windows(SAVER_TITLE)}, {saver["pid"]})
        self.assertTrue(os.path.exists(f"/proc/{saver['pid']}"))
        self.assertEqual(self.agent_argvs(), first)
        # The agent and the savers write on the dialog's error output.
        self.assertNotIn("uid=", self.stderr_of(dialog_proc), "a shell read the folder name")
        # The user's own swayidle still runs.
        self.assertTrue(any(p.poll() is None and "swayidle" in p.args for p in self.sway._helpers))

        # The compositor ending (sway alone, not what it started) ends the
        # agent: nothing is left running.
        self.sway.proc.terminate()
        self.sway.proc.wait(timeout=WAIT)
        self.assertTrue(wait_until(lambda: not self.agent_argvs()), f"the agent outlived sway: {self.agent_argvs()}")

    def test_without_idle_notification_says_so_and_writes_nothing(self):
        self.private_program()
        silent = os.path.join(self.tmp, "silent-compositor")
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(silent)
        listener.listen(4)
        self.addCleanup(listener.close)
        cases = (
            # The dialog on Xwayland in a session whose compositor never answers
            # the registry: as on a desktop that tells no idle time.
            ("no idle notification", {"QT_QPA_PLATFORM": "xcb", "WAYLAND_DISPLAY": silent}),
        )
        for name, env in cases:
            with self.subTest(name):
                saved = dict(self.env)
                self.env.update(env)
                dialog_proc, dialog = self.open_dialog()
                self.env = saved
                self.click_label(dialog, INSTALL_LABEL)
                box = self.wait_window("Information", proc=dialog_proc)
                self.assertEqual(box["pid"], dialog_proc.pid)
                self.assertFalse(os.path.exists(os.path.join(self.config, "autostart")))
                self.assertFalse(os.path.exists(os.path.join(self.home, ".xscreensaver")))
                self.assertEqual(self.agent_argvs(), {})
                self.assertTrue(wait_until(lambda: (self.focus() or {}).get("name") == "Information"))
                self.key("Return")
                self.assertTrue(wait_until(lambda: not self.find_windows("Information")), "the box stayed")
                # Ended here (the next case's dialog must not meet this one's single-instance lock).
                end_process(dialog_proc)


if __name__ == "__main__":
    unittest.main()
