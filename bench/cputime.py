#!/usr/bin/env python3
"""Processor time of running processes, to the nanosecond.

/proc/PID/stat counts in clock ticks (10 ms here): over a 20 s sample of a
program that uses half a percent of a core, that is one part in ten. The
process's own CPU clock (all its threads, the ended ones too) is exact.

As a program: cputime.py SECONDS PID... waits SECONDS and prints, for each
PID, the processor seconds it used meanwhile, on one line.
"""
import os
import sys
import time


def cpu_seconds(pid):
    """The processor seconds `pid` has used so far, all its threads."""
    try:
        # The process CPU clock of `pid`: clock id (~pid << 3) | CPUCLOCK_SCHED.
        return time.clock_gettime(((~pid) << 3) | 2)
    except OSError:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main(argv):
    seconds, pids = float(argv[1]), [int(p) for p in argv[2:]]
    start = [cpu_seconds(p) for p in pids]
    time.sleep(seconds)
    print(" ".join(f"{cpu_seconds(p) - s:.6f}" for p, s in zip(pids, start)))


if __name__ == "__main__":
    main(sys.argv)
