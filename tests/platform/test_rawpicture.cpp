// The layout the window's compiled-in pictures are stored in.
#include "platform/rawpicture.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cstring>

using namespace tavrel;

namespace {

QImage sample(QImage::Format format)
{
    QImage img(7, 5, format);   // odd sizes: no row padding to hide behind
    // Colours differ by column and row, so swapped or shifted pixels show up. In ARGB32 alpha runs
    // from 40 at x=0 to 160 at x=6, never opaque, so premultiplying really changes the colours.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgba(x * 30, y * 50, 200, format == QImage::Format_RGB32 ? 255 : 40 + x * 20));
    return img;
}

// The result may point into the bytes, so the array must outlive the image.
QImage decode(const QByteArray &bytes)
{
    return decodeRawPicture(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
}

} // namespace

TEST(RawPicture, KeepsThePixelsAndOnlyOpaquePicturesLoseTheirAlpha)
{
    for (const QImage::Format in : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888}) {
        SCOPED_TRACE(in);
        const QImage original = sample(in);
        const QByteArray bytes = encodeRawPicture(original);   // the picture is a view of these
        const QImage back = decode(bytes);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.format(), original.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
        // Premultiplying rounds colours, so the original goes through the same conversion before
        // the comparison.
        EXPECT_EQ(back, original.convertToFormat(back.format()));
    }
}

TEST(RawPicture, BytesOffTheRowBoundaryAreCopied)
{
    const QByteArray bytes = encodeRawPicture(sample(QImage::Format_RGB32));
    // One byte in front puts the header and pixels an odd distance from the array's start.
    QByteArray shifted(1, '\0');
    shifted += bytes;
    const auto *data = reinterpret_cast<const uchar *>(shifted.constData()) + 1;
    const QImage img = decodeRawPicture(data, bytes.size());
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img, sample(QImage::Format_RGB32));
    // Pixels follow a 16-byte header, so a view would start exactly at data + 16; another address
    // proves a copy.
    EXPECT_NE(img.constBits(), data + 16);
}

TEST(RawPicture, DamagedBytesGiveANullPicture)
{
    const QByteArray good = encodeRawPicture(sample(QImage::Format_RGB32));
    // Patches one little-endian header field (width at 4, height at 8, format at 12) in a copy;
    // data() detaches it, so good stays intact.
    auto withField = [&](int offset, quint32 value) {
        QByteArray b = good;
        qToLittleEndian<quint32>(value, b.data() + offset);
        return b;
    };
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // Width 8 needs 8 * 5 * 4 = 160 pixel bytes where 7 * 5 * 4 = 140 exist; the absurd height
    // overflows a 32-bit size product.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"header only, cut", good.left(10)},
        {"other magic", QByteArray("PNG!") + good.mid(4)},
        {"one byte short", good.left(good.size() - 1)},
        {"one byte over", good + QByteArray(1, '\0')},
        {"width zero", withField(4, 0)},
        {"width larger than the bytes", withField(4, 8)},
        {"absurd height", withField(8, 0x7fffffff)},
        {"unknown format", withField(12, QImage::Format_Indexed8)},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(decode(c.bytes).isNull()) << c.what;
    // A null pointer is refused even when the length claims there are bytes.
    EXPECT_TRUE(decodeRawPicture(nullptr, 100).isNull());
}
