// The section picture loader on good, damaged and hostile files: a good file
// gives the right pixels, every bad one a LoadError naming the file, and no
// input crashes the process.
#include "platform/jpegloader.h"

#include "core/errors.h"

#include <QImage>
#include <gtest/gtest.h>

#include "support/tempdir.h"
#include <turbojpeg.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tavrel;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// A 64 x 48 picture in four flat quarters: red, green, blue, white.
constexpr int W = 64, H = 48;
const QRgb Quarters[4] = {qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(20, 40, 210), qRgb(250, 250, 250)};

QRgb expectedAt(int x, int y)
{
    return Quarters[(y >= H / 2 ? 2 : 0) + (x >= W / 2 ? 1 : 0)];
}

Bytes encodeFixture()
{
    std::vector<unsigned char> rgb(W * H * 3);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const QRgb c = expectedAt(x, y);
            unsigned char *p = &rgb[(y * W + x) * 3];
            p[0] = qRed(c), p[1] = qGreen(c), p[2] = qBlue(c);
        }
    }
    tjhandle h = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(h, rgb.data(), W, 0, H, TJPF_RGB, &out, &size, TJSAMP_444, 95, 0);
    EXPECT_EQ(rc, 0) << tjGetErrorStr2(h);
    Bytes bytes(out, out + size);
    tjFree(out);
    tjDestroy(h);
    return bytes;
}

// A noisy picture of `w` x `h` pixels with the given sampling and a restart
// marker after every `restartRows` MCU rows (0: none). TurboJPEG takes the
// restart spacing from TJ_RESTART only.
Bytes encodeNoise(int w, int h, int sampling, int restartRows)
{
    std::mt19937 random(static_cast<unsigned>(w * 31 + h + sampling));
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<unsigned char>((i / 3 % w) * 255 / w / 2 + random() % 128);
    if (restartRows > 0)
        setenv("TJ_RESTART", std::to_string(restartRows).c_str(), 1);
    tjhandle handle = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle, rgb.data(), w, 0, h, TJPF_RGB, &out, &size, sampling, 90, 0);
    unsetenv("TJ_RESTART");
    EXPECT_EQ(rc, 0) << tjGetErrorStr2(handle);
    Bytes bytes(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return bytes;
}

// Offset of the first byte after the marker FF `code`.
std::size_t markerEnd(const Bytes &b, unsigned char code)
{
    for (std::size_t i = 0; i + 1 < b.size(); ++i) {
        if (b[i] == 0xFF && b[i + 1] == code)
            return i + 2;
    }
    ADD_FAILURE() << "marker not found";
    return 0;
}

class JpegLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = m_temp.path();
        m_good = encodeFixture();
    }

    std::string write(const std::string &name, const Bytes &bytes)
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    test::TempDir m_temp;
    std::string m_dir;
    Bytes m_good;
};

} // namespace

TEST_F(JpegLoader, GoodFileDecodesToTheRightSizeAndColours)
{
    const QImage image = loadJpeg(write("tavrela.jpg", m_good));
    ASSERT_EQ(image.size(), QSize(W, H));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    // Sample inside each quarter, away from the edges where the transform blurs.
    for (int y : {6, 18, 30, 42}) {
        for (int x : {8, 24, 40, 56}) {
            const QRgb got = image.pixel(x, y), want = expectedAt(x, y);
            EXPECT_NEAR(qRed(got), qRed(want), 6) << x << "," << y;
            EXPECT_NEAR(qGreen(got), qGreen(want), 6) << x << "," << y;
            EXPECT_NEAR(qBlue(got), qBlue(want), 6) << x << "," << y;
        }
    }
    // The same bytes from memory give the same pixels.
    EXPECT_EQ(decodeJpeg(m_good.data(), m_good.size(), "memory"), image);
}

