"""Faults around the running program: it is killed, its host window or its X
server goes away, two settings dialogs save at once."""
import os
import signal
import socket
import struct
import subprocess
import unittest

from badinput_support import BACKGROUND, ini_sections
from harness import SAVER_TITLE, WAIT, E2ETestCase, wait_until

RESUME = "[settings]\nspeed=50\npixels=1\nresume=1\n"
KEYS = [b"speed", b"pixels", b"topic jump", b"resume", b"fixed size", b"latin", b"english"]


class Faults(E2ETestCase):

    def test_killed_program_leaves_no_lock_and_no_damaged_store(self):
        # Killed in each mode that takes the single-instance lock, while it
        # scrolls or waits: the next saver starts, and the position store the
        # killed one found is still whole.
        for args in (("/s",), ("/c",)):
            self.stop_all()
            with self.subTest(args=args):
                self.write_position("500")
                proc = self.start(*args)
                self.wait_window(SAVER_TITLE if args == ("/s",) else "Setup", proc=proc)
                proc.send_signal(signal.SIGKILL)
                self.assertEqual(self.wait_exit(proc), -signal.SIGKILL)
                self.assertEqual(self.stored_position(), 500)
                self.assertEqual([n for n in os.listdir(self.config) if n.startswith(".")], [])
                again, _ = self.start_saver()
                self.click(*BACKGROUND)
                self.assertEqual(self.wait_exit(again), 0)

    def test_host_destroyed_while_the_preview_scrolls(self):
        # The daemon's window (-window-id) scrolls at once; the preview (/p)
        # shows its still picture. Either ends with its host and keeps the position.
        for args in (("-window-id",), ("/p",)):
            self.stop_all()
            with self.subTest(args=args):
                self.write_position("300")
                host, host_id = self.start_host(320, 200)
                proc = self.start(*args, str(host_id))
                if not wait_until(lambda: proc.poll() is not None or self.children(host_id), step=0.1):
                    self.fail("nothing drawn inside the host")
                self.assertIsNone(proc.poll(), self.stderr_of(proc))
                host.send_signal(signal.SIGKILL)
                self.assertEqual(self.wait_exit(proc), 0)
                # Written at the end: the window keys are there beside the position.
                with open(self.position_store()) as f:
                    self.assertIn("NormPos=", f.read())
                self.assertIsNotNone(self.stored_position())

    def test_host_gone_while_the_saver_starts_in_it(self):
        # The host ends the moment the saver's window appears in it: while the
        # saver still starts (the daemon's window loads its picture first), so
        # before it watches the host. The saver must end all the same, not wait
        # for ever in a loop that nothing will end.
        for args in (("-window-id",), ("/p",)):
            self.stop_all()
            with self.subTest(args=args):
                host, host_id = self.start_host(320, 200, "--end-on-child")
                proc = self.start(*args, str(host_id))
                self.assertEqual(self.wait_exit(host), 0)
                self.assertEqual(self.wait_exit(proc), 0, self.stderr_of(proc))

    def test_x_server_going_away_ends_the_program(self):
        # The saver writes its position on the way out.
        for args in (("/s",), ("/c",), ("-root",)):
            self.stop_all()
            self.display.stop()
            with self.subTest(args=args):
                self.display = type(self.display)(*self.screen)
                self.addCleanup(self.display.stop)
                self.env["DISPLAY"] = self.display.name
                self.private_program(RESUME)
                self.write_position("300")
                proc = self.start(*args)
                if args == ("/c",):
                    self.wait_window("Setup", proc=proc)
                else:
                    self.wait_window(SAVER_TITLE, proc=proc)
                    self.wait_picture()
                os.killpg(self.display.proc.pid, signal.SIGKILL)
                self.display.proc.wait()
                self.display.proc = None
                # Gone, not spinning or hanging on a dead connection.
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.fail(f"{args} still runs 10 s after its X server went away")
                if args != ("/c",):
                    self.assert_written_at_the_end(minimum=300)

    def assert_written_at_the_end(self, minimum):
        """The store holds what the program wrote when it ended (the window
        keys beside the position), at least the position it started from."""
        with open(self.position_store()) as f:
            self.assertIn("NormPos=", f.read())
        self.assertGreaterEqual(self.stored_position(), minimum)

    def test_own_window_destroyed_by_another_client_ends_the_program(self):
        # The full-screen saver's window closed by another client, or the child
        # window of a preview or a daemon's window destroyed by the host: the
        # close action runs, the program ends, and the next start is not refused.
        for args in (("/s",), ("-window-id",), ("/p",)):
            self.stop_all()
            with self.subTest(args=args):
                self.private_program(RESUME)
                self.write_position("300")
                if args == ("/s",):
                    proc, win = self.start_saver()
                else:
                    host, host_id = self.start_host(320, 200)
                    proc = self.start(*args, str(host_id))
                    win = wait_until(lambda: proc.poll() is None and self.children(host_id), step=0.1)
                    self.assertTrue(win, f"nothing drawn inside the host: {self.stderr_of(proc)}")
                    win = win[0]
                self.x("xdotool", "windowclose", str(win))
                self.assertEqual(self.wait_exit(proc), 0)
                self.assert_written_at_the_end(minimum=300)
                again, _ = self.start_saver()
                self.click(*BACKGROUND)
                self.assertEqual(self.wait_exit(again), 0)

    def test_client_killed_by_the_server_keeps_the_position(self):
        # xdotool windowkill makes the server drop the program's connection.
        self.private_program(RESUME)
        self.write_position("300")
        proc, win = self.start_saver()
        before = self.viewport()
        self.key("Right", "Right")
        self.wait_picture_moved(before)
        self.x("xdotool", "windowkill", str(win))
        self.wait_exit(proc)
        self.assert_written_at_the_end(minimum=302)

    def test_two_dialogs_saving_at_once_leave_a_whole_file(self):
        # The single-instance lock keeps this from happening in use; with a
        # runtime folder each, two dialogs of one program folder save together.
        program = self.private_program()
        runtimes = []
        for i in range(2):
            path = os.path.join(self.tmp, f"runtime{i}")
            os.makedirs(path, mode=0o700)
            runtimes.append(path)
        for round_ in range(8):
            self.stop_all()
            with self.subTest(round=round_):
                if round_ % 2:
                    os.remove(os.path.join(program, self.settings_name(program)))
                procs, wins = [], []
                for runtime in runtimes:
                    self.env["XDG_RUNTIME_DIR"] = runtime
                    proc = self.start("/c")
                    procs.append(proc)
                    wins.append(wait_until(lambda: [w for w in self.find_windows("Setup") if w not in wins],
                                           step=0.1)[0])
                # Each dialog's focus starts on Cancel; Tab moves it to the delay
                # field, where Return is OK. Both keys go out in one command.
                for win in wins:
                    self.x("xdotool", "windowfocus", "--sync", str(win), "key", "Tab")
                self.x("xdotool", "windowfocus", "--sync", str(wins[0]), "key", "Return",
                       "windowfocus", "--sync", str(wins[1]), "key", "Return")
                for proc in procs:
                    self.assertEqual(self.wait_exit(proc), 0)
                with open(os.path.join(program, self.settings_name(program)), "rb") as f:
                    sections = ini_sections(f.read())
                self.assertEqual(list(sections), [b"settings"])
                self.assertEqual(sorted(k for k, _ in sections[b"settings"]), sorted(KEYS))
                self.assertEqual([n for n in os.listdir(program) if n.startswith(".")], [])

    @staticmethod
    def settings_name(program):
        names = [n for n in os.listdir(program) if n.lower() == "tavrelsvr.ini"]
        return names[0] if names else "tavrelsvr.INI"


