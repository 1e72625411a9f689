"""The idle agent on Wayland compositors that tell idle time through a
protocol: a test compositor of its own (wayland_idlecompositor) for each
protocol, with the test's lines as the user's input; sway 1.7
(org_kde_kwin_idle); KWin (ext_idle_notifier_v1, preferred where both are
offered). The saver starts after the delay and again only after input; the
delay follows the settings file at once, a bad value reported; a compositor
without any idle protocol is said so; the agent ends quietly with its
compositor, and a saver started on idle ends when KDE's locker comes up."""
import os
import shutil
import subprocess
import tempfile
import unittest

from harness import E2ETestCase, WAIT, wait_until
from idleagent import IdleAgentCase, needs_agent, now_seconds, started_seconds
from kwinharness import KWinTestCase
from swayharness import HEADLESS1, SwayTestCase

DELAY_MS = 2000
NO_IDLE_SOURCE = "tavrel-idle: this session tells no program when it is idle\n"


class IdleCompositor:
    """wayland_idlecompositor, started by a test: its socket in the test's
    runtime folder, its input lines and its report (idlecompositor.c)."""

    def __init__(self, case, *options):
        tool = os.path.join(case.test_bin or "", "wayland_idlecompositor")
        if not os.path.isfile(tool):
            case.fail(f"no {tool}: TAVREL_TEST_BIN must name the folder of wayland_idlecompositor")
        self.case = case
        self.name = f"idle-{len(case._procs)}"
        self.socket = os.path.join(case.runtime, self.name)
        env, case.env = case.env, dict(case.env)
        try:
            self.proc = case.start(*options, self.name, program=tool, stdin=subprocess.PIPE)
        finally:
            case.env = env
        if not wait_until(lambda: "ready" in self.report() or self.proc.poll() is not None) \
                or self.proc.poll() is not None:
            case.fail(f"the test compositor did not start: {case.stderr_of(self.proc)}")

    def report(self):
        return self.case.stdout_of(self.proc)

    def lines(self, word):
        """The report's lines starting with word, split: ["armed", "ext", "2000"], ..."""
        return [line.split() for line in self.report().splitlines() if line.startswith(word + " ")]

    def wait_line(self, word, count=1, timeout=WAIT):
        """Waits until the report holds `count` lines starting with word; returns the last."""
        if not wait_until(lambda: len(self.lines(word)) >= count, timeout=timeout):
            self.case.fail(f"no {word!r} #{count} from the test compositor: {self.report()}")
        return self.lines(word)[count - 1]

    def input(self):
        """The user does something; returns once the compositor has told its clients."""
        done = self.report().count("ok\n")
        self.proc.stdin.write(b"input\n")
        self.proc.stdin.flush()
        if not wait_until(lambda: self.report().count("ok\n") > done):
            self.case.fail(f"the test compositor did not take the input: {self.report()}")

    def end(self):
        """The compositor ends, closing its clients' connections."""
        self.proc.stdin.close()
        self.case.assertEqual(self.case.wait_exit(self.proc), 0, self.case.stderr_of(self.proc))