TEST_F(JpegLoader, WidthNotAMultipleOfFourKeepsRowsApart)
{
    // RGB888 rows of a 7 pixel wide picture are padded; a decoder writing
    // unpadded rows would shear the picture.
    QImage source(7, 5, QImage::Format_RGB888);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            source.setPixel(x, y, y % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    tjhandle h = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(tjCompress2(h, source.constBits(), 7, static_cast<int>(source.bytesPerLine()), 5, TJPF_RGB, &out,
                          &size, TJSAMP_444, 100, 0),
              0);
    const QImage image = decodeJpeg(out, size, "stripes");
    tjFree(out);
    tjDestroy(h);
    ASSERT_EQ(image.size(), QSize(7, 5));
    for (int y = 0; y < 5; ++y)
        EXPECT_NEAR(qGray(image.pixel(6, y)), y % 2 ? 255 : 0, 40) << "row " << y;
}

TEST_F(JpegLoader, BadFilesGiveLoadErrorNamingTheFile)
{
    const std::size_t sos = markerEnd(m_good, 0xDA);
    Bytes truncated(m_good.begin(), m_good.begin() + static_cast<std::ptrdiff_t>(sos + (m_good.size() - sos) / 2));
    Bytes corrupt = m_good;
    for (std::size_t i = sos + 20; i < sos + 60 && i + 2 < corrupt.size(); i += 2)
        corrupt[i] = 0xFF, corrupt[i + 1] = static_cast<unsigned char>(0xC0 + i % 8);
    Bytes huge = m_good;
    const std::size_t sof = markerEnd(huge, 0xC0);
    huge[sof + 3] = 0xFD, huge[sof + 4] = 0xE8; // height 65000
    huge[sof + 5] = 0xFD, huge[sof + 6] = 0xE8; // width 65000
    Bytes zeroWidth = m_good;
    zeroWidth[sof + 5] = 0, zeroWidth[sof + 6] = 0;
    Bytes headerOnly(m_good.begin(), m_good.begin() + static_cast<std::ptrdiff_t>(sof + 10));

    QImage png(4, 4, QImage::Format_RGB32);
    png.fill(Qt::red);
    const std::string pngPath = m_dir + "/picture.jpg";
    ASSERT_TRUE(png.save(QString::fromStdString(pngPath), "PNG"));
    fs::create_directory(m_dir + "/folder.jpg");
    ASSERT_EQ(mkfifo((m_dir + "/fifo.jpg").c_str(), 0600), 0);

    struct Case {
        const char *fault;
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"missing file", m_dir + "/tavrelb.jpg", "does not exist"},
        {"folder", m_dir + "/folder.jpg", "folder"},
        {"FIFO that nobody writes to", m_dir + "/fifo.jpg", "not a regular file"},
        {"empty file", write("empty.jpg", {}), "empty"},
        {"PNG named .jpg", pngPath, "not a JPEG"},
        {"text file", write("text.jpg", {'h', 'e', 'l', 'l', 'o', '\n'}), "not a JPEG"},
        {"lone SOI marker", write("soi.jpg", {0xFF, 0xD8}), "not a JPEG"},
        {"scan cut in half", write("truncated.jpg", truncated), "truncated"},
        {"file ends after the frame header", write("header.jpg", headerOnly), ""},
        {"markers inside the scan", write("corrupt.jpg", corrupt), ""},
        {"65000 x 65000 header", write("huge.jpg", huge), "too large"},
        {"zero width", write("zero.jpg", zeroWidth), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        try {
            const QImage image = loadJpeg(c.path);
            ADD_FAILURE() << "loaded a " << image.width() << "x" << image.height() << " picture";
        } catch (const LoadError &e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("Cannot load the picture " + c.path + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

TEST_F(JpegLoader, UnreadableFileGivesLoadError)
{
    const std::string path = write("locked.jpg", m_good);
    fs::permissions(path, fs::perms::none);
    fs::permissions(m_dir, fs::perms::owner_all | fs::perms::others_exec);
    // Root reads files whatever their mode, so the load runs in a child that
    // has given up root for the "nobody" user.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && setresuid(65534, 65534, 65534) != 0)
            _exit(3);
        try {
            loadJpeg(path);
            _exit(1);
        } catch (const LoadError &e) {
            _exit(std::string(e.what()).find("cannot be opened") != std::string::npos ? 0 : 2);
        } catch (...) {
            _exit(4);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: loaded, 2: wrong message, 3: setresuid failed, 4: other error";
}

TEST_F(JpegLoader, DamagedBytesNeverCrash)
{
    // Random damage anywhere in the file: each result is either a picture of
    // the header's size or a LoadError.
    std::mt19937 random(20240106);
    for (int round = 0; round < 400; ++round) {
        Bytes bytes = m_good;
        const int damage = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < damage; ++i)
            bytes[random() % bytes.size()] = static_cast<unsigned char>(random());
        if (round % 4 == 0)
            bytes.resize(random() % bytes.size());
        try {
            const QImage image = decodeJpeg(bytes.data(), bytes.size(), "fuzz");
            EXPECT_FALSE(image.isNull());
        } catch (const LoadError &e) {
            EXPECT_EQ(std::string(e.what()).rfind("Cannot load the picture fuzz: ", 0), 0u);
        }
    }
}

namespace {
// `image` holds exactly the pixels of one plain libjpeg-turbo decode of `bytes`.
void expectPlainDecode(const Bytes &bytes, const QImage &image, QImage::Format format)
{
    int w = 0, h = 0, sub = 0, cs = 0;
    tjhandle handle = tjInitDecompress();
    ASSERT_EQ(tjDecompressHeader3(handle, bytes.data(), bytes.size(), &w, &h, &sub, &cs), 0);
    ASSERT_EQ(image.size(), QSize(w, h));
    ASSERT_EQ(image.format(), format);
    QImage plain(w, h, format);
    ASSERT_EQ(tjDecompress2(handle, bytes.data(), bytes.size(), plain.bits(), w,
                            static_cast<int>(plain.bytesPerLine()), h,
                            format == QImage::Format_RGB32 ? TJPF_BGRX : TJPF_RGB, TJFLAG_ACCURATEDCT),
              0);
    tjDestroy(handle);
    for (int y = 0; y < h; ++y)
        ASSERT_EQ(std::memcmp(image.constScanLine(y), plain.constScanLine(y),
                              static_cast<std::size_t>(w) * (format == QImage::Format_RGB32 ? 4 : 3)),
                  0)
            << "row " << y;
}
} // namespace

TEST_F(JpegLoader, SectionLikeFilesGiveThePixelsOfAPlainDecode)
{
    // Files like the sections (restart markers, 4:2:2)
    // and their neighbours give exactly the pixels of a plain libjpeg-turbo
    // decode, with the loader's own pixel formats and flags.
    struct Case {
        const char *name;
        int sampling, restartRows;
    };
    const Case cases[] = {
        {"4:2:2, restart every row", TJSAMP_422, 1},
        {"4:4:4, restart every 3 rows", TJSAMP_444, 3},
        {"4:2:0, restart every row", TJSAMP_420, 1},
        {"4:2:2, no restart markers", TJSAMP_422, 0},
    };
    constexpr int BW = 517, BH = 203; // partial MCUs at the right and the bottom
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = encodeNoise(BW, BH, c.sampling, c.restartRows);
        bool restarts = false;
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
            restarts |= bytes[i] == 0xFF && bytes[i + 1] == 0xD0;
        ASSERT_EQ(restarts, c.restartRows > 0) << "the fixture's restart markers";
        for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32})
            expectPlainDecode(bytes, decodeJpeg(bytes.data(), bytes.size(), c.name, format), format);
    }

    // A truncated file, a restart marker out of order, or damage anywhere is
    // reported, never decoded into a picture of the wrong size.
    const Bytes bytes = encodeNoise(BW, BH, TJSAMP_422, 1);
    Bytes truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * 9 / 10));
    EXPECT_THROW(
        {
            try {
                decodeJpeg(truncated.data(), truncated.size(), "cut.jpg");
            } catch (const LoadError &e) {
                EXPECT_STREQ(e.what(), "Cannot load the picture cut.jpg: the file is truncated");
                throw;
            }
        },
        LoadError);
    Bytes renumbered = bytes;
    std::size_t last = 0;
    for (std::size_t i = 0; i + 1 < renumbered.size(); ++i)
        if (renumbered[i] == 0xFF && renumbered[i + 1] >= 0xD0 && renumbered[i + 1] <= 0xD7)
            last = i + 1;
    ASSERT_NE(last, 0u);
    renumbered[last] = static_cast<unsigned char>(0xD0 + (renumbered[last] - 0xD0 + 3) % 8);
    EXPECT_THROW(decodeJpeg(renumbered.data(), renumbered.size(), "order.jpg"), LoadError);
    std::mt19937 random(20261216);
    for (int round = 0; round < 60; ++round) {
        Bytes damaged = bytes;
        for (int i = 0; i < 4; ++i)
            damaged[600 + random() % (damaged.size() - 600)] = static_cast<unsigned char>(random());
        try {
            EXPECT_EQ(decodeJpeg(damaged.data(), damaged.size(), "damaged.jpg").size(), QSize(BW, BH));
        } catch (const LoadError &e) {
            EXPECT_EQ(std::string(e.what()).rfind("Cannot load the picture damaged.jpg: ", 0), 0u);
        }
    }
}

