"""The idle agent's cost while it waits, on GNOME's compositor (a headless
mutter of the bench's own on its own session bus, the tests' session,
tests/gnome): the agent armed with a delay far longer than the sample, then

  agent_rss_mb            its resident memory (VmRSS) at the end of the sample
  agent_wakeups_per_min   its context switches (voluntary and involuntary, all
                          threads) per minute over the sample: each is a wake-up

Prints `name: value unit` lines as bench/run.sh does.

Usage: agent.py AGENT SECONDS
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "tests", "e2e"), os.path.join(HERE, "..", "tests", "gnome")]

from harness import end_process, wait_until  # noqa: E402
from mutterharness import MutterSession  # noqa: E402


def status(pid):
    """VmRSS in kB and the context switches of every thread of pid."""
    rss, switches = 0, 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                    switches += int(line.split()[1])
    return rss, switches


def main():
    agent_path, seconds = sys.argv[1], float(sys.argv[2])
    with MutterSession() as mutter, tempfile.TemporaryDirectory(prefix="tavrel-agent-bench-") as home:
        runtime = os.path.join(home, "runtime")
        os.mkdir(runtime, 0o700)
        env = mutter.client_env({"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
                                 "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_RUNTIME_DIR": runtime,
                                 # Nothing fires during the sample.
                                 "TAVREL_IDLE_DELAY_MS": str(int(100 * seconds * 1000))})
        agent = subprocess.Popen([agent_path], env=env, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 start_new_session=True)
        try:
            # Settled: its start-up's wake-ups are over once a second passes without one.
            last = None

            def settled():
                nonlocal last
                now = status(agent.pid)[1]
                quiet, last = now == last, now
                return quiet or agent.poll() is not None
            wait_until(settled, timeout=30, step=1.0)
            if agent.poll() is not None:
                raise SystemExit(f"the agent ended ({agent.returncode}): {agent.stderr.read().decode()}")
            _, before = status(agent.pid)
            time.sleep(seconds)   # the sample itself
            rss, after = status(agent.pid)
        finally:
            end_process(agent)
    print(f"agent_rss_mb: {rss / 1024:.1f} MB")
    print(f"agent_wakeups_per_min: {(after - before) * 60 / seconds:.1f}")


if __name__ == "__main__":
    main()