class FullServer(E2ETestCase):
    """An X server that refuses new clients."""

    xvfb_extra = ("-maxclients", "64")

    def fill_server(self):
        """Opens connections until the server refuses one; returns them."""
        path = f"/tmp/.X11-unix/X{self.display.number}"
        held = []
        for _ in range(200):
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                s.connect(path)
                # Connection set-up: little-endian, protocol 11.0, no authorisation.
                s.sendall(struct.pack("<BxHHHHxx", ord("l"), 11, 0, 0, 0))
                s.settimeout(WAIT)
                status = s.recv(1)
            except OSError:
                s.close()
                break
            if status != b"\x01":
                s.close()
                break
            held.append(s)
        else:
            self.fail("the server never refused a client")
        self.addCleanup(lambda: [c.close() for c in held])
        return held

    def test_hosted_saver_outlives_refused_connections(self):
        self.write_position("300")
        proc = self.start("-root")
        self.wait_window(SAVER_TITLE, proc=proc)
        held = self.fill_server()
        # Several seconds at the client limit: a watch that took a refused
        # connection for a vanished host would have ended the program.
        self.assertIsNone(wait_until(lambda: proc.poll() is not None, timeout=4), self.stderr_of(proc))
        for c in held:
            c.close()
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.wait_exit(proc), 0)
        with open(self.position_store()) as f:
            self.assertIn("NormPos=", f.read())


if __name__ == "__main__":
    unittest.main()
