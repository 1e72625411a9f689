// The section preloader: a preloaded picture is handed over only while the file
// is the one the worker read; any change, a removal among them, makes the
// switch load the file itself; a failed preload's error comes out of take().
#include "platform/sectionpreload.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include "support/tempdir.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>

using namespace tavrel;
namespace fs = std::filesystem;

namespace {

// Stands in for the JPEG loader: the picture's width is the file's length, so
// each test can tell which version of the file was read. A file reading "bad"
// fails as a corrupt picture does.
class FakeLoader {
public:
    std::atomic<int> calls{0};

    SectionPreloader::Loader fn()
    {
        return [this](const std::string &path, SectionView) {
            std::ifstream in(path, std::ios::binary);
            if (!in)
                throw LoadError("Cannot load the picture " + path + ": the file does not exist");
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            ++calls;
            if (content == "bad")
                throw LoadError("Cannot load the picture " + path + ": the picture data is corrupt");
            QImage image(static_cast<int>(content.size()), 1, QImage::Format_RGB32);
            image.fill(Qt::white);
            return SectionTiles::fromImage(image, 1);
        };
    }

    // Waits until the worker has read the file `n` times in all. The bound only
    // keeps a broken preloader from hanging the test run.
    void waitForCalls(int n) const
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (calls.load() < n && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(calls.load(), n) << "the preload never ran";
    }
};

class SectionPreloadTest : public ::testing::Test {
public:
    void SetUp() override { m_dir = m_temp.path(); }

    std::string path(const std::string &name = "tavrelb.jpg") const { return (m_dir / name).string(); }
    void write(const std::string &content, const std::string &name = "tavrelb.jpg") const
    {
        std::ofstream(path(name), std::ios::binary | std::ios::trunc) << content;
    }

    test::TempDir m_temp;
    fs::path m_dir;
};

} // namespace

TEST_F(SectionPreloadTest, UnchangedFileIsHandedOverWithoutASecondLoad)
{
    write("12345");
    FakeLoader loader;
    SectionPreloader preloader(loader.fn());
    preloader.prefetch(path());
    preloader.prefetch(path());   // already under way: no second decode
    loader.waitForCalls(1);
    preloader.prefetch(path());   // held and current: nothing to do
    EXPECT_TRUE(preloader.holds(path()));

    const auto image = preloader.take(path());
    EXPECT_EQ(image->width(), 5);
    EXPECT_EQ(loader.calls.load(), 1);
    // Handed over, not kept: the next take loads again.
    EXPECT_FALSE(preloader.holds(path()));
    EXPECT_EQ(preloader.take(path())->width(), 5);
    EXPECT_EQ(loader.calls.load(), 2);
}

TEST_F(SectionPreloadTest, TakeWithoutPrefetchOrForAnotherFileLoadsNow)
{
    write("123");
    write("1234567", "tavrela.jpg");
    FakeLoader loader;
    SectionPreloader preloader(loader.fn());
    EXPECT_EQ(preloader.take(path())->width(), 3);

    preloader.prefetch(path());
    loader.waitForCalls(2);
    EXPECT_EQ(preloader.take(path("tavrela.jpg"))->width(), 7);
    EXPECT_EQ(loader.calls.load(), 3);
    // The other file's preload is still there for its own switch.
    EXPECT_EQ(preloader.take(path())->width(), 3);
    EXPECT_EQ(loader.calls.load(), 3);
}

TEST_F(SectionPreloadTest, FileChangedSincePreloadIsLoadedAgain)
{
    struct Change {
        const char *name;
        std::function<void(SectionPreloadTest &)> apply;
        int expectedWidth;
    };
    const Change changes[] = {
        {"rewritten with other content", [](SectionPreloadTest &t) { t.write("123456789"); }, 9},
        {"touched only (same bytes, new time)",
         [](SectionPreloadTest &t) {
             struct stat st {};
             ASSERT_EQ(::stat(t.path().c_str(), &st), 0);
             const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 5, st.st_mtim.tv_nsec}};
             ASSERT_EQ(::utimensat(AT_FDCWD, t.path().c_str(), times, 0), 0);
         },
         5},
        {"replaced by another file of the same size and time",
         [](SectionPreloadTest &t) {
             struct stat st {};
             ASSERT_EQ(::stat(t.path().c_str(), &st), 0);
             t.write("abcde", "new.jpg");
             const timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, t.path("new.jpg").c_str(), times, 0), 0);
             fs::rename(t.path("new.jpg"), t.path());
         },
         5},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        write("12345");
        FakeLoader loader;
        SectionPreloader preloader(loader.fn());
        preloader.prefetch(path());
        loader.waitForCalls(1);
        c.apply(*this);
        EXPECT_EQ(preloader.take(path())->width(), c.expectedWidth);
        EXPECT_EQ(loader.calls.load(), 2) << "the changed file was not read again";
    }
}

