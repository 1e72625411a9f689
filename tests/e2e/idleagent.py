"""The idle agent (tavrel-idle) in the end-to-end tests: its program, the
autostart entry the install label writes, and the processes it starts, found
by the test's HOME in their environment (the agent and the savers it starts
are detached from whatever started them).

    class Example(IdleAgentCase, MutterTestCase):   # a session harness's test case after it
        def test_it(self):
            agent = self.start_agent(delay_ms=2000)  # a copy of the program and the agent
            pid = self.wait_saver_on_idle()          # Tavrel.scr /s --on-idle, started by the agent

Every wait is bounded; everything the test's programs started is ended by id
when the test ends.
"""
import os
import shutil
import time
import unittest

from harness import WAIT, wait_until

AGENT = "tavrel-idle"
ENTRY = os.path.join("autostart", "tavrel-screensaver.desktop")   # under XDG_CONFIG_HOME
NO_AUTO_SCROLL = "[settings]\nspeed=0\npixels=1\ntopic jump=0\nresume=0\nfixed size=0\nLatin=0\nEnglish=0\n"
INSTALL_LABEL = (35 + 20, 232 + 6)     # inside "Click to install as current screensaver", client coordinates
TICK = os.sysconf("SC_CLK_TCK")


def built_agent():
    return os.path.join(os.environ.get("TAVREL_BIN", ""), AGENT)


# A test of the agent is skipped where the build has none.
needs_agent = unittest.skipUnless(os.path.isfile(built_agent()), f"{AGENT} is not built")


def proc_strings(pid, name):
    try:
        with open(f"/proc/{pid}/{name}", "rb") as f:
            return [s.decode(errors="replace") for s in f.read().split(b"\0") if s]
    except OSError:
        return []


def holds_flock(pid):
    """Whether the process holds a whole-file lock (flock) of its own: the
    agent does once it holds its session's lock."""
    with open("/proc/locks") as f:
        return any(len(fields) > 4 and fields[1] == "FLOCK" and fields[4] == str(pid)
                   for fields in (line.split() for line in f))


def started_seconds(pid):
    """When the process started, in seconds since boot (CLOCK_BOOTTIME), to a
    clock tick; None once it has ended (a zombie too: nothing need reap the
    agent's detached children here)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return None if fields[0] == "Z" else int(fields[19]) / TICK
    except (OSError, IndexError, ValueError):
        return None


def now_seconds():
    return time.clock_gettime(time.CLOCK_BOOTTIME)


def exec_argv(entry):
    """The command line of a desktop entry's Exec key, as a desktop reads it:
    the value's escapes (\\s, \\\\ ...), then arguments split at blanks, double
    quotes holding blanks, and \\", \\`, \\$, \\\\ inside them."""
    value = None
    with open(entry, encoding="utf-8") as f:
        for line in f:
            if line.startswith("Exec="):
                value = line[len("Exec="):].rstrip("\n")
                break
    if value is None:
        raise ValueError(f"no Exec line in {entry}")
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    text, i = "", 0
    while i < len(value):
        if value[i] == "\\" and i + 1 < len(value) and value[i + 1] in escapes:
            text += escapes[value[i + 1]]
            i += 2
        else:
            text += value[i]
            i += 1
    argv, word, quoted, i = [], None, False, 0
    while i < len(text):
        c = text[i]
        if quoted:
            if c == "\\" and i + 1 < len(text) and text[i + 1] in '"`$\\':
                word += text[i + 1]
                i += 1
            elif c == '"':
                quoted = False
            else:
                word += c
        elif c == '"':
            quoted, word = True, word or ""
        elif c == " ":
            if word is not None:
                argv.append(word)
            word = None
        else:
            word = (word or "") + c
        i += 1
    if quoted:
        raise ValueError(f"an unclosed quote in {value!r}")
    if word is not None:
        argv.append(word)
    return [a.replace("%%", "%") for a in argv]


