"""The full-screen saver keeps the desktop awake through the session bus: a bus
of the test's own (dbus-daemon --session) with a recorder that owns
org.freedesktop.ScreenSaver, as a desktop's screen saver does. The saver asks
for an inhibition when its window shows and hands it back when the window
closes, whichever way it closes."""
import os
import re
import shutil
import signal
import unittest

from harness import BITBTN1, E2ETestCase, wait_until


def start_recorder(case):
    """Starts a session bus of the test case's own (its address goes into
    case.env) and the recorder that owns org.freedesktop.ScreenSaver there;
    returns the recorder's process."""
    bus = case.start("--session", "--nofork", "--print-address=1", program="dbus-daemon")
    address = wait_until(lambda: case.stdout_of(bus).strip() or bus.poll() is not None)
    if not isinstance(address, str) or bus.poll() is not None:
        case.fail(f"dbus-daemon did not start: {case.stderr_of(bus)}")
    case.env["DBUS_SESSION_BUS_ADDRESS"] = address.splitlines()[0]
    recorder = case.start(program=os.path.join(case.test_bin, "desktop_inhibitrecorder"))
    if not wait_until(lambda: "ready" in case.stdout_of(recorder) or recorder.poll() is not None) \
            or recorder.poll() is not None:
        case.fail(f"the recorder did not start: {case.stderr_of(recorder)}")
    return recorder


def recorded_calls(case, recorder):
    """The calls the recorder has seen: (name, cookie, sender, rest)."""
    found = []
    for line in case.stdout_of(recorder).splitlines():
        m = re.match(r"(Inhibit|UnInhibit) (\d+) (\S+) ?(.*)", line)
        if m:
            found.append((m.group(1), int(m.group(2)), m.group(3), m.group(4)))
    return found


@unittest.skipUnless(shutil.which("dbus-daemon"), "dbus-daemon is not installed")
class SessionBusInhibit(E2ETestCase):

    def setUp(self):
        super().setUp()
        self.recorder = start_recorder(self)

    def calls(self):
        return recorded_calls(self, self.recorder)

    def test_inhibited_while_shown_and_handed_back_however_the_window_closes(self):
        def close_button(proc):
            self.click(BITBTN1[0] + BITBTN1[2] // 2, BITBTN1[1] + BITBTN1[3] // 2)

        def terminate(proc):
            proc.send_signal(signal.SIGTERM)

        for how, close in (("close button", close_button), ("SIGTERM", terminate)):
            with self.subTest(how):
                before = len(self.calls())
                proc, _ = self.start_saver("/s")
                if not wait_until(lambda: len(self.calls()) > before):
                    self.fail(f"no Inhibit call while the saver is shown: {self.stderr_of(proc)}")
                new = self.calls()[before:]
                self.assertEqual(len(new), 1, new)
                name, cookie, sender, rest = new[0]
                self.assertEqual(name, "Inhibit")
                self.assertTrue(rest.startswith("Tavrel|") and len(rest) > len("Tavrel|"), rest)

                close(proc)
                self.assertEqual(self.wait_exit(proc), 0, self.stderr_of(proc))
                # Handed back before the program ended: the call is already there.
                self.assertEqual(self.calls()[before:], [new[0], ("UnInhibit", cookie, sender, "")])


if __name__ == "__main__":
    unittest.main()
