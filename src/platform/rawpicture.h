#pragma once
// The window's small pictures as they are compiled into the program: their
// pixels as the screen takes them, behind a 16-byte header, so that showing
// them needs no decoder (reading the pictures as PNG took some 5 ms of every
// start). Layout, all numbers little-endian 32-bit:
//   "TVPX", width, height, QImage::Format (RGB32 or ARGB32_Premultiplied),
//   then height rows of width * 4 bytes.
#include <QByteArray>
#include <QImage>

namespace tavrel {

// The picture in the layout above: RGB32 when it is opaque, else
// ARGB32_Premultiplied.
QByteArray encodeRawPicture(const QImage &image);

// A picture over `data` (not copied when the rows are 4-byte aligned: the
// bytes must then outlive the picture and its copies, as compiled-in
// resources do). A null picture when the bytes are not a whole picture in the
// layout above.
QImage decodeRawPicture(const uchar *data, qsizetype size);

} // namespace tavrel