class IdleAgentCase:
    """Put before a session harness's test case (E2ETestCase and its kinds)."""

    def setUp(self):
        super().setUp()
        self.addCleanup(self.end_started_here)

    # --- the processes ----------------------------------------------------------------

    def started_here(self, program=None, args=None):
        """Pids of the live processes carrying this test's HOME, of `program`
        (argv[0]'s basename) and with the arguments `args` after it, each
        where given."""
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            if f"HOME={self.home}" not in proc_strings(pid, "environ"):
                continue
            try:
                with open(f"/proc/{pid}/stat") as f:
                    if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                        continue
            except OSError:
                continue
            argv = proc_strings(pid, "cmdline")
            if program is not None and (not argv or os.path.basename(argv[0]) != program):
                continue
            if args is not None and argv[1:] != list(args):
                continue
            found.append(int(pid))
        return found

    def end_started_here(self):
        for pid in self.started_here():
            try:
                os.kill(pid, 9)
            except ProcessLookupError:
                pass
        wait_until(lambda: not self.started_here(), timeout=5)

    def agents(self):
        return self.started_here(AGENT)

    def savers_on_idle(self):
        return self.started_here("Tavrel.scr", ("/s", "--on-idle"))

    def wait_saver_on_idle(self, timeout=WAIT, agent=None):
        """The pid of the saver the agent started; fails the test if none
        comes in time or the agent ends first."""
        found = wait_until(lambda: self.savers_on_idle() or (agent is not None and agent.poll() is not None),
                           timeout=timeout, step=0.02)
        if found is True or not found:
            detail = self.stderr_of(agent) if agent is not None and hasattr(agent, "err") else ""
            self.fail(f"no saver started on idle within {timeout} s (agent: "
                      f"{agent.poll() if agent is not None else self.agents()}): {detail}")
        self.assertEqual(len(found), 1, f"more than one saver: {found}")
        return found[0]

    def assert_no_saver_for(self, seconds, why):
        """A bounded wait for what must not come: no saver started on idle
        within `seconds`."""
        self.assertIsNone(wait_until(self.savers_on_idle, timeout=seconds), why)

    def end_saver(self, pid):
        """Ends a saver as a person closing it would (SIGTERM closes it as
        its CLOSE button does) and waits until it is gone."""
        os.kill(pid, 15)
        if not wait_until(lambda: started_seconds(pid) is None):
            self.fail(f"the saver {pid} did not end")

    # --- the program ------------------------------------------------------------------

    def private_agent(self, settings=NO_AUTO_SCROLL):
        """A copy of the program, its pictures and the agent in a folder of
        this test's (the agent starts the Tavrel.scr beside it), with that
        settings file; returns the agent's path."""
        folder = self.private_program(settings)
        shutil.copy2(built_agent(), folder)
        return os.path.join(folder, AGENT)

    def start_agent(self, delay_ms=None, program=None, args=()):
        """Starts the agent (the private copy, made first when there is none)
        with TAVREL_IDLE_DELAY_MS=delay_ms when given."""
        if program is None:
            program = os.path.join(self.program_dir, AGENT)
            if not os.path.isfile(program):
                program = self.private_agent()
        saved = dict(self.env)
        if delay_ms is not None:
            self.env["TAVREL_IDLE_DELAY_MS"] = str(delay_ms)
        try:
            return self.start(*args, program=program)
        finally:
            self.env = saved

    def entry_path(self):
        return os.path.join(self.config, ENTRY)

    def start_from_entry(self, delay_ms=None):
        """Starts what the autostart entry's Exec line names, as a desktop
        does at login."""
        argv = exec_argv(self.entry_path())
        return self.start_agent(delay_ms, program=argv[0], args=argv[1:])

    def wait_agent_end(self, proc, why, savers_too=True):
        """The agent's exit: it must end quietly (code 0, no word of its own
        on stderr, where the savers it started write too), and nothing it
        started may be left running (savers_too: the savers, on the same
        display)."""
        self.assertEqual(self.wait_exit(proc), 0, f"{why}: {self.stderr_of(proc)}")
        self.assertNotIn(f"{AGENT}:", self.stderr_of(proc), why)
        if not wait_until(lambda: not self.agents() and not (savers_too and self.savers_on_idle())):
            self.fail(f"{why}: still running: {self.agents()} {self.savers_on_idle()}")
