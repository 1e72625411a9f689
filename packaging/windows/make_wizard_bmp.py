"""Writes the picture of the installer's last page (164 x 314, 24-bit BMP) from
the raw pictures the Linux build drew: the woven background tiled over the
whole picture, the program's icon over it near the top.
Usage: make_wizard_bmp.py out.bmp tile.px icon-64.px"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "win"))
from make_ico import read_px  # noqa: E402

WIDTH, HEIGHT = 164, 314
ICON_TOP = 40


def main():
    out, tile_path, icon_path = sys.argv[1:4]
    tw, th, tile = read_px(tile_path)
    iw, ih, icon = read_px(icon_path)
    left = (WIDTH - iw) // 2
    rows = []
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            b, g, r, _ = tile[y % th][4 * (x % tw):4 * (x % tw) + 4]
            if ICON_TOP <= y < ICON_TOP + ih and left <= x < left + iw:
                ib, ig, ir, a = icon[y - ICON_TOP][4 * (x - left):4 * (x - left) + 4]
                b, g, r = ((c * a + d * (255 - a) + 127) // 255 for c, d in ((ib, b), (ig, g), (ir, r)))
            row += bytes((b, g, r))
        row += bytes((-len(row)) % 4)
        rows.append(bytes(row))
    pixels = b"".join(reversed(rows))
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(out, "wb") as f:
        f.write(header + info + pixels)


if __name__ == "__main__":
    main()
