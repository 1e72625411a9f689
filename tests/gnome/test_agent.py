"""The idle agent on GNOME, which tells idle time only through its session
bus (org.gnome.Mutter.IdleMonitor), on its Wayland session (a headless mutter)
and on its X11 session (mutter as the window manager of an Xvfb): the saver
starts once the session has been idle for the delay, not before; after it
closed, only input arms the agent again; GNOME's shield coming up ends a saver
started on idle, keeping its position, and leaves one a person started alone;
the agent ends quietly with its session."""
import os
import re
import shutil
import signal
import unittest

from harness import SAVER_TITLE, wait_until
from idleagent import (INSTALL_LABEL, IdleAgentCase, exec_argv, holds_flock, needs_agent, now_seconds,
                       started_seconds)
from mutterharness import MutterTestCase, MutterX11TestCase

DELAY_MS = 2000
# What a program owning neither name would emit, for each of the stand-in's lines.
STRANGER_PATHS = {
    "gnome true": ("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"),
    "freedesktop true": ("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"),
}
# A clock tick of /proc's process start times, and the reset's own round trip.
SLACK = 0.05


class AgentChecks:
    """The idle periods as the agent counts them, on either GNOME session;
    input() stands for the user."""

    def input(self):
        """Input, and the moment it was given (seconds since boot)."""
        before = now_seconds()
        self.mutter.reset_idle()
        return before

    def check_idle_periods(self, start_agent):
        """start_agent() starts the agent and returns its process. Input comes
        first: a session idle for longer than the delay when the agent arms
        has its saver at once."""
        since = self.input()
        agent = start_agent()
        first = self.wait_saver_on_idle(agent=agent)
        # Not before the delay: the saver started at least the delay after
        # the last input, and the session has been idle that long.
        self.assertGreaterEqual(started_seconds(first) - since, DELAY_MS / 1000 - SLACK)
        self.assertGreaterEqual(self.mutter.idle_ms(), DELAY_MS)

        # Closed without input: the user is not back, nothing is armed.
        self.end_saver(first)
        self.assert_no_saver_for(2 * DELAY_MS / 1000, "a saver started again without any input")
        self.assertIsNone(agent.poll(), self.stderr_of(agent))

        # Input, then a second idle period: the saver again.
        since = self.input()
        second = self.wait_saver_on_idle(agent=agent)
        self.assertNotEqual(second, first)
        self.assertGreaterEqual(started_seconds(second) - since, DELAY_MS / 1000 - SLACK)
        self.assertEqual(len(self.agents()), 1)
        return agent


class InstallClicks:
    """The settings dialog's install label clicked with xdotool, on the X
    server self.env names."""

    def open_dialog(self):
        dialog = self.start("/c")
        win = self.wait_window("Setup", proc=dialog)
        self.x("xdotool", "windowactivate", "--sync", str(win), check=False)
        return dialog, win

    def click_install(self, win):
        # xwininfo, not xdotool's geometry: under mutter's frame that is off
        # by the title bar.
        info = self.x("xwininfo", "-id", str(win))
        x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
        y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        self.click(x + INSTALL_LABEL[0], y + INSTALL_LABEL[1])

    def install_through_the_dialog(self, program):
        """Clicks the label twice: the first writes the entry naming the agent
        and starts it, the second changes nothing. Returns the agent's pid."""
        dialog, win = self.open_dialog()
        self.click_install(win)
        # There once it holds its session's lock: a click before that would
        # start a second one, which would end at once.
        agent = wait_until(lambda: (lambda a: a if a and all(map(holds_flock, a)) else None)(self.agents()))
        self.assertTrue(agent, f"no agent started: {self.stderr_of(dialog)}")
        self.assertTrue(os.path.isfile(self.entry_path()), "no autostart entry")
        self.assertEqual(exec_argv(self.entry_path()), [program])
        with open(self.entry_path(), "rb") as f:
            written = f.read()
        self.click_install(win)
        self.assertIsNone(wait_until(lambda: self.agents() != agent, timeout=2),
                          f"a second agent: {agent} then {self.agents()}")
        with open(self.entry_path(), "rb") as f:
            self.assertEqual(f.read(), written)
        self.assertFalse(self.find_windows("Information"))
        # The dialog holds the single-instance rule: closed first.
        self.key("Escape")
        self.assertEqual(self.wait_exit(dialog), 0, self.stderr_of(dialog))
        return agent[0]


