"""The Windows setup program end to end: the real Tavrel-setup.exe and its
uninstaller under Wine, in the Wine prefix of the Windows program's tests (a
prefix of the test class's own). Each test compares the prefix's files and
registry before the install with what the uninstaller leaves.
"""
import os
import re
import subprocess
import unittest

from test_windows import SLOW, WineSession  # first: it finds the harness

from harness import wait_until  # noqa: E402

SETUP = os.environ.get("TAVREL_WIN_SETUP", "")
PRODUCT = "Tavrel Veredidu Scroller"
UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrel"
DESKTOP = r"HKCU\Control Panel\Desktop"
PROGRAM_FILES = {"Tavrel.scr", "tavrela.jpg", "tavrelb.jpg", "Uninstall.exe"}
OTHER_SAVER = r"C:\windows\system32\other.scr"
# The uninstaller runs from a copy of itself in the temporary folder, which
# Windows deletes at the next start.
UNINSTALLER_COPY = re.compile(r"(^|/)Temp/~nsu[^/]*\.tmp(/[^/]*)?$")


class Installer(WineSession):

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(SETUP):
            raise unittest.SkipTest("TAVREL_WIN_SETUP names no setup program")
        super().setUpClass()

    # --- the prefix ------------------------------------------------------------------

    def drive_c(self, *parts):
        return os.path.join(self.env["WINEPREFIX"], "drive_c", *parts)

    def user_folder(self, *parts):
        """A folder of the prefix's user, as Linux and as Windows name it."""
        user = next(n for n in os.listdir(self.drive_c("users")) if n != "Public")
        return (self.drive_c("users", user, *parts), "C:\\" + "\\".join(("users", user) + parts))

    def files(self):
        """Every file and folder of drive C but Windows' own, relative to it."""
        root = self.drive_c()
        found = set()
        for folder, subfolders, names in os.walk(root):
            if folder == root:
                subfolders.remove("windows")
            for name in subfolders + names:
                path = os.path.relpath(os.path.join(folder, name), root)
                if not UNINSTALLER_COPY.search(path):
                    found.add(path)
        return found

    def registry(self):
        """The user's registry and the machine's software, key by key (Wine's
        own keys, which it rewrites as it runs, left out)."""
        keys = {}
        for root in ("HKCU", r"HKLM\Software"):
            out = os.path.join(self.root, "export.reg")
            subprocess.run(["wine", "reg", "export", root, out, "/y"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True, timeout=SLOW)
            with open(out, "rb") as f:
                text = f.read().decode("utf-16").replace("\r\n", "\n")
            for block in filter(None, (b.strip() for b in text.split("\n\n")[1:])):
                name, *values = block.splitlines()
                if not re.match(r"\[HKEY_[A-Z_]+\\Software\\Wine[\\\]]", name):
                    keys[name] = values
        return keys

    def assert_registry(self, before):
        after = self.registry()
        changed = {k: (before.get(k), after.get(k)) for k in before.keys() | after.keys()
                   if before.get(k) != after.get(k)}
        self.assertEqual(changed, {}, "registry keys changed (before, after)")

    def snapshot(self):
        return self.files(), self.registry()

    def values(self, key):
        """The values of a registry key, None when there is no such key."""
        r = subprocess.run(["wine", "reg", "query", key], env=self.env, capture_output=True, timeout=SLOW)
        if r.returncode != 0:
            return None
        values = {}
        for line in r.stdout.decode(errors="replace").splitlines():
            m = re.match(r"^    (.+?)    (REG_\w+)    ?(.*)$", line)
            if m:
                values[m.group(1)] = int(m.group(3), 16) if m.group(2) == "REG_DWORD" else m.group(3)
        return values

    def clear_desktop(self):
        for name in ("SCRNSAVE.EXE", "ScreenSaveActive"):
            subprocess.run(["wine", "reg", "delete", DESKTOP, "/v", name, "/f"], env=self.env,
                           capture_output=True, timeout=SLOW)

    def set_desktop(self, values):
        for name in ("SCRNSAVE.EXE", "ScreenSaveActive"):
            if name in values:
                args = ["/v", name, "/t", "REG_SZ", "/d", values[name], "/f"]
                subprocess.run(["wine", "reg", "add", DESKTOP, *args], env=self.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, check=True, timeout=SLOW)

    def saver_values(self):
        desktop = self.values(DESKTOP)
        return {k: v for k, v in desktop.items() if k.upper() in ("SCRNSAVE.EXE", "SCREENSAVEACTIVE")}

    # --- install and uninstall --------------------------------------------------------

    def install(self, *switches):
        r = subprocess.run(["wine", SETUP, "/S", *switches], env=self.env, capture_output=True, timeout=SLOW * 2)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))

    def uninstall(self, root, expected_files):
        """Runs the entry's quiet uninstall command and waits until the files
        are what they should be: the uninstaller goes on in a copy of itself
        after the command ends, and removes the files last."""
        entry = self.values(root + "\\" + UNINSTALL)
        m = re.match(r'^"([^"]+)"\s*(.*)$', entry["QuietUninstallString"])
        self.assertTrue(m, entry["QuietUninstallString"])
        r = subprocess.run(["wine", m.group(1), *m.group(2).split()], env=self.env, capture_output=True,
                           timeout=SLOW * 2)
        self.assertEqual(r.returncode, 0, r.stderr.decode(errors="replace"))
        if not wait_until(lambda: self.files() == expected_files, timeout=SLOW, step=0.3):
            self.assertEqual(sorted(self.files() ^ expected_files), [], "files left or missing")

    # --- the tests ----------------------------------------------------------------------

    def test_silent_install_runs_and_the_uninstaller_leaves_only_the_users_settings(self):
        with open(os.path.join(os.path.dirname(SETUP), "Tavrel", "Tavrel.scr"), "rb") as f:
            built = f.read()
        settings = "[settings]\nspeed=33\n"
        # scope, switches, the install's root key and folder, where the user's
        # settings file is before the uninstall, and the file beside the
        # program that the program then never reads.
        cases = (
            ("for the current user", (), "HKCU", ("AppData", "Local", "Programs", "Tavrel"), "beside", None),
            ("for all users", ("/ALLUSERS",), "HKLM", None, "user folder", "[settings]\nspeed=1\n"),
        )
        for scope, switches, root, folder, settings_at, stale in cases:
            with self.subTest(scope):
                files_before, registry_before = self.snapshot()
                self.install(*switches)
                if folder:
                    unix, windows = self.user_folder(*folder)
                else:
                    unix, windows = self.drive_c("Program Files", "Tavrel"), r"C:\Program Files\Tavrel"
                self.assertEqual(set(os.listdir(unix)), PROGRAM_FILES)
                with open(os.path.join(unix, "Tavrel.scr"), "rb") as f:
                    self.assertEqual(f.read(), built)
                entry = self.values(root + "\\" + UNINSTALL)
                size = sum(os.path.getsize(os.path.join(unix, n)) for n in PROGRAM_FILES)
                self.assertEqual({k: entry.get(k) for k in ("DisplayName", "Publisher", "DisplayIcon",
                                                             "InstallLocation", "UninstallString",
                                                             "QuietUninstallString")},
                                 {"DisplayName": PRODUCT, "Publisher": "Tavrel developers",
                                  "DisplayIcon": windows + r"\Tavrel.scr,0", "InstallLocation": windows,
                                  "UninstallString": f'"{windows}\\Uninstall.exe"',
                                  "QuietUninstallString": f'"{windows}\\Uninstall.exe" /S'})
                self.assertLessEqual(abs(entry["EstimatedSize"] - size / 1024), 4)
                other = "HKLM" if root == "HKCU" else "HKCU"
                self.assertIsNone(self.values(other + "\\" + UNINSTALL))
                self.assertEqual(self.saver_values(), {}, "the saver was set unasked")

                # The installed saver runs, and its closing keeps the position
                # in the user's folder.
                self.program = os.path.join(unix, "Tavrel.scr")
                proc = self.start_saver()
                self.click(40, 700)
                self.assertEqual(self.wait_exit(proc), 0)
                roaming, _ = self.user_folder("AppData", "Roaming")
                user_files = {os.path.relpath(os.path.join(roaming, *p), self.drive_c())
                              for p in (("Tavrel.INI",), ("Tavrel",), ("Tavrel", "tavrelsvr.ini"))}
                self.assertTrue(os.path.exists(os.path.join(roaming, "Tavrel.INI")))

                user_settings = os.path.join(roaming, "Tavrel", "tavrelsvr.ini")
                if settings_at == "beside":
                    with open(os.path.join(unix, "tavrelsvr.ini"), "w") as f:
                        f.write(settings)
                else:
                    os.makedirs(os.path.dirname(user_settings), exist_ok=True)
                    with open(user_settings, "w") as f:
                        f.write(settings)
                if stale:
                    with open(os.path.join(unix, "tavrelsvr.ini"), "w") as f:
                        f.write(stale)

                self.uninstall(root, files_before | user_files)
                with open(user_settings) as f:
                    self.assertEqual(f.read(), settings)
                self.assert_registry(registry_before)
                for path in (os.path.join(roaming, "Tavrel.INI"), user_settings):
                    os.remove(path)
                os.rmdir(os.path.dirname(user_settings))

    def test_the_saver_is_set_when_asked_and_the_uninstaller_puts_back_what_was_there(self):
        # name, the values before, the switches, the values set after the
        # install ("ours": the installed copy), the values after the uninstall.
        ours = "ours"
        cases = (
            ("no saver before", {}, ("/SETSAVER",), {}, {}),
            ("another saver before", {"SCRNSAVE.EXE": OTHER_SAVER, "ScreenSaveActive": "0"}, ("/SETSAVER",),
             {}, {"SCRNSAVE.EXE": OTHER_SAVER, "ScreenSaveActive": "0"}),
            ("another saver chosen since", {}, ("/SETSAVER",), {"SCRNSAVE.EXE": OTHER_SAVER},
             {"SCRNSAVE.EXE": OTHER_SAVER, "ScreenSaveActive": "1"}),
            # The settings dialog's install label set it: it goes, the
            # ScreenSaveActive it wrote stays.
            ("set by the settings dialog", {}, (), {"SCRNSAVE.EXE": ours, "ScreenSaveActive": "1"},
             {"ScreenSaveActive": "1"}),
        )
        _, installed = self.user_folder("AppData", "Local", "Programs", "Tavrel", "Tavrel.scr")
        for name, before, switches, since, after in cases:
            with self.subTest(name):
                self.clear_desktop()
                self.set_desktop(before)
                files_before = self.files()
                self.install(*switches)
                if switches:
                    self.assertEqual(self.saver_values(), {"SCRNSAVE.EXE": installed, "ScreenSaveActive": "1"})
                else:
                    self.assertEqual(self.saver_values(), before)
                self.set_desktop({k: installed if v == ours else v for k, v in since.items()})
                self.uninstall("HKCU", files_before)
                self.assertEqual(self.saver_values(), after)

    def test_the_last_pages_box_makes_it_the_saver(self):
        self.clear_desktop()
        files_before = self.files()
        proc = self.wine(SETUP)
        window = self.wait_window(f"{PRODUCT} Setup", proc)
        # The scope page, then the folder page: Enter is Next, then Install.
        self.key("Return", window=window)
        self.key("Return", window=window)

        # The last page shows the program's picture on its left; its box has
        # the focus: Space ticks it, Enter is Finish.
        def last_page():
            geometry = self.x("xdotool", "getwindowgeometry", str(window))
            x, y = map(int, re.search(r"Position: (\d+),(\d+)", geometry).groups())
            r, g, b = self.screenshot().pixel(x + 60, y + 250)
            return r > 100 and g < 60 and b < 60
        if not wait_until(last_page, timeout=SLOW, step=0.3):
            self.fail("the last page never showed")
        self.key("space", "Return", window=window)
        self.assertEqual(self.wait_exit(proc), 0)
        _, installed = self.user_folder("AppData", "Local", "Programs", "Tavrel", "Tavrel.scr")
        self.assertEqual(self.saver_values(), {"SCRNSAVE.EXE": installed, "ScreenSaveActive": "1"})
        self.uninstall("HKCU", files_before)
        self.assertEqual(self.saver_values(), {})


if __name__ == "__main__":
    unittest.main()
