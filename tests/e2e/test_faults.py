"""Faults around the running program: it is killed, its host window or its X
server goes away, two settings dialogs save at once."""
import os
import signal
import subprocess
import unittest

from badinput_support import BACKGROUND, ini_sections
from harness import SAVER_TITLE, E2ETestCase, wait_until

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

    def test_x_server_going_away_ends_the_program(self):
        for args in (("/s",), ("/c",), ("-root",)):
            self.stop_all()
            self.display.stop()
            with self.subTest(args=args):
                self.display = type(self.display)(*self.screen)
                self.addCleanup(self.display.stop)
                self.env["DISPLAY"] = self.display.name
                proc = self.start(*args)
                if args == ("/c",):
                    self.wait_window("Setup", proc=proc)
                else:
                    self.wait_window(SAVER_TITLE, proc=proc)
                os.killpg(self.display.proc.pid, signal.SIGKILL)
                self.display.proc.wait()
                self.display.proc = None
                # Gone, not spinning or hanging on a dead connection.
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.fail(f"{args} still runs 10 s after its X server went away")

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


if __name__ == "__main__":
    unittest.main()