@needs_agent
@unittest.skipUnless(shutil.which("mutter"), "mutter is not installed")
class AgentOnGnomeWayland(IdleAgentCase, AgentChecks, MutterTestCase):

    def setUp(self):
        super().setUp()
        self.env.update(XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="GNOME")

    def test_starts_the_saver_after_the_delay_and_again_only_after_input(self):
        agent = self.check_idle_periods(lambda: self.start_agent(DELAY_MS))
        # A second agent in the same session ends at once.
        second = self.start_agent(DELAY_MS)
        self.assertEqual(self.wait_exit(second), 0, self.stderr_of(second))
        self.assertEqual(self.agents(), [agent.pid])

    def saver_listening(self, pid):
        """Whether the saver has asked the bus for the shield's signal."""
        return any("ActiveChanged" in rule for rule in self.mutter.match_rules(pid))

    def test_the_shield_ends_a_saver_started_on_idle_keeping_its_position_and_not_one_a_person_started(self):
        shield = self.mutter.start_shield()
        agent = self.start_agent(DELAY_MS)
        for signal_line in ("gnome true", "freedesktop true"):
            with self.subTest(signal_line):
                if os.path.exists(self.position_store()):
                    os.remove(self.position_store())
                self.input()
                saver = self.wait_saver_on_idle(agent=agent)
                if not wait_until(lambda: self.saver_listening(saver) or started_seconds(saver) is None):
                    self.fail(f"the saver started on idle never listened for the shield: "
                              f"{self.mutter.match_rules(saver)} {started_seconds(saver)} {self.stderr_of(agent)}")
                # The same signal from a program that owns neither name changes nothing.
                interface, path = STRANGER_PATHS[signal_line]
                self.mutter.gdbus("emit", "--object-path", path, "--signal", f"{interface}.ActiveChanged", "true")
                self.assertIsNone(wait_until(lambda: started_seconds(saver) is None, timeout=1.5),
                                  f"{signal_line} from a stranger ended the saver")
                shield.send(signal_line)
                # It closes as its CLOSE button does: the position is written.
                if not wait_until(lambda: started_seconds(saver) is None):
                    self.fail(f"{signal_line}: the saver started on idle still runs")
                self.assertIsNotNone(self.stored_position(), f"{signal_line}: the position was not kept")
                self.assertIsNone(agent.poll(), self.stderr_of(agent))

        # A saver a person started stays, whatever the shield says.
        person = self.start("/s")
        if not wait_until(lambda: person.poll() is not None or shield.inhibitions()):
            self.fail(f"the saver a person started never showed: {self.stderr_of(person)}")
        for signal_line in ("gnome true", "freedesktop true"):
            shield.send(signal_line)
        # A bounded wait for what must not come.
        self.assertIsNone(wait_until(lambda: person.poll() is not None, timeout=2),
                          f"the saver a person started ended: {self.stderr_of(person)}")
        person.send_signal(signal.SIGTERM)
        self.assertEqual(self.wait_exit(person), 0, self.stderr_of(person))

    def test_ends_quietly_with_its_session(self):
        cases = (
            # The session bus goes away under it, the compositor still there.
            ("the session bus went", lambda: self.mutter.end_bus()),
            # The compositor ends: its Wayland connection closes and its name leaves the bus.
            ("the compositor ended", lambda: os.kill(self.mutter.proc.pid, signal.SIGKILL)),
        )
        for name, end in cases:
            with self.subTest(name):
                agent = self.start_agent(DELAY_MS)
                # Armed: a first saver came.
                self.input()
                self.wait_saver_on_idle(agent=agent)
                end()
                self.wait_agent_end(agent, name)
                # A session of its own for the next case.
                self.mutter.stop()
                self.mutter.start()
                self.env["WAYLAND_DISPLAY"] = self.mutter.wayland_display
                self.env["DBUS_SESSION_BUS_ADDRESS"] = self.mutter.bus_address


