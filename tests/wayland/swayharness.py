"""A Wayland session for the end-to-end tests: a headless sway of the test's
own, with two outputs and Xwayland, and the means to look at it and drive it.

In a test (PYTHONPATH holds tests/e2e, as ctest sets it):

    from swayharness import SwayTestCase

    class Example(SwayTestCase):
        def test_it(self):
            proc = self.start("/s")               # native Wayland: WAYLAND_DISPLAY and DISPLAY both set
            win = self.wait_window("The Tavrel", proc=proc)
            win["output"], win["rect"], win["shell"]    # "HEADLESS-1", (x, y, w, h) in the layout, "xdg_shell"
            shot = self.screenshot("HEADLESS-1")  # harness.Image: shot.pixel(x, y) in output pixels
            self.key("Right", "Escape")           # key names as xkb spells them
            self.click(20, 20, output="HEADLESS-2")   # output pixels (or layout pixels without output)
            marker = self.sway.watch_idle(3)      # a file that appears after 3 s without input
            self.env["QT_QPA_PLATFORM"] = "xcb"   # a program started after this is an X11 client of Xwayland

Outside unittest:

    with SwaySession() as sway:
        env = dict(os.environ, **sway.client_env())

The session: sway runs as an unprivileged user (it refuses root) with its own
runtime folder; its config places HEADLESS-1 (1920 x 1080) at 0,0 and HEADLESS-2
(1280 x 1024) right of it, and lets root X clients into Xwayland. Keys go
through one `wtype -s` kept for the whole session (without it every wtype call
would be the seat's first keyboard and lose its first keys) plus one wtype
call per key() or type_text(); pointer moves and clicks through one virtual
pointer (wayland_vpointer, a small client of the wlr virtual-pointer protocol)
made once per session. Every wait is bounded and ends on a condition; every
process the session starts is ended when it stops, including Xwayland and
anything else sway started.
"""
import json
import os
import shutil
import subprocess
import tempfile

from desktopsession import Lines as _Lines, end_processes_with_runtime
from harness import WAIT, E2ETestCase, Image, end_process, wait_until, wait_window_of, written

HEADLESS1, HEADLESS2 = "HEADLESS-1", "HEADLESS-2"
# Name, mode and place of each output in the layout.
OUTPUTS = ((HEADLESS1, (1920, 1080), (0, 0)), (HEADLESS2, (1280, 1024), (1920, 0)))
NOBODY = 65534


class SessionError(RuntimeError):
    pass


