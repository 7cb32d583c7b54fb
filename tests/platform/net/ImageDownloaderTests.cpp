/*
 * Tests ImageDownloader, ImageFiller, ImageMemoryCache and ImageDecoder against a local
 * ContentServer serving small solid-colour PNGs. The fixture points the sandbox home at a fresh
 * temp directory for each test, so the disk cache under Caches/TestImages always starts empty. The
 * filler puts pictures on views through the shared downloader. Views are told apart by their
 * image's source name: "placeholder.png" for the placeholder, and the address for a downloaded
 * picture. The usual order is to call setImage or downloadWithURL, check what shows at once,
 * settle by waiting for background threads to go idle, then check the view, both caches, the
 * server's request counts and what delegates recorded.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageDecoder.h"
#include "platform/net/ImageDownloader.h"
#include "platform/net/ImageMemoryCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageFiller.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewDescription.h"
#include "support/ClosedPort.h"
#include "support/ContentServer.h"
#include "support/Pictures.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

using foundation::RunLoop;
using graphics::Color;
using graphics::Image;
using graphics::ImagePtr;
using namespace net;
using support::ContentServer;
using support::Reply;
namespace fs = std::filesystem;

namespace {

// Encodes a size-by-size square of one colour as PNG and copies the bytes into a string, for
// server replies and byte-for-byte comparisons.
std::string pngBytes(Color color, double size = 4)
{
    auto bytes = Image::solid({ size, size }, color)->encodePng();
    return { bytes->begin(), bytes->end() };
}

// Returns the source name of the image the view describes, or "(none)" when it shows no image.
std::string shown(const ui::View& view)
{
    ui::ViewDescription description;
    view.describe(description);
    return description.image.value_or("(none)");
}

// Records what a delegate heard, in order.
class RecordingDelegate : public ImageDownloaderDelegate {
public:
    void didFinishWithImage(const std::string& address, const ImagePtr& image) override
    {
        // The image's source is included so the tests can check that a downloaded picture is named
        // by its address.
        events.push_back("finished " + address + " as " + image->source());
    }
    void didFailWithError(const std::string& address, const ImageDownloadError& error) override
    {
        events.push_back("failed " + address);
        kinds.push_back(error.kind);
    }
    // Events keep arrival order across success and failure; kinds gets one entry per failure only.
    std::vector<std::string> events;
    std::vector<ImageDownloadErrorKind> kinds;
};

class ImageDownloaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        RunLoop::adoptCurrentThread();
        RunLoop::main().reset();
        // The pid and the test name make the directory unique to this run and test, and remove_all
        // clears anything a crashed earlier run left.
        m_root = fs::temp_directory_path() / ("image-downloader-" + std::to_string(::getpid()) + "-"
            + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        // Sandbox::caches then lies under m_root, which is where the downloader's disk cache goes
        // (checked further down).
        ASSERT_TRUE(foundation::Sandbox::setHome(m_root));
        ASSERT_TRUE(m_server.start());
        m_server.reply("/red.png", Reply::bytes(pngBytes(Color::red()), "image/png"));
        m_server.reply("/blue.png", Reply::bytes(pngBytes(Color::blue()), "image/png"));
        // An HTML reply with a success status is what should produce NotAnImage rather than
        // HttpStatus.
        m_server.reply("/page.html", Reply::html("<html>not a picture</html>"));
    }
    void TearDown() override
    {
        // Background writes must finish before m_root is removed below, or they could recreate
        // files after cleanup.
        EXPECT_TRUE(foundation::Thread::waitForIdle(support::waitCeiling));
        RunLoop::main().reset();
        fs::remove_all(m_root);
    }

    // In a void helper, a failed ASSERT returns only from settle; the calling test keeps running
    // and is marked failed.
    static void settle() { ASSERT_TRUE(foundation::Thread::waitForIdle(support::waitCeiling)); }

    std::size_t requestsFor(std::string_view path) const { return m_server.requestsTo(path).size(); }

    fs::path m_root;
    ContentServer m_server;
    // "TestImages" names the folder under Sandbox::caches that holds this downloader's files.
    ImageDownloader m_downloader { "TestImages" };
    // Members are built in declaration order, so the downloader exists before the filler that
    // takes it, and it is destroyed after the filler.
    ui::ImageFiller m_filler { m_downloader };
    // The name "placeholder.png" is what shown() reports while a load is pending or has failed.
    ImagePtr m_placeholder = Image::solid({ 2, 2 }, Color::gray(), 1, "placeholder.png");
};

TEST_F(ImageDownloaderTest, FillShowsThePlaceholderThenThePictureAndCachesItInMemoryAndOnDisk)
{
    auto address = m_server.url("/red.png");
    auto first = ui::ImageView::create({ 0, 0, 40, 40 });
    m_filler.setImage(*first, address, m_placeholder);
    EXPECT_EQ(shown(*first), "placeholder.png");
    settle();
    EXPECT_EQ(shown(*first), address) << "the picture is named by its address";
    // Compares one pixel with a freshly made red pixel, so the decoded content is checked, not
    // just the name.
    EXPECT_EQ(first->image()->pixelAt(0, 0), Image::solid({ 1, 1 }, Color::red())->pixelAt(0, 0));
    EXPECT_TRUE(fs::exists(m_downloader.diskCachePath(address)));
    EXPECT_EQ(m_downloader.diskCachePath(address).parent_path(), foundation::Sandbox::caches() / "TestImages");

    // A memory hit shows at once, without the placeholder and without a request.
    auto second = ui::ImageView::create({ 0, 0, 40, 40 });
    m_filler.setImage(*second, address, m_placeholder);
    // A memory hit is applied inside setImage itself, with no settle, and the placeholder is never
    // shown.
    EXPECT_EQ(shown(*second), address);

    // A disk hit arrives from the background, still without a request.
    m_downloader.clearMemory();
    EXPECT_FALSE(m_downloader.memoryCachedImage(address));
    auto third = ui::ImageView::create({ 0, 0, 40, 40 });
    m_filler.setImage(*third, address, m_placeholder);
    // After clearMemory, the picture comes from disk off the main thread, so the placeholder shows
    // until settle.
    EXPECT_EQ(shown(*third), "placeholder.png");
    settle();
    EXPECT_EQ(shown(*third), address);
    // One request over all three views proves the second and third were served from the caches.
    EXPECT_EQ(requestsFor("/red.png"), 1u);

    m_downloader.clearMemory();
    // cachedImage reads disk synchronously and, as checked next, puts the result back in memory.
    auto cached = m_downloader.cachedImage(address);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->source(), address);
    EXPECT_EQ(m_downloader.memoryCachedImage(address), cached) << "a disk read fills the memory cache";
    EXPECT_EQ(requestsFor("/red.png"), 1u);
}

TEST_F(ImageDownloaderTest, ButtonsAreFilledPerStateAndPlace)
{
    auto red = m_server.url("/red.png");
    auto blue = m_server.url("/blue.png");
    auto button = ui::Button::create({ 0, 0, 40, 40 });
    m_filler.setImage(*button, red, m_placeholder, ui::ControlState::Normal);
    m_filler.setBackgroundImage(*button, blue, nullptr, ui::ControlState::Selected);
    // Only the Normal foreground gets the placeholder; the Selected background was given nullptr.
    EXPECT_EQ(button->imageForState(ui::ControlState::Normal), m_placeholder);
    settle();
    EXPECT_EQ(button->imageForState(ui::ControlState::Normal)->source(), red);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlState::Selected)->source(), blue);
    // A background set only for Selected must not leak into the Normal state.
    EXPECT_EQ(button->backgroundImageForState(ui::ControlState::Normal), nullptr);
}

TEST_F(ImageDownloaderTest, FailedLoadsKeepThePlaceholderAndTellTheDelegate)
{
    support::ClosedPort closed;
    struct Case {
        std::string address;
        std::optional<ImageDownloadErrorKind> kind;
    } cases[] = {
        { m_server.url("/missing.png"), ImageDownloadErrorKind::HttpStatus },
        { m_server.url("/page.html"), ImageDownloadErrorKind::NotAnImage },
        { closed.baseUrl() + "/red.png", ImageDownloadErrorKind::Transfer },
        { "", ImageDownloadErrorKind::BadAddress },
        { "http://exa mple.com/a.png", ImageDownloadErrorKind::BadAddress },
        { "file:///etc/passwd", ImageDownloadErrorKind::BadAddress },
        { "(null)", ImageDownloadErrorKind::BadAddress },
    };
    // Each case starts with an old picture so the test can see setImage replace it with the
    // placeholder at once. The filler and a direct downloadWithURL ask for the same address, yet
    // the delegate must hear exactly one failure.
    for (const auto& c : cases) {
        auto view = ui::ImageView::create({ 0, 0, 40, 40 });
        view->setImage(Image::solid({ 1, 1 }, Color::red(), 1, "old.png"));
        auto delegate = std::make_shared<RecordingDelegate>();
        m_filler.setImage(*view, c.address, m_placeholder);
        m_downloader.downloadWithURL(c.address, delegate);
        EXPECT_EQ(shown(*view), "placeholder.png") << c.address;
        settle();
        EXPECT_EQ(shown(*view), "placeholder.png") << c.address;
        EXPECT_EQ(delegate->events, std::vector<std::string> { "failed " + c.address }) << c.address;
        EXPECT_EQ(delegate->kinds, std::vector<ImageDownloadErrorKind> { *c.kind }) << c.address;
        EXPECT_FALSE(m_downloader.cachedImage(c.address)) << c.address;
    }
    // Content that was not a picture must not have been stored on disk.
    EXPECT_FALSE(fs::exists(m_downloader.diskCachePath(m_server.url("/page.html"))));

    // Without a placeholder the view shows nothing rather than its old picture.
    auto view = ui::ImageView::create({ 0, 0, 40, 40 });
    view->setImage(Image::solid({ 1, 1 }, Color::red(), 1, "old.png"));
    // With a nullptr placeholder, the old picture is cleared at once, and a failed load leaves the
    // view empty.
    m_filler.setImage(*view, m_server.url("/missing.png"), nullptr);
    settle();
    EXPECT_EQ(view->image(), nullptr);
}

TEST_F(ImageDownloaderTest, APictureBombKeepsThePlaceholderAndStaysOutOfTheCaches)
{
    // A 4097×4097 blank PNG compresses to a small file but would decode to a very large image. The
    // size assert shows the rejection comes from the decoded dimensions, not from the download
    // size.
    const std::string bomb = support::blankPng(4097, 4097);
    ASSERT_LT(bomb.size(), 100u * 1024);
    m_server.reply("/bomb.png", Reply::bytes(bomb, "image/png"));
    const auto address = m_server.url("/bomb.png");
    auto view = ui::ImageView::create({ 0, 0, 40, 40 });
    auto delegate = std::make_shared<RecordingDelegate>();

    m_filler.setImage(*view, address, m_placeholder);
    m_downloader.downloadWithURL(address, delegate);
    settle();
    // Runs anything still queued on the main loop, so a late delivery would show before the
    // checks.
    RunLoop::main().runPending();

    EXPECT_EQ(shown(*view), "placeholder.png");
    EXPECT_EQ(delegate->kinds, std::vector<ImageDownloadErrorKind> { ImageDownloadErrorKind::NotAnImage });
    EXPECT_FALSE(fs::exists(m_downloader.diskCachePath(address)));
    EXPECT_FALSE(m_downloader.cachedImage(address));
}

TEST_F(ImageDownloaderTest, AReusedViewShowsOnlyTheLastAddressItWasGiven)
{
    m_server.reply("/slow.png", Reply::bytes(pngBytes(Color::green()), "image/png"));
    m_server.delay("/slow.png", 0.4);
    auto blue = m_server.url("/blue.png");
    // Preloads blue into memory with a throwaway view, so the third case has a real memory hit.
    m_filler.setImage(*ui::ImageView::create(), blue, nullptr);
    settle();
    ASSERT_TRUE(m_downloader.memoryCachedImage(blue));

    // "slow" stands for a picture that arrives 0.4 s late, a fresh address in every case.
    auto red = m_server.url("/red.png");
    struct Case {
        std::string name;
        std::string first;
        std::string second;
        std::string expected;
    } cases[] = {
        { "a slow load overtaken by a fast one", "slow", red, red },
        { "a fast load arriving while the view waits for a slow one", red, "slow", "slow" },
        { "a slow load followed by a picture in memory", "slow", blue, blue },
        { "a slow load followed by an unusable address", "slow", "not an address", "placeholder.png" },
        { "a slow load followed by the same address", "slow", "slow", "slow" },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // A distinct query per case gives a fresh address, so no case can reuse an earlier case's
        // download or cache entry.
        auto slow = m_server.url("/slow.png?case=" + std::to_string(i));
        auto resolve = [&](const std::string& address) { return address == "slow" ? slow : address; };
        // Both caches are cleared so nothing slow from earlier survives, then blue is loaded again
        // so it alone is in memory.
        m_downloader.clearMemory();
        m_downloader.clearDisk();
        m_filler.setImage(*ui::ImageView::create(), blue, nullptr);
        settle();
        auto view = ui::ImageView::create({ 0, 0, 40, 40 });
        m_filler.setImage(*view, resolve(c.first), m_placeholder);
        // The second address must win even when the first one's picture arrives later. In the
        // fourth case an unusable address leaves the placeholder showing.
        m_filler.setImage(*view, resolve(c.second), m_placeholder);
        settle();
        EXPECT_EQ(shown(*view), resolve(c.expected)) << c.name;
    }

    // A view gone before its picture arrives is simply skipped.
    auto doomed = ui::ImageView::create({ 0, 0, 40, 40 });
    m_filler.setImage(*doomed, m_server.url("/slow.png?gone"), m_placeholder);
    doomed.reset();
    settle();
    // The download still completes and fills the memory cache after its view is destroyed.
    EXPECT_TRUE(m_downloader.memoryCachedImage(m_server.url("/slow.png?gone")));
}

TEST_F(ImageDownloaderTest, ConcurrentRequestsForOneAddressShareOneDownload)
{
    m_server.reply("/slow.png", Reply::bytes(pngBytes(Color::green()), "image/png"));
    m_server.delay("/slow.png", 0.3);
    auto address = m_server.url("/slow.png");
    auto a = ui::ImageView::create({ 0, 0, 40, 40 });
    auto b = ui::ImageView::create({ 0, 0, 40, 40 });
    auto delegate = std::make_shared<RecordingDelegate>();
    m_filler.setImage(*a, address, m_placeholder);
    m_filler.setImage(*b, address, m_placeholder);
    m_downloader.downloadWithURL(address, delegate);
    settle();
    EXPECT_EQ(shown(*a), address);
    EXPECT_EQ(shown(*b), address);
    // Both views hold the same image object, and the server saw one request, so one download
    // served all three requesters.
    EXPECT_EQ(a->image(), b->image());
    EXPECT_EQ(delegate->events, std::vector<std::string> { "finished " + address + " as " + address });
    EXPECT_EQ(requestsFor("/slow.png"), 1u);
}

TEST_F(ImageDownloaderTest, DelegatesHearOnTheMainLoopUnlessCancelledOrGone)
{
    m_server.reply("/slow.png", Reply::bytes(pngBytes(Color::green()), "image/png"));
    m_server.delay("/slow.png", 0.3);
    auto slow = m_server.url("/slow.png");
    auto red = m_server.url("/red.png");
    // Red is put in memory first, so its deliveries below are memory hits, while slow needs a real
    // download.
    m_filler.setImage(*ui::ImageView::create(), red, nullptr);
    settle();

    auto kept = std::make_shared<RecordingDelegate>();
    auto cancelled = std::make_shared<RecordingDelegate>();
    auto gone = std::make_shared<RecordingDelegate>();
    for (auto* address : { &slow, &red }) {
        m_downloader.downloadWithURL(*address, kept);
        m_downloader.downloadWithURL(*address, cancelled);
        m_downloader.downloadWithURL(*address, gone);
    }
    // The failure for this unusable address must also be silenced by the cancel below.
    m_downloader.downloadWithURL("bad address", cancelled);
    EXPECT_TRUE(kept->events.empty()) << "a memory hit is still told on a later loop turn";
    m_downloader.cancelForDelegate(cancelled.get());
    // Dropping the only reference before settle checks that a destroyed delegate is skipped
    // without harm.
    gone.reset();
    settle();

    // Red is told before slow because its memory hit is delivered on the next loop turn, while
    // slow waits 0.3 on the server.
    EXPECT_EQ(kept->events, (std::vector<std::string> { "finished " + red + " as " + red, "finished " + slow + " as " + slow }));
    EXPECT_TRUE(cancelled->events.empty());

    // Cancelling covers only the requests made so far.
    m_downloader.downloadWithURL(red, cancelled);
    settle();
    EXPECT_EQ(cancelled->events, std::vector<std::string> { "finished " + red + " as " + red });
}

TEST_F(ImageDownloaderTest, ACorruptDiskFileIsAMissAndIsReplaced)
{
    auto address = m_server.url("/red.png");
    auto path = m_downloader.diskCachePath(address);
    // Three kinds of bad file (foreign bytes, a PNG cut to 30 bytes, and an empty file) must each
    // read as a miss and be deleted.
    for (std::string corrupt : { std::string("garbage"), pngBytes(Color::blue()).substr(0, 30), std::string() }) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << corrupt;
        EXPECT_FALSE(m_downloader.cachedImage(address));
        EXPECT_FALSE(fs::exists(path)) << "a file that does not decode is removed";
    }

    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << "garbage";
    auto view = ui::ImageView::create({ 0, 0, 40, 40 });
    m_filler.setImage(*view, address, m_placeholder);
    settle();
    EXPECT_EQ(shown(*view), address);
    // A garbage file counts as a miss for the filler too, so exactly one request is made and the
    // view still gets the picture.
    EXPECT_EQ(requestsFor("/red.png"), 1u);
    auto bytes = foundation::Sandbox::readFile(path);
    ASSERT_TRUE(bytes);
    // The stored file equals the server's bytes exactly, so the disk cache keeps the downloaded
    // data rather than re-encoding it.
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), pngBytes(Color::red()));

    // An emptied Caches folder is made again at the next store.
    fs::remove_all(foundation::Sandbox::caches());
    m_downloader.clearMemory();
    m_filler.setImage(*view, m_server.url("/blue.png"), m_placeholder);
    settle();
    EXPECT_TRUE(fs::exists(m_downloader.diskCachePath(m_server.url("/blue.png"))));
}

TEST(ImageMemoryCacheTests, KeepsTheMostRecentlyUsedWithinItsCapacity)
{
    // At 16 bytes for a 2×2 image, a capacity of 48 holds three pictures.
    auto picture = [](const char* name) { return Image::solid({ 2, 2 }, Color::red(), 1, name); }; // 16 bytes each
    ImageMemoryCache cache(48);
    cache.put("a", picture("a"));
    cache.put("b", picture("b"));
    cache.put("c", picture("c"));
    EXPECT_TRUE(cache.get("a"));
    // Reading "a" made it most recent, so adding "d" evicts "b", the least recently used.
    cache.put("d", picture("d"));
    struct Case {
        const char* address;
        bool kept;
    } cases[] = { { "a", true }, { "b", false }, { "c", true }, { "d", true } };
    for (const auto& c : cases)
        EXPECT_EQ(bool(cache.get(c.address)), c.kept) << c.address;
    EXPECT_EQ(cache.cost(), 48u);

    // A 10×10 image costs 400 bytes at the same 4 bytes a pixel, above the whole capacity of 48,
    // so it is not stored and evicts nothing.
    cache.put("huge", Image::solid({ 10, 10 }, Color::red()));
    EXPECT_FALSE(cache.get("huge"));
    EXPECT_TRUE(cache.get("d"));
    // Shrinking to 16 bytes keeps one picture, "d", because it was read last.
    cache.setCapacity(16);
    EXPECT_TRUE(cache.get("d")) << "the most recently used stays";
    EXPECT_FALSE(cache.get("a"));
    cache.clear();
    EXPECT_FALSE(cache.get("d"));
    EXPECT_EQ(cache.cost(), 0u);
}

class RecordingDecoderDelegate : public ImageDecoderDelegate {
public:
    void didFinishDecodingImage(const ImagePtr& image) override
    {
        onMain = RunLoop::isMainThread();
        // Records "(none)" when the decoder delivers a null image, which is how a failed decode is
        // seen.
        results.push_back(image ? image->source() : "(none)");
    }
    std::vector<std::string> results;
    bool onMain = false;
};

TEST(ImageDecoderTests, DecodesForADelegateOnTheMainLoop)
{
    RunLoop::adoptCurrentThread();
    RunLoop::main().reset();
    auto delegate = std::make_shared<RecordingDecoderDelegate>();
    auto gone = std::make_shared<RecordingDecoderDelegate>();
    ImageDecoder::decodeImage(Image::solid({ 1, 1 }, Color::red(), 1, "held.png"), delegate);
    // The address becomes the decoded image's source name, "@2x" included.
    ImageDecoder::decodeData(pngBytes(Color::red()), "http://h/p@2x.png", delegate);
    ImageDecoder::decodeData("not a picture", "http://h/q.png", delegate);
    // The delegate passed here is released before the loop runs, so its result must never be
    // recorded.
    ImageDecoder::decodeData(pngBytes(Color::red()), "http://h/r.png", gone);
    gone.reset();
    EXPECT_TRUE(delegate->results.empty());
    ASSERT_TRUE(foundation::Thread::waitForIdle(support::waitCeiling));
    // The held image is expected to be delivered first; the order of the two decodeData results is
    // not fixed, so only those are sorted.
    std::sort(delegate->results.begin() + 1, delegate->results.end());
    EXPECT_EQ(delegate->results, (std::vector<std::string> { "held.png", "(none)", "http://h/p@2x.png" }));
    EXPECT_TRUE(delegate->onMain);
    // This test has no fixture TearDown, so it resets the main loop itself.
    RunLoop::main().reset();
}

}