TEST_F(SectionPreloadTest, FileRemovedSincePreloadFailsAtTheSwitch)
{
    write("12345");
    FakeLoader loader;
    SectionPreloader preloader(loader.fn());
    preloader.prefetch(path());
    loader.waitForCalls(1);
    fs::remove(path());
    try {
        preloader.take(path());
        FAIL() << "the removed file was served from the preload";
    } catch (const LoadError &e) {
        EXPECT_NE(std::string(e.what()).find("does not exist"), std::string::npos) << e.what();
    }
}

TEST_F(SectionPreloadTest, PreloadErrorIsKeptAndThrownAtTheSwitch)
{
    write("bad");
    FakeLoader loader;
    SectionPreloader preloader(loader.fn());
    preloader.prefetch(path());
    loader.waitForCalls(1);
    EXPECT_TRUE(preloader.holds(path()));
    try {
        preloader.take(path());
        FAIL() << "the failed preload was not reported";
    } catch (const LoadError &e) {
        EXPECT_NE(std::string(e.what()).find("corrupt"), std::string::npos) << e.what();
    }
    EXPECT_EQ(loader.calls.load(), 1) << "the error must come from the preload, not a second load";
    // Reported once: a later switch loads (and fails) on its own.
    EXPECT_THROW(preloader.take(path()), LoadError);
    EXPECT_EQ(loader.calls.load(), 2);
}

TEST_F(SectionPreloadTest, MissingFileIsNotPreloaded)
{
    FakeLoader loader;
    SectionPreloader preloader(loader.fn());
    preloader.prefetch(path());
    EXPECT_FALSE(preloader.holds(path()));
    EXPECT_EQ(loader.calls.load(), 0);
    EXPECT_THROW(preloader.take(path()), LoadError);
}

TEST_F(SectionPreloadTest, DestructionWaitsForARunningPreload)
{
    write("12345");
    std::atomic<bool> finished{false};
    {
        SectionPreloader preloader([&](const std::string &, SectionView) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
            return SectionTiles::fromImage(QImage(1, 1, QImage::Format_RGB32), 1);
        });
        preloader.prefetch(path());
    }
    EXPECT_TRUE(finished.load());
}

TEST(SectionToPrefetch, NamesTheSectionOfTheComingSwitch)
{
    struct Row {
        int position, flag;
        bool forward;
        std::optional<Section> expected;
    };
    const Row rows[] = {
        {0, 0, true, std::nullopt},
        {SectionSplit - PrefetchDistance, 0, true, std::nullopt},
        {SectionSplit - PrefetchDistance + 1, 0, true, Section::B},
        {SectionSplit, 0, true, Section::B},
        {SectionSplit - 1, 0, false, std::nullopt},          // heading for 0: no switch ahead
        {SectionSplit + 1, 1, true, std::nullopt},           // just switched: A is far ahead
        {WrapPosition - PrefetchDistance, 1, true, std::nullopt},
        {WrapPosition - PrefetchDistance + 1, 1, true, Section::A},
        {WrapPosition, 1, true, Section::A},
        {SectionSplit + PrefetchDistance - 1, 1, false, Section::A},
        {SectionSplit + PrefetchDistance, 1, false, std::nullopt},
        {WrapPosition, 1, false, std::nullopt},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "position " << r.position << " flag " << r.flag << " forward " << r.forward);
        EXPECT_EQ(sectionToPrefetch(r.position, r.flag, r.forward), r.expected);
    }
}

TEST_F(SectionPreloadTest, RefusedWorkerThreadFallsBackToALoadAtTheSwitch)
{
    // The system refuses the first thread: prefetch throws nothing, nothing is
    // held, the switch loads the file itself (its error as usual), and a later
    // prefetch preloads again.
    write("1234");
    write("bad", "tavrela.jpg");
    FakeLoader loader;
    int refusals = 1;
    SectionPreloader preloader(loader.fn(), [&refusals](std::function<void()> work) {
        if (refusals-- > 0)
            throw std::system_error(EAGAIN, std::generic_category(), "thread");
        return std::thread(std::move(work));
    });
    EXPECT_NO_THROW(preloader.prefetch(path()));
    EXPECT_FALSE(preloader.holds(path()));
    EXPECT_EQ(preloader.take(path())->width(), 4);
    EXPECT_EQ(loader.calls.load(), 1);

    preloader.prefetch(path());
    loader.waitForCalls(2);
    EXPECT_TRUE(preloader.holds(path()));
    EXPECT_EQ(preloader.take(path())->width(), 4);
    EXPECT_EQ(loader.calls.load(), 2);

    refusals = 1;
    preloader.prefetch(path("tavrela.jpg"));
    EXPECT_THROW(preloader.take(path("tavrela.jpg")), LoadError);
}
