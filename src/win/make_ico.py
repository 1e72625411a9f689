"""Writes the program's icon file for the Windows build from the raw pictures
the Linux build drew (the layout of platform/rawpicture.h). Each size becomes a
32-bit image with straight alpha and an empty mask, bottom row first.
Usage: make_ico.py out.ico icon-16.px icon-32.px ..."""
import struct
import sys

RGB32, ARGB32_PREMULTIPLIED = 4, 6


def read_px(path):
    data = open(path, "rb").read()
    magic, width, height, fmt = data[:4], *struct.unpack("<III", data[4:16])
    if magic != b"TVPX" or fmt not in (RGB32, ARGB32_PREMULTIPLIED) or len(data) < 16 + width * height * 4:
        raise SystemExit(f"{path}: not a raw picture")
    rows = []
    for y in range(height):
        row = bytearray(data[16 + y * width * 4:16 + (y + 1) * width * 4])
        for x in range(width):
            b, g, r, a = row[4 * x:4 * x + 4]
            if fmt == RGB32:
                a = 255
            elif 0 < a < 255:   # back to straight alpha
                b, g, r = (min(255, (c * 255 + a // 2) // a) for c in (b, g, r))
            row[4 * x:4 * x + 4] = bytes((b, g, r, a))
        rows.append(bytes(row))
    return width, height, rows


def image(width, height, rows):
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    mask_row = ((width + 31) // 32) * 4
    return header + b"".join(reversed(rows)) + bytes(mask_row * height)


def main():
    out, inputs = sys.argv[1], sys.argv[2:]
    images = [image(*read_px(p)) for p in inputs]
    sizes = [read_px(p)[:2] for p in inputs]
    offset = 6 + 16 * len(images)
    result = struct.pack("<HHH", 0, 1, len(images))
    for (w, h), data in zip(sizes, images):
        result += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as f:
        f.write(result + b"".join(images))


if __name__ == "__main__":
    main()