@needs_agent
@unittest.skipUnless(shutil.which("mutter") and shutil.which("Xwayland"), "mutter or Xwayland is not installed")
class InstallOnGnomeWayland(IdleAgentCase, AgentChecks, InstallClicks, MutterTestCase):
    """The dialog as an X11 client of the session's Xwayland, where xdotool
    can click it (mutter's headless session has no pointer of its own)."""

    xwayland = True

    def setUp(self):
        super().setUp()
        self.env.update(XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="GNOME")

    def test_the_install_label_sets_up_the_agent_whose_entry_starts_the_saver_after_the_delay(self):
        program = self.private_agent()
        wayland = dict(self.env)
        self.env = self.mutter.x11_client_env(wayland)
        self.env["TAVREL_IDLE_DELAY_MS"] = str(DELAY_MS)
        self.install_through_the_dialog(program)
        self.env = wayland

        # The next login: the agent from the entry's Exec line; the saver a
        # native client of the compositor.
        self.end_started_here()
        self.check_idle_periods(lambda: self.start_from_entry(DELAY_MS))


@needs_agent
@unittest.skipUnless(shutil.which("mutter"), "mutter is not installed")
class AgentOnGnomeX11(IdleAgentCase, AgentChecks, InstallClicks, MutterX11TestCase):

    def setUp(self):
        super().setUp()
        self.env.update(XDG_SESSION_TYPE="x11", XDG_CURRENT_DESKTOP="GNOME")

    def input(self):
        """Input through the X server, as a person's: a pointer move."""
        before = now_seconds()
        self.x("xdotool", "mousemove_relative", "--", "7", "5")
        if not wait_until(lambda: (self.mutter.idle_ms() or 0) < 1000 * (now_seconds() - before) + 200):
            self.fail("mutter did not count the pointer's move as input")
        return before

    def test_the_install_label_sets_up_the_agent_which_starts_the_saver_after_the_delay(self):
        program = self.private_agent()
        # A user's xscreensaver installed (the package recommends it) but not
        # running, as on a GNOME desktop: the agent all the same.
        self.env["TAVREL_IDLE_DELAY_MS"] = str(DELAY_MS)
        self.install_through_the_dialog(program)

        # The next login: the agent from the entry's Exec line.
        self.end_started_here()
        self.check_idle_periods(lambda: self.start_from_entry(DELAY_MS))
        # The saver it started is the real one, full screen on the X server.
        self.assertTrue(self.wait_window(SAVER_TITLE))

    def test_an_autostart_folder_that_cannot_be_written_is_reported_and_nothing_starts(self):
        self.private_agent()
        # A plain file where the folder would be: even root cannot write into it.
        with open(os.path.join(self.config, "autostart"), "w") as f:
            f.write("not a folder\n")
        dialog, win = self.open_dialog()
        self.click_install(win)
        box = wait_until(lambda: self.find_windows("Tavrel") or self.find_windows("Information"))
        self.assertTrue(box, f"nothing was reported: {self.stderr_of(dialog)}")
        self.assertEqual(self.agents(), [])
        with open(os.path.join(self.config, "autostart")) as f:
            self.assertEqual(f.read(), "not a folder\n")
        self.assertIsNone(dialog.poll(), self.stderr_of(dialog))


if __name__ == "__main__":
    unittest.main()
