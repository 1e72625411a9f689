"""The preview: the saver drawn inside another program's window given by id."""
import signal
import unittest

from harness import SAVER_TITLE, E2ETestCase, wait_until


class Preview(E2ETestCase):

    def embed(self, host_id):
        """Starts /p host_id; returns the process and the saver's window,
        once it is a child of the host showing the still picture."""
        proc = self.start("/p", str(host_id))
        child = wait_until(lambda: proc.poll() is not None or self.children(host_id), step=0.1)
        if not child or proc.poll() is not None:
            self.fail(f"no preview inside {host_id} (exit {proc.poll()}): {self.stderr_of(proc)}")
        return proc, child[0]

    def test_runs_inside_the_host_and_ends_with_it(self):
        cases = (
            ("host killed", lambda host: host.send_signal(signal.SIGKILL)),
            ("host closed", lambda host: host.stdin.close()),
        )
        for name, end_host in cases:
            self.stop_all()
            with self.subTest(name):
                self.write_position("1234")
                host, host_id = self.start_host(320, 200)
                proc, child = self.embed(host_id)
                # The child may be seen before it takes the host's size.
                sized = wait_until(lambda: (lambda g: "Width: 320" in g and "Height: 200" in g)(
                    self.x("xwininfo", "-id", str(child))))
                self.assertTrue(sized, self.x("xwininfo", "-id", str(child)))
                # The still picture covers the host (the frame lies outside it on a 1024 x 768 screen).
                self.wait_picture((0, 0, 320, 200))
                # A second start while the preview runs is refused.
                self.assertEqual(self.wait_exit(self.start("/s")), 0)
                self.assertEqual(self.find_windows(SAVER_TITLE), [child])

                end_host(host)
                self.wait_exit(host)
                self.assertEqual(self.wait_exit(proc), 0)
                # The preview restored the kept position and wrote it back with the window keys.
                with open(self.position_store()) as f:
                    self.assertIn("NormPos=", f.read())
                self.assertEqual(self.stored_position(), 1234)

    def test_bad_preview_ids(self):
        # Not a number: the start-up fails with a box and exit code 1.
        for args in (("/p",), ("/p", "abc"), ("/p:1234",)):
            with self.subTest(args=args):
                proc = self.start(*args)
                box = self.wait_window("Application Error", proc=proc)
                self.x("xdotool", "windowfocus", "--sync", str(box))
                self.x("xdotool", "key", "Return")
                self.assertEqual(self.wait_exit(proc), 1)
                self.assertEqual(self.find_windows(SAVER_TITLE), [])
        # A number that names no window: a message on stderr, exit code 3, no window.
        proc = self.start("/p", "12345678")
        self.assertEqual(self.wait_exit(proc), 3)
        self.assertIn("12345678", self.stderr_of(proc))
        self.assertEqual(self.find_windows(SAVER_TITLE), [])

    def test_root_window_as_host(self):
        # The root window is a window like any other: the preview runs in it at
        # the top-left corner until it is told to end.
        root = self.root_id()
        proc = self.start("/p", str(root))
        self.wait_picture((0, 0, 185, 105))
        self.assertIsNone(proc.poll())
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertIsNotNone(self.stored_position())


if __name__ == "__main__":
    unittest.main()
