/*
 * Packs an image into a fixed header followed by its rows without padding, and turns such bytes
 * back into an image. Both directions use the same header offsets, so a change to one needs the
 * same change in the other.
 */
#include "platform/rawpicture.h"

#include <QtEndian>

#include <algorithm>
#include <iterator>

namespace tavrel {

namespace {

constexpr char Magic[4] = {'T', 'V', 'P', 'X'};
constexpr qsizetype HeaderBytes = 16;
// The resources are the program's own; this bound only keeps a damaged header
// from asking for an absurd picture.
constexpr quint32 MaxSide = 1 << 14;

} // namespace

QByteArray encodeRawPicture(const QImage &image)
{
    // Decoding accepts just these two formats; both take 4 bytes a pixel, which the row length
    // below relies on.
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const QImage pixels = image.convertToFormat(format);
    QByteArray out(HeaderBytes, '\0');
    std::copy(std::begin(Magic), std::end(Magic), out.begin());
    qToLittleEndian<quint32>(static_cast<quint32>(pixels.width()), out.data() + 4);
    qToLittleEndian<quint32>(static_cast<quint32>(pixels.height()), out.data() + 8);
    qToLittleEndian<quint32>(static_cast<quint32>(format), out.data() + 12);
    // A null image adds no rows: its header holds zero sides, which decoding turns back into a
    // null picture.
    for (int y = 0; y < pixels.height(); ++y)
        out.append(reinterpret_cast<const char *>(pixels.constScanLine(y)), pixels.width() * 4);
    return out;
}

QImage decodeRawPicture(const uchar *data, qsizetype size)
{
    if (!data || size < HeaderBytes || !std::equal(std::begin(Magic), std::end(Magic), data))
        return QImage();
    const quint32 width = qFromLittleEndian<quint32>(data + 4);
    const quint32 height = qFromLittleEndian<quint32>(data + 8);
    const quint32 format = qFromLittleEndian<quint32>(data + 12);
    // Bounding the sides first keeps the product at or below 16384 * 16384 * 4 = 2^30. The size
    // must match exactly: a 3 x 2 picture takes 16 + 24 = 40 bytes.
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide
        || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)
        || size - HeaderBytes != static_cast<qsizetype>(width) * height * 4)
        return QImage();
    // Built over const data, the image copies its pixels before any change instead of writing to
    // `data`.
    const QImage view(data + HeaderBytes, static_cast<int>(width), static_cast<int>(height),
                      static_cast<qsizetype>(width) * 4, static_cast<QImage::Format>(format));
    // QImage wants 32-bit rows on a 4-byte boundary; bytes that are not get a copy.
    return reinterpret_cast<quintptr>(data + HeaderBytes) % 4 == 0 ? view : view.copy();
}

} // namespace tavrel
