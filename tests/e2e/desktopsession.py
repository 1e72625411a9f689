"""A desktop session of a test's own: a session bus (dbus-daemon) and a
compositor or window manager started on it, with their own runtime, home and
config folders, and a stand-in for the desktop's shield and screen locker on
that bus. The harnesses of GNOME's compositor (tests/gnome/mutterharness.py)
and KDE's (tests/wayland/kwinharness.py) build on it: each names its
compositor's command and how to tell that it is ready.

Every wait is bounded and ends on a condition; stop() ends the stand-ins, the
compositor and the bus, then whatever they started (found by the session's
runtime folder in their environment), and removes the session's folder.
"""
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

from harness import WAIT, end_process, wait_until, written


class SessionError(RuntimeError):
    pass


class Lines:
    """Reads the lines a child writes to a pipe, each read bounded."""

    def __init__(self, stream):
        self.stream, self.buffer = stream, b""

    def next(self, timeout=WAIT):
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.stream], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.stream.fileno(), 4096)
            if not chunk:
                return None
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode(errors="replace")


def processes_with_runtime(runtime):
    """Live processes (not zombies) whose environment names that runtime folder."""
    marker = f"XDG_RUNTIME_DIR={runtime}".encode() + b"\0"
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                    continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                if marker in f.read():
                    found.append(int(pid))
        except OSError:
            continue
    return found


def end_processes_with_runtime(runtime):
    """Kills what a session started and left behind (Xwayland, services the
    bus started, ...): the processes carrying its runtime folder."""
    for pid in processes_with_runtime(runtime):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    wait_until(lambda: not processes_with_runtime(runtime), timeout=5)


class Shield:
    """The stand-in for GNOME's shield and KDE's locker (gnome_shieldstandin)
    on a session's bus: it owns org.gnome.ScreenSaver and
    org.freedesktop.ScreenSaver, emits ActiveChanged on request and records
    the Inhibit and UnInhibit calls it answers."""

    def __init__(self, session, tool):
        self.out = tempfile.TemporaryFile(dir=session.folder)
        self.err = tempfile.TemporaryFile(dir=session.folder)
        self.proc = subprocess.Popen([tool], env=session.client_env(), stdin=subprocess.PIPE, stdout=self.out,
                                     stderr=self.err, start_new_session=True)
        if not wait_until(lambda: "ready" in self.output() or self.proc.poll() is not None) \
                or self.proc.poll() is not None:
            raise SessionError(f"the shield stand-in did not start: {self.errors()}")

    def output(self):
        return written(self.out)

    def errors(self):
        return written(self.err)

    def send(self, line):
        """Emits ActiveChanged: line is "gnome true", "freedesktop true", ...;
        returns once the stand-in has sent it."""
        count = self.output().count(f"sent {line}\n")
        self.proc.stdin.write(line.encode() + b"\n")
        self.proc.stdin.flush()
        if not wait_until(lambda: self.output().count(f"sent {line}\n") > count or self.proc.poll() is not None) \
                or self.proc.poll() is not None:
            raise SessionError(f"the shield stand-in did not send {line!r}: {self.errors()}")

    def inhibitions(self):
        """The Inhibit and UnInhibit calls seen: (name, cookie, sender)."""
        return [tuple(int(w) if w.isdigit() else w for w in line.split())
                for line in self.output().splitlines() if line.startswith(("Inhibit ", "UnInhibit "))]

    def stop(self):
        if self.proc.stdin:
            self.proc.stdin.close()
        end_process(self.proc)
        self.out.close()
        self.err.close()