TEST_F(JpegLoader, LargePicturesDecodeIntoTheirOwnMapping)
{
    // Pictures of 8 MB and more get a mapping of their own (huge pages where
    // the system has them). Same pixels, and a copy that is changed leaves
    // the decoded picture as it was.
    const Bytes bytes = encodeNoise(2400, 1200, TJSAMP_422, 1);
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32}) {
            SCOPED_TRACE(testing::Message() << "format " << format);
            const QImage image = decodeJpeg(bytes.data(), bytes.size(), "large.jpg", format);
            ASSERT_GE(image.sizeInBytes(), 8 << 20) << "the fixture must be large enough";
            expectPlainDecode(bytes, image, format);
            QImage copy = image;
            const QRgb before = image.pixel(2399, 1199);
            copy.setPixel(2399, 1199, qRgb(1, 2, 3) == before ? qRgb(4, 5, 6) : qRgb(1, 2, 3));
            EXPECT_EQ(image.pixel(2399, 1199), before);
            EXPECT_NE(copy.pixel(2399, 1199), before);
        }
}

// Valid pictures of kinds the loader does not decode are called so, naming the
// kind; damaged data stays "corrupt". The CMYK file is made by ImageMagick, the
// others from the good fixture with the frame header changed as such files have it.
TEST_F(JpegLoader, UnsupportedKindsAreNamedNotCalledCorrupt)
{
    const std::string cmyk = m_dir + "/cmyk.jpg";
    ASSERT_EQ(std::system(("convert -size 16x16 xc:red -colorspace CMYK '" + cmyk + "'").c_str()), 0)
        << "ImageMagick's convert is needed";
    const std::size_t sof = markerEnd(m_good, 0xC0);
    Bytes twelveBit = m_good;
    twelveBit[sof + 2] = 12;
    Bytes lossless = m_good;
    lossless[sof - 1] = 0xC3;
    Bytes hierarchical = m_good;
    hierarchical[sof - 1] = 0xC5;
    Bytes twoComponents = m_good;
    twoComponents[sof + 7] = 2;
    const std::size_t sos = markerEnd(m_good, 0xDA);
    Bytes corrupt = m_good;
    for (std::size_t i = sos + 20; i < sos + 60 && i + 2 < corrupt.size(); i += 2)
        corrupt[i] = 0xFF, corrupt[i + 1] = static_cast<unsigned char>(0xC0 + i % 8);

    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {cmyk, "the picture's kind is not supported (CMYK colours"},
        {write("twelve.jpg", twelveBit), "the picture's kind is not supported (12-bit samples)"},
        {write("lossless.jpg", lossless), "the picture's kind is not supported (a lossless JPEG)"},
        {write("hierarchical.jpg", hierarchical), "the picture's kind is not supported (a hierarchical JPEG)"},
        {write("two.jpg", twoComponents), "the picture's kind is not supported (2 colour components)"},
        {write("corrupt.jpg", corrupt), "the picture data is corrupt ("},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        try {
            loadJpeg(c.path);
            ADD_FAILURE() << "loaded";
        } catch (const LoadError &e) {
            EXPECT_EQ(std::string(e.what()).rfind("Cannot load the picture " + c.path + ": " + c.reason, 0), 0u)
                << e.what();
        }
    }
}
