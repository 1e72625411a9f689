// The section picture loader on good, damaged and hostile files: a good file
// gives the right pixels, every bad one a LoadError naming the file, and no
// input crashes the process.
#include "platform/jpegloader.h"

#include "core/errors.h"

#include <QImage>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdlib>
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
        char pattern[] = "/tmp/tavrel-jpeg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_good = encodeFixture();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string write(const std::string &name, const Bytes &bytes)
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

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
