"""Pieces the bad-input and fault tests share beside harness.py: spoilt
section files, the program's error box (found, read and dismissed), and a
reader of INI files that takes any bytes."""
import os
import random
import struct
import subprocess

from harness import PANEL4, WAIT, wait_until

ERROR_TITLE = "Tavrel."          # the title of the program's error report
BACKGROUND = (20, 20)            # a point of the tiled background: a click there closes the saver
PICTURE = (PANEL4[0] + 300, PANEL4[1] + 150)   # inside the panorama: a click starts the scrolling


# --- spoilt section files -----------------------------------------------------------------------

def _sof_offset(data):
    """Offset of the first start-of-frame marker (FFC0 to FFC2) of a JPEG."""
    pos = 2
    while pos + 4 <= len(data):
        if data[pos] != 0xFF:
            raise ValueError("not a marker")
        marker = data[pos + 1]
        if marker in (0xC0, 0xC1, 0xC2):
            return pos
        pos += 2 + struct.unpack(">H", data[pos + 2:pos + 4])[0]
    raise ValueError("no frame header")


def truncated(good):
    return good[:len(good) // 3]


def corrupt(good):
    # The frame header says three components, the scan header is turned into
    # noise: the decoder cannot go on past the headers.
    data = bytearray(good)
    sos = data.index(b"\xff\xda")
    rng = random.Random(7)
    for i in range(sos + 2, min(len(data) - 2, sos + 4096)):
        data[i] = rng.randrange(256)
    return bytes(data)


def huge_header(good):
    """The frame header's height and width patched to 65000 x 65000."""
    data = bytearray(good)
    sof = _sof_offset(good)
    data[sof + 5:sof + 9] = struct.pack(">HH", 65000, 65000)
    return bytes(data)


def png_bytes(program_dir):
    with open(os.path.join(program_dir, "tavrel.png"), "rb") as f:
        return f.read()


# (case name, what replaces the section file, the words the report must hold besides its path)
# A maker takes the good picture's bytes and the program folder.
SPOILT_SECTIONS = (
    ("truncated", lambda good, d: truncated(good), "truncated"),
    ("corrupt", lambda good, d: corrupt(good), "Cannot load the picture"),
    ("zero-length", lambda good, d: b"", "empty"),
    ("PNG renamed", lambda good, d: png_bytes(d), "not a JPEG"),
    ("65000 x 65000 header", lambda good, d: huge_header(good), "too large"),
)


def spoil(program_dir, name, maker):
    """Replaces program_dir/name by what maker gives: bytes, or with maker
    None a folder (which the program takes for a missing file)."""
    path = os.path.join(program_dir, name)
    with open(path, "rb") as f:
        good = f.read()
    os.remove(path)
    if maker is None:
        os.mkdir(path)
        with open(os.path.join(path, "inside.jpg"), "wb") as f:
            f.write(good[:100])
        return path
    with open(path, "wb") as f:
        f.write(maker(good, program_dir))
    return path


# --- the error box ------------------------------------------------------------------------------

def error_boxes(test):
    out = test.x("xdotool", "search", "--onlyvisible", "--name", r"^Tavrel\.$", check=False)
    return [int(w) for w in out.split()]


def wait_error_box(test, proc, timeout=WAIT):
    """The id of the program's error box; fails if none appears or proc ends first."""
    found = wait_until(lambda: proc.poll() is not None or error_boxes(test), timeout=timeout, step=0.1)
    if not found or proc.poll() is not None:
        test.fail(f"no error box titled {ERROR_TITLE!r} (exit {proc.poll()}): {test.stderr_of(proc)}")
    return found[0]


def box_text(test, box, expected=""):
    """The message of an error box: a triple click selects its text, which is
    then read from the PRIMARY selection (through Tk, which python3-tk gives).
    A box that has only just been mapped may not have drawn its text, taken the
    click or claimed the selection yet: click and read again until the text read
    holds `expected` (any text when it is empty), bounded by WAIT. Returns the
    last text read, for the caller to check."""
    try:
        import tkinter  # noqa: F401
    except ImportError:
        test.fail("reading the error box needs python3-tk")
    script = ("import tkinter\nr = tkinter.Tk()\nr.withdraw()\n"
              "print(r.selection_get(selection='PRIMARY'), end='')\n")
    text = ""

    def read():
        nonlocal text
        geometry = test.x("xdotool", "getwindowgeometry", str(box), check=False)
        if "Position:" not in geometry:
            return False
        x, y = (int(v) for v in geometry.split("Position:")[1].split()[0].split(","))
        test.x("xdotool", "mousemove", str(x + 80), str(y + 20), "click", "--repeat", "3", "--delay", "60", "1")
        r = subprocess.run(["python3", "-c", script], env=test.env, capture_output=True, timeout=WAIT)
        text = r.stdout.decode(errors="replace")
        return bool(text) and expected in text
    # Between tries more than a double-click interval passes, so that each
    # try's three clicks make a triple click of their own.
    wait_until(read, step=0.5)
    return text


def dismiss(test, box):
    """Return on the box's OK button; waits until the box is gone."""
    test.x("xdotool", "windowactivate", "--sync", str(box), check=False)
    test.x("xdotool", "windowfocus", "--sync", str(box), check=False)
    test.x("xdotool", "key", "Return")
    if not wait_until(lambda: box not in error_boxes(test)):
        test.fail("the error box did not close on Return")


def dismiss_until_window(test, proc, title):
    """Dismisses the error boxes the program shows before its window titled
    title maps; returns how many there were. Fails when the program ends first
    or neither comes within WAIT."""
    count = 0
    while True:
        found = wait_until(lambda: proc.poll() is not None or error_boxes(test) or test.find_windows(title),
                           step=0.1)
        if not found or proc.poll() is not None:
            test.fail(f"the program neither reported nor showed {title!r} (exit {proc.poll()}): "
                      f"{test.stderr_of(proc)}")
        boxes = error_boxes(test)
        if not boxes:
            return count
        dismiss(test, boxes[0])
        count += 1
        if count > 5:
            test.fail("error boxes keep coming")


# --- INI files of any bytes ---------------------------------------------------------------------

def ini_sections(data):
    """{section name lower-cased: [(key lower-cased, value), ...]} of INI bytes,
    reading lines as the program does (blanks trimmed, ';' and '#' comments)."""
    sections, current = {}, None
    for raw in data.split(b"\n"):
        line = raw.rstrip(b"\r").strip(b" \t")
        if line.startswith(b"["):
            current = line[1:].split(b"]")[0].strip(b" \t").lower()
            sections.setdefault(current, [])
        elif current is not None and b"=" in line and not line.startswith((b";", b"#")):
            key, value = line.split(b"=", 1)
            sections[current].append((key.strip(b" \t").lower(), value.strip(b" \t")))
    return sections