class DesktopSession:
    """A session bus and a compositor of the test's own; a subclass names the
    compositor: compositor_command(env) gives its command and the environment
    it runs with, ready() tells when it serves its clients."""

    wayland_display = None   # the absolute path of the compositor's socket, where it has one
    x_display = None         # the X display it manages, where it is an X11 window manager

    def __init__(self, tool_dir=None):
        self.tool_dir = tool_dir or os.environ.get("TAVREL_TEST_BIN", "")
        self.folder = None
        self.bus = self.proc = None
        self._shields = []

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise

    def _start(self):
        self.folder = tempfile.mkdtemp(prefix=f"tavrel-{self.name}-")
        self.runtime = os.path.join(self.folder, "run")
        os.mkdir(self.runtime, 0o700)
        self.log = open(os.path.join(self.folder, "session.log"), "wb")
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.folder,
            "XDG_CONFIG_HOME": os.path.join(self.folder, "config"),
            "XDG_RUNTIME_DIR": self.runtime,
            "LANG": "C.UTF-8",
        }
        # The bus: its address is the first line it prints.
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self.log,
                                    start_new_session=True)
        address = Lines(self.bus.stdout).next()
        if not address or self.bus.poll() is not None:
            raise SessionError(f"dbus-daemon did not start: {self.session_log()}")
        self.bus_address = address
        env["DBUS_SESSION_BUS_ADDRESS"] = address

        cmd, env = self.compositor_command(env)
        self.proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        if not wait_until(lambda: self.proc.poll() is not None or self.ready(), timeout=2 * WAIT) \
                or self.proc.poll() is not None:
            raise SessionError(f"{self.name} did not start: {self.session_log()}")

    def stop(self):
        for shield in self._shields:
            shield.stop()
        self._shields = []
        for proc in (self.proc, self.bus):
            if proc:
                end_process(proc)
        if self.bus and self.bus.stdout:
            self.bus.stdout.close()
        self.proc = self.bus = None
        if self.folder:
            end_processes_with_runtime(self.runtime)
            self.log.close()
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    def session_log(self):
        try:
            with open(os.path.join(self.folder, "session.log"), errors="replace") as f:
                return f.read()[-3000:]
        except OSError:
            return ""

    def client_env(self, base=None):
        """The environment of a client of this session: base (default: PATH
        and LANG only) with the session bus, and WAYLAND_DISPLAY (an absolute
        path) or DISPLAY; a runtime folder of the session's own unless base
        brings one."""
        env = dict(base) if base else {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}
        env.setdefault("XDG_RUNTIME_DIR", self.runtime)
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        if self.wayland_display:
            env["WAYLAND_DISPLAY"] = self.wayland_display
        if self.x_display:
            env["DISPLAY"] = self.x_display
        return env

    def gdbus(self, command, *args):
        """gdbus on the session's bus (call, emit ...); its output, or None when it failed."""
        r = subprocess.run(["gdbus", command, "--session", *args], env=self.client_env(),
                           capture_output=True, timeout=WAIT)
        return r.stdout.decode(errors="replace").strip() if r.returncode == 0 else None

    def gdbus_call(self, *args):
        return self.gdbus("call", *args)

    def match_rules(self, pid):
        """The signal match rules that the bus connections of process pid
        have added (the bus's own record of them)."""
        listing = self.gdbus_call("--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                                  "--method", "org.freedesktop.DBus.Debug.Stats.GetAllMatchRules") or ""
        rules = []
        # ({':1.4': ['type='signal',...', ...], ...},)
        for name, body in re.findall(r"'(:[0-9.]+)': \[(.*?)\]", listing):
            owner = self.gdbus_call("--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                                    "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", name)
            # "(uint32 1234,)"
            if owner and re.search(r"\b(\d+),\)", owner).group(1) == str(pid):
                rules += re.findall(r'"([^"]*)"', body)
        return rules

    def end_bus(self):
        """The session bus goes away (as at the end of a session), the compositor left running."""
        end_process(self.bus)

    def start_shield(self):
        """Starts the stand-in for GNOME's shield and KDE's locker on this
        session's bus; ended with the session."""
        tool = os.path.join(self.tool_dir, "gnome_shieldstandin")
        if not os.path.isfile(tool):
            raise SessionError(f"no {tool}: TAVREL_TEST_BIN must name the folder of gnome_shieldstandin")
        shield = Shield(self, tool)
        self._shields.append(shield)
        return shield