@needs_agent
class AgentOnTestCompositor(IdleAgentCase, E2ETestCase):
    """The saver the agent starts runs for real, as an X11 client of the
    test's Xvfb (the agent hands its environment on)."""

    def setUp(self):
        super().setUp()
        self.env["QT_QPA_PLATFORM"] = "xcb"

    def compositor(self, *options):
        compositor = IdleCompositor(self, *options)
        self.env["WAYLAND_DISPLAY"] = compositor.socket
        return compositor

    def test_each_protocol_starts_the_saver_after_the_delay_and_again_only_after_input(self):
        cases = (
            ("ext_idle_notifier_v1", (), "ext"),
            ("org_kde_kwin_idle", ("--no-ext", "--kde"), "kde"),
            ("both offered: ext_idle_notifier_v1 is used", ("--kde",), "ext"),
        )
        for name, options, protocol in cases:
            self.end_started_here()
            with self.subTest(name):
                compositor = self.compositor(*options)
                agent = self.start_agent(DELAY_MS)
                self.assertEqual(compositor.wait_line("armed"), ["armed", protocol, str(DELAY_MS)])
                compositor.wait_line("idled")
                first = self.wait_saver_on_idle(agent=agent)
                # Closed with no input since: the next idle period waits for the user.
                self.end_saver(first)
                self.assert_no_saver_for(2 * DELAY_MS / 1000, "a saver started again without any input")
                compositor.input()
                compositor.wait_line("resumed")
                compositor.wait_line("idled", 2)
                second = self.wait_saver_on_idle(agent=agent)
                self.assertNotEqual(second, first)
                self.assertEqual({line[1] for line in compositor.lines("armed")}, {protocol})
                # The compositor ends under the agent (the saver, on the X
                # server, is not its client).
                self.end_saver(second)
                compositor.end()
                self.wait_agent_end(agent, "the compositor ended")

    def test_the_delay_follows_the_settings_file_at_once(self):
        program = self.private_agent()
        compositor = self.compositor()
        settings = os.path.join(os.path.dirname(program), "tavrelsvr.ini")

        def write(value):
            # Replaced in one step, as the dialog writes it.
            with tempfile.NamedTemporaryFile("w", dir=os.path.dirname(settings), delete=False) as f:
                f.write(f"[settings]\nspeed=0\nidle delay={value}\n")
            os.replace(f.name, settings)

        write("120")
        agent = self.start_agent()
        self.assertEqual(compositor.wait_line("armed"), ["armed", "ext", "120000"])
        cases = (
            ("a new delay", "300", 300000, None),
            ("below the minute: the minute", "30", 60000, None),
            ("hexadecimal, as every number of the file", "$78", 120000, None),
            ("beyond any integer: reported, the default", "99999999999", 600000,
             "'99999999999' is not a valid integer value"),
            ("absurd: the longest an idle watch counts", "2147483647", 2147483000, None),
            ("not a number: reported, the default", "ten", 600000, "'ten' is not a valid integer value"),
        )
        for count, (name, value, ms, message) in enumerate(cases, start=2):
            with self.subTest(name):
                write(value)
                self.assertEqual(compositor.wait_line("armed", count), ["armed", "ext", str(ms)])
                if message:
                    self.assertIn(f"tavrel-idle: {message}.\n", self.stderr_of(agent))
                self.assertIsNone(agent.poll(), self.stderr_of(agent))
        # Only one watch at a time: each earlier one was dropped.
        self.assertEqual(len(compositor.lines("released")), len(cases))
        self.assertEqual(self.savers_on_idle(), [])

    def test_a_compositor_without_an_idle_protocol_is_said_so(self):
        self.compositor("--no-ext")
        agent = self.start_agent(DELAY_MS)
        self.assertEqual(self.wait_exit(agent), 2)
        self.assertEqual(self.stderr_of(agent), NO_IDLE_SOURCE)
        self.assertEqual(self.savers_on_idle(), [])


@needs_agent
@unittest.skipUnless(shutil.which("sway"), "sway is not installed")
class AgentOnSway(IdleAgentCase, SwayTestCase):
    """sway 1.7 offers org_kde_kwin_idle alone; the saver is a native window."""

    def test_starts_the_saver_after_the_delay_counted_from_the_last_input(self):
        agent = self.start_agent(DELAY_MS)
        # Input for a while: no saver while the pointer moves.
        for step in range(6):
            self.sway.move(100 + 10 * step, 100)
            self.assertIsNone(wait_until(self.savers_on_idle, timeout=DELAY_MS / 4000),
                              "a saver while the user was moving the pointer")
        since = now_seconds()
        self.sway.move(300, 300)
        saver = self.wait_saver_on_idle(agent=agent)
        self.assertGreaterEqual(started_seconds(saver) - since, DELAY_MS / 1000 - 0.05)
        win = self.wait_window("The Tavrel", proc=None)
        self.assertEqual((win["pid"], win["shell"]), (saver, "xdg_shell"))

        self.end_saver(saver)
        self.assert_no_saver_for(2 * DELAY_MS / 1000, "a saver started again without any input")
        self.sway.move(400, 400, output=HEADLESS1)
        self.assertNotEqual(self.wait_saver_on_idle(agent=agent), saver)

        # sway ends under the agent.
        self.sway.stop()
        self.wait_agent_end(agent, "sway ended")


@needs_agent
@unittest.skipUnless(shutil.which("kwin_wayland"), "kwin_wayland is not installed")
class AgentOnKWin(IdleAgentCase, KWinTestCase):
    """KWin offers both idle protocols and no input a test could give."""

    def test_starts_the_saver_after_the_delay_which_the_locker_ends(self):
        shield = self.kwin.start_shield()
        self.assertIsNone(self.stored_position())
        since = now_seconds()
        agent = self.start_agent(DELAY_MS)
        saver = self.wait_saver_on_idle(agent=agent, timeout=WAIT + DELAY_MS / 1000)
        self.assertGreaterEqual(started_seconds(saver) - since, DELAY_MS / 1000 - 0.05)
        if not wait_until(lambda: any("ActiveChanged" in r for r in self.kwin.match_rules(saver))
                          or started_seconds(saver) is None):
            self.fail(f"the saver started on idle never listened for the locker: {self.kwin.match_rules(saver)} {started_seconds(saver)} {self.stderr_of(agent)}")
        # KDE's locker comes up.
        shield.send("freedesktop true")
        if not wait_until(lambda: started_seconds(saver) is None):
            self.fail("the saver started on idle still runs under the locker")
        self.assertIsNotNone(self.stored_position(), "the position was not kept")
        self.assertIsNone(agent.poll(), self.stderr_of(agent))


if __name__ == "__main__":
    unittest.main()