class SwaySession:
    """A headless sway with two outputs and Xwayland; see the module's text."""

    def __init__(self, tool_dir=None, outputs=OUTPUTS, extra_config="", sway_args=()):
        self.tool_dir = tool_dir or os.environ.get("TAVREL_TEST_BIN", "")
        self.outputs_config = outputs
        self.extra_config = extra_config
        self.sway_args = tuple(sway_args)   # e.g. ("-D", "noscanout") for the benchmarks
        self.folder = None
        self.proc = None
        self._helpers = []
        self.pointer = None

    # --- start and stop ----------------------------------------------------------------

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
        as_root = os.geteuid() == 0
        # Its own folder, which sway's user can reach: the config, sway's
        # runtime folder (its sockets) and a folder sway's commands write to.
        self.folder = tempfile.mkdtemp(prefix="tavrel-sway-")
        os.chmod(self.folder, 0o755)
        self.runtime = os.path.join(self.folder, "run")
        self.shared = os.path.join(self.folder, "shared")
        self.client_runtime = os.path.join(self.folder, "client")
        for path, mode in ((self.runtime, 0o700), (self.shared, 0o755), (self.client_runtime, 0o700)):
            os.mkdir(path)
            os.chmod(path, mode)
        if as_root:
            os.chown(self.runtime, NOBODY, NOBODY)
            os.chown(self.shared, NOBODY, NOBODY)
        # Xwayland's sockets; normally made at boot.
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        if as_root:
            os.chmod("/tmp/.X11-unix", 0o1777)

        display_file = os.path.join(self.shared, "display")
        lines = []
        for name, (w, h), (x, y) in self.outputs_config:
            lines.append(f"output {name} mode {w}x{h} position {x} {y}")
        lines.append("xwayland enable")
        # Root's X clients are let in; the display's name is written once they are.
        lines.append(f"exec sh -c 'xhost +si:localuser:root >/dev/null && echo \"$DISPLAY\" > {display_file}'")
        lines.append(self.extra_config)
        config = os.path.join(self.folder, "config")
        with open(config, "w") as f:
            f.write("\n".join(lines) + "\n")
        os.chmod(config, 0o644)

        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.runtime,
            "XDG_RUNTIME_DIR": self.runtime,
            "WLR_BACKENDS": "headless",
            "WLR_LIBINPUT_NO_DEVICES": "1",
            "WLR_RENDERER": "pixman",
            "WLR_HEADLESS_OUTPUTS": str(len(self.outputs_config)),
            "LANG": "C.UTF-8",
        }
        cmd = ["sway", "-c", config, *self.sway_args]
        if as_root:
            cmd = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *cmd]
        self.log = open(os.path.join(self.folder, "sway.log"), "wb")
        self.proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)

        def socket_path(prefix, suffix=""):
            names = [n for n in os.listdir(self.runtime) if n.startswith(prefix) and n.endswith(suffix)
                     and not n.endswith(".lock")]
            return os.path.join(self.runtime, names[0]) if names else None

        if not wait_until(lambda: self.proc.poll() is not None or
                          (socket_path("wayland-") and socket_path("sway-ipc.", ".sock"))) \
                or self.proc.poll() is not None:
            raise SessionError(f"sway did not start: {self.sway_log()}")
        self.wayland_display = socket_path("wayland-")
        self.swaysock = socket_path("sway-ipc.", ".sock")

        want = {name: (w, h, x, y) for name, (w, h), (x, y) in self.outputs_config}
        if not wait_until(lambda: self._outputs_as(want), step=0.1):
            raise SessionError(f"the outputs never took their modes: {self.swaymsg('-t', 'get_outputs')}")
        def display_name():
            try:
                with open(display_file) as f:
                    return f.read().strip()
            except OSError:
                return None
        if not wait_until(lambda: display_name() or self.proc.poll() is not None) or self.proc.poll() is not None:
            raise SessionError(f"Xwayland did not let root in: {self.sway_log()}")
        self.x_display = display_name()

        # The session's keyboard, kept for its whole length.
        self._keyboard = self._helper(["wtype", "-s", "3600000"])
        if not wait_until(lambda: self._keyboard.poll() is not None or any(
                i["type"] == "keyboard" for i in json.loads(self.swaymsg("-t", "get_inputs") or "[]"))) \
                or self._keyboard.poll() is not None:
            raise SessionError("the session keyboard (wtype -s) did not appear")

        # The session's pointer, in layout coordinates.
        self.layout = (max(x + w for _, (w, h), (x, y) in self.outputs_config),
                       max(y + h for _, (w, h), (x, y) in self.outputs_config))
        tool = os.path.join(self.tool_dir, "wayland_vpointer")
        if not os.path.isfile(tool):
            raise SessionError(f"no {tool}: TAVREL_TEST_BIN must name the folder of wayland_vpointer")
        self.pointer = self._helper([tool, str(self.layout[0]), str(self.layout[1])],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self._pointer_lines = _Lines(self.pointer.stdout)
        if self._pointer_lines.next() != "ready":
            raise SessionError(f"the virtual pointer did not start: {self._helper_err(self.pointer)}")

    def stop(self):
        """Ends every process of the session, sway last, then whatever sway
        started that outlived it (found by sway's runtime folder in their
        environment), and removes the session's folder."""
        if self.pointer and self.pointer.stdin:
            try:
                self.pointer.stdin.close()
            except OSError:
                pass
        for proc in reversed(self._helpers):
            end_process(proc)
            for stream in (proc.stdin, proc.stdout, proc.err_file):
                if stream:
                    stream.close()
        self._helpers = []
        if self.proc:
            end_process(self.proc)
            self.proc = None
        if self.folder:
            end_processes_with_runtime(self.runtime)
            if getattr(self, "log", None):
                self.log.close()
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None

    def _helper(self, cmd, **kw):
        err = tempfile.TemporaryFile(dir=self.folder)
        kw.setdefault("stdin", subprocess.DEVNULL)
        kw.setdefault("stdout", subprocess.DEVNULL)
        proc = subprocess.Popen(cmd, env=self.client_env(), stderr=err, start_new_session=True, **kw)
        proc.err_file = err
        self._helpers.append(proc)
        return proc

    @staticmethod
    def _helper_err(proc):
        return written(proc.err_file)

    def sway_log(self):
        try:
            with open(os.path.join(self.folder, "sway.log"), errors="replace") as f:
                return f.read()[-3000:]
        except OSError:
            return ""

    def client_env(self, base=None):
        """The environment of a client of this session: base (default: PATH
        and LANG only) with WAYLAND_DISPLAY (an absolute path), DISPLAY
        (Xwayland), and a runtime folder of the session's own unless base
        brings one."""
        env = dict(base) if base else {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C.UTF-8"}
        env.setdefault("XDG_RUNTIME_DIR", self.client_runtime)
        env["WAYLAND_DISPLAY"] = self.wayland_display
        if getattr(self, "x_display", None):
            env["DISPLAY"] = self.x_display
        return env

    # --- asking sway -------------------------------------------------------------------

    def swaymsg(self, *args):
        r = subprocess.run(["swaymsg", "-s", self.swaysock, *args], capture_output=True, timeout=WAIT)
        return r.stdout.decode(errors="replace") if r.returncode == 0 else ""

    def xwayland_pid(self):
        """Xwayland's process, which sway starts when the first X client comes; None before."""
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/stat") as f:
                    fields = f.read().rsplit(")", 1)
                with open(f"/proc/{pid}/comm") as f:
                    name = f.read().strip()
            except OSError:
                continue
            if name == "Xwayland" and int(fields[1].split()[1]) == self.proc.pid:
                return int(pid)
        return None

    def outputs(self):
        """{name: (x, y, width, height)} of the active outputs, in the layout."""
        found = {}
        for o in json.loads(self.swaymsg("-t", "get_outputs") or "[]"):
            if o.get("active"):
                r = o["rect"]
                found[o["name"]] = (r["x"], r["y"], r["width"], r["height"])
        return found

    def _outputs_as(self, want):
        have = self.outputs()
        return all(have.get(n) == (x, y, w, h) for n, (w, h, x, y) in want.items())

    def windows(self):
        """Every window, in sway's order (later ones drawn over earlier
        ones on a workspace): dicts with name (title), app_id, pid, shell
        ("xdg_shell" or "xwayland"), output, rect (x, y, width, height in the
        layout, decorations included), content (the client's own area, in the
        layout), focused, fullscreen, inhibit_idle (the window keeps the
        session from going idle: its own inhibitor or sway's rule) and
        visible."""
        tree = self.swaymsg("-t", "get_tree")
        if not tree:
            return []
        found = []

        def walk(node, output):
            if node.get("type") == "output":
                output = node.get("name")
            if node.get("pid") and node.get("type") in ("con", "floating_con"):
                r, c = node["rect"], node.get("window_rect") or {"x": 0, "y": 0, "width": 0, "height": 0}
                found.append({"name": node.get("name") or "", "app_id": node.get("app_id"),
                              "pid": node["pid"], "shell": node.get("shell"), "output": output,
                              "rect": (r["x"], r["y"], r["width"], r["height"]),
                              "content": (r["x"] + c["x"], r["y"] + c["y"], c["width"], c["height"]),
                              "focused": bool(node.get("focused")),
                              "fullscreen": bool(node.get("fullscreen_mode")),
                              "inhibit_idle": bool(node.get("inhibit_idle")),
                              "visible": bool(node.get("visible"))})
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child, output)

        walk(json.loads(tree), None)
        return found

    def find_windows(self, name=None, pid=None, shell=None):
        """The windows whose title starts with name, of process pid and shell,
        each where given."""
        return [w for w in self.windows()
                if (name is None or w["name"].startswith(name)) and (pid is None or w["pid"] == pid)
                and (shell is None or w["shell"] == shell)]

    def focused(self):
        return next((w for w in self.windows() if w["focused"]), None)

    # --- looking ----------------------------------------------------------------------

    def screenshot(self, output=HEADLESS1):
        """One output's pixels now (grim), in output pixels."""
        r = subprocess.run(["grim", "-o", output, "-t", "ppm", "-"], env=self.client_env(),
                           capture_output=True, timeout=WAIT)
        if r.returncode != 0:
            raise SessionError(f"grim -o {output} failed: {r.stderr.decode(errors='replace')}")
        return Image(r.stdout)

    def watch_idle(self, seconds=3):
        """Starts swayidle, which touches the returned file once the session
        had no input for `seconds` (unless a surface holds an idle inhibitor,
        then `seconds` after it goes). The file is made again at each idle."""
        marker = os.path.join(self.folder, f"idle-{len(self._helpers)}")
        self._helper(["swayidle", "-w", "timeout", str(seconds), f"touch {marker}"])
        return marker

    # --- driving ----------------------------------------------------------------------

    def key(self, *names, delay_ms=30):
        """Presses and releases each named key (xkb names: Right, Escape,
        Return, a ...) in turn, on the focused window."""
        cmd = ["wtype", "-d", str(delay_ms)]
        for name in names:
            cmd += ["-k", name]
        self._run(cmd)

    def type_text(self, text):
        self._run(["wtype", "--", text])

    def _run(self, cmd):
        r = subprocess.run(cmd, env=self.client_env(), capture_output=True, timeout=WAIT)
        if r.returncode != 0:
            raise SessionError(f"{cmd} failed: {r.stderr.decode(errors='replace')}")

    def _pointer(self, line):
        if not self.pointer or self.pointer.poll() is not None:
            raise SessionError("the virtual pointer is gone")
        self.pointer.stdin.write(line.encode() + b"\n")
        self.pointer.stdin.flush()
        answer = self._pointer_lines.next()
        if answer != "ok":
            raise SessionError(f"virtual pointer: {line!r} -> {answer!r}")

    def _layout_point(self, x, y, output):
        if output is None:
            return x, y
        ox, oy, w, h = self.outputs()[output]
        if not (0 <= x < w and 0 <= y < h):
            raise SessionError(f"{x},{y} is outside {output} ({w} x {h})")
        return ox + x, oy + y

    def move(self, x, y, output=None):
        """The pointer to x,y: of the output when one is named, else of the layout."""
        self._pointer("move %d %d" % self._layout_point(x, y, output))

    def click(self, x, y, output=None, button=1):
        self.move(x, y, output)
        self._pointer(f"click {button}")

    def press(self, button=1):
        self._pointer(f"press {button}")

    def release(self, button=1):
        self._pointer(f"release {button}")

    def scroll(self, steps):
        self._pointer(f"scroll {steps}")


class SwayTestCase(E2ETestCase):
    """E2ETestCase on a sway session of the test's own instead of an Xvfb:
    programs started by start() get WAYLAND_DISPLAY and Xwayland's DISPLAY
    (Qt then picks its Wayland platform); self.sway is the session."""

    def start_display(self):
        self.sway = SwaySession(os.environ.get("TAVREL_TEST_BIN"))
        try:
            self.sway.start()
        except SessionError as e:
            self.fail(str(e))
        self.addCleanup(self.sway.stop)
        return self.sway.x_display

    def setUp(self):
        super().setUp()
        self.env["WAYLAND_DISPLAY"] = self.sway.wayland_display
        # The sanitizer build: the fast unwinder loses the stacks of what Qt's
        # Wayland plugin allocates, and the suppressions (tests/lsan.supp)
        # then cannot tell that plugin's allocations from the program's.
        if "ASAN_OPTIONS" in self.env:
            self.env["ASAN_OPTIONS"] += ":fast_unwind_on_malloc=0"

    def wait_window(self, name=None, proc=None, timeout=WAIT, shell=None):
        """The first window titled name... (of proc, when given); fails the
        test if none appears in time or proc ends first."""
        return wait_window_of(self, lambda: self.sway.find_windows(name, pid=proc.pid if proc else None, shell=shell),
                              name, proc, timeout, detail=self.sway.windows)

    def find_windows(self, name):
        return self.sway.find_windows(name)

    def focus(self):
        return self.sway.focused()

    def key(self, *keys):
        self.sway.key(*keys)

    def click(self, x, y, output=None):
        self.sway.click(x, y, output)

    def screenshot(self, output=HEADLESS1):
        return self.sway.screenshot(output)
