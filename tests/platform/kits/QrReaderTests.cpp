/*
 * Checks the QR scanner and the reader screen built on it. The scanner turns an image into symbols
 * carrying a type and decoded text; its symbologies are switched through setSymbology, and
 * greyPixels gives the grey frame it reads. Once presented, a reader is the front-most reader:
 * scanImageFile reads a picture file, returns an outcome and passes any read to the delegate, or
 * dismisses the reader when there is no delegate. A decoder module whose paths cannot be loaded
 * leaves the scanner finding nothing and logs the reason.
 */
#include "platform/foundation/Log.h"
#include "platform/kits/QrDecoderModule.h"
#include "platform/kits/QrReader.h"
#include "platform/ui/Window.h"
#include "support/CodePicture.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using kits::QrReader;
using kits::QrScanner;
using kits::Symbology;
using kits::SymbologyConfig;
using support::CodePicture;
using support::Simulator;

namespace {

// Keeps only the decoded text in scan order, so expectations ignore every other symbol field.
std::vector<std::string> texts(const std::vector<kits::QrSymbol>& symbols)
{
    std::vector<std::string> out;
    for (const auto& symbol : symbols)
        out.push_back(symbol.data);
    return out;
}

class RecordingReaderDelegate : public kits::QrReaderDelegate {
public:
    // Each read is stored as one list of texts, so a frame holding two codes would appear as a
    // single entry.
    void didFinishPickingMediaWithInfo(QrReader&, const kits::QrReaderInfo& info) override { reads.push_back(texts(info.results)); }
    void imagePickerControllerDidCancel(QrReader&) override { ++cancels; }

    std::vector<std::vector<std::string>> reads;
    int cancels = 0;
};

}

TEST(QrReaderTests, TheScannerReadsQrCodesAndFindsNothingInOtherPictures)
{
    // A UTF-8 card text with full-width punctuation and a full-width space, to check that
    // multi-byte text survives a round trip.
    const char* card = "姓名：张三先生　;华信科技;经理;手机号码:13800138000;电子邮箱:zs@example.com";
    const struct {
        const char* name;
        std::optional<graphics::Image> picture;
        std::vector<std::string> read;
    } cases[] = {
        { "address", CodePicture::qr("http://example.com/news?id=7&x=1"), { "http://example.com/news?id=7&x=1" } },
        { "UTF-8 card", CodePicture::qr(card), { card } },
        { "small modules", CodePicture::qr("tel://4008001234", 2), { "tel://4008001234" } },
        { "short UTF-8", CodePicture::qr("赵六"), { "赵六" } },
        { "ISO-8859-1 bytes", CodePicture::qr("caf\xe9 cr\xe8me"), { "café crème" } },
        // Byte runs shaped like UTF-8 that it forbids: a surrogate, and overlong three- and four-byte forms.
        { "surrogate bytes", CodePicture::qr("\xed\xa0\x80 x"), { "í\u00a0\u0080 x" } },
        { "overlong bytes", CodePicture::qr("\xe0\x80\xaf\xf0\x80\x80\xaf"), { "à\u0080\u00afð\u0080\u0080\u00af" } },
        { "blank", CodePicture::blank(200, 200), {} },
        { "one pixel", CodePicture::blank(1, 1), {} },
    };
    QrScanner scanner;
    for (const auto& c : cases) {
        // Guards against a picture that could not be made, before it is dereferenced.
        ASSERT_TRUE(c.picture) << c.name;
        auto symbols = scanner.scanImage(*c.picture);
        EXPECT_EQ(texts(symbols), c.read) << c.name;
        // Every symbol read from these pictures must be typed as a QR code.
        for (const auto& symbol : symbols)
            EXPECT_EQ(symbol.type, Symbology::QrCode);
    }
}

TEST(QrReaderTests, InterleavedTwoOfFiveReadsOnlyWhileItIsSwitchedOn)
{
    auto bars = CodePicture::interleaved2of5("1234567890");
    ASSERT_TRUE(bars);
    QrScanner scanner;
    auto symbols = scanner.scanImage(*bars);
    ASSERT_EQ(symbols.size(), 1u) << "zbar reads it by default";
    EXPECT_EQ(symbols[0].type, Symbology::I25);
    EXPECT_EQ(symbols[0].data, "1234567890");

    // Enable with the value 0 switches I25 off, and the call reports success.
    ASSERT_TRUE(scanner.setSymbology(Symbology::I25, SymbologyConfig::Enable, 0));
    EXPECT_TRUE(scanner.scanImage(*bars).empty());
    // Turning I25 off leaves QR reading on.
    EXPECT_EQ(texts(scanner.scanImage(*CodePicture::qr("still read"))), std::vector<std::string> { "still read" });
    EXPECT_FALSE(scanner.setSymbology(Symbology::I25, static_cast<SymbologyConfig>(0x7f), 1)) << "zbar refuses it";
}

TEST(QrReaderTests, GreyFramesTreatTransparencyAsWhite)
{
    // Three RGBA pixels: opaque black, opaque white and fully transparent black; the transparent
    // one becomes 255 like white, not 0 like its colour.
    graphics::Image picture(3, 1, { 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 0 });
    EXPECT_EQ(QrScanner::greyPixels(picture), (std::vector<std::uint8_t> { 0, 255, 255 }));
}

TEST(QrReaderTests, AFrontMostReaderHandsFramesWithACodeToItsDelegate)
{
    Simulator simulator;
    auto root = ui::ViewController::create();
    simulator.showController(root);
    auto reader = QrReader::create();
    auto delegate = std::make_shared<RecordingReaderDelegate>();
    reader->setReaderDelegate(delegate);
    EXPECT_EQ(QrReader::frontMost(), nullptr) << "not presented yet";
    root->presentViewController(reader, false);
    // Presenting makes the reader front-most, and it is the same object that was created.
    ASSERT_EQ(QrReader::frontMost(), reader);

    auto code = simulator.home() / "code.png";
    auto blank = simulator.home() / "blank.png";
    auto text = simulator.home() / "notes.txt";
    ASSERT_TRUE(CodePicture::writePng(*CodePicture::qr("http://example.com/"), code));
    ASSERT_TRUE(CodePicture::writePng(CodePicture::blank(120, 120), blank));
    std::ofstream(text) << "not a picture";
    // Only a picture with a code reaches the delegate: a blank picture gives NoCode, while a text
    // file and a missing path both give NotAPicture.
    EXPECT_EQ(reader->scanImageFile(blank), QrReader::FrameOutcome::NoCode);
    EXPECT_EQ(reader->scanImageFile(text), QrReader::FrameOutcome::NotAPicture);
    EXPECT_EQ(reader->scanImageFile((simulator.home() / "missing.png").string()), QrReader::FrameOutcome::NotAPicture);
    EXPECT_TRUE(delegate->reads.empty());
    EXPECT_EQ(reader->scanImageFile(code), QrReader::FrameOutcome::Read);
    EXPECT_EQ(delegate->reads, (std::vector<std::vector<std::string>> { { "http://example.com/" } }));

    auto overlay = ui::View::create({ 0, 0, 320, 420 });
    // The overlay goes just under the last subview, so the controls stay above it.
    reader->setCameraOverlayView(overlay);
    auto& subviews = reader->view()->subviews();
    ASSERT_GE(subviews.size(), 2u);
    EXPECT_EQ(subviews[subviews.size() - 2].get(), overlay.get()) << "the overlay lies below the controls";
    // A tap on the Cancel control reaches the delegate's cancel callback exactly once.
    ASSERT_TRUE(simulator.tapText("Cancel"));
    EXPECT_EQ(delegate->cancels, 1);
    reader->setShowsZBarControls(false);
    // With the controls off, no Cancel text is left anywhere in the simulator's view tree.
    EXPECT_EQ(simulator.tree().find("Cancel"), std::string::npos);
}

TEST(QrReaderTests, WithoutItsDecoderModuleAReaderFindsNoCodeAndTheLogSaysWhy)
{
    Simulator simulator;
    auto root = ui::ViewController::create();
    simulator.showController(root);
    auto code = simulator.home() / "code.png";
    ASSERT_TRUE(CodePicture::writePng(*CodePicture::qr("http://example.com/"), code));
    // A file bearing the library's name but holding plain text, so the loader finds it and then
    // refuses it.
    auto notALibrary = simulator.home() / "text" / "libportal_zbar.so";
    std::filesystem::create_directories(notALibrary.parent_path());
    std::ofstream(notALibrary) << "not a library";
    const struct {
        const char* name;
        std::filesystem::path module;
        std::string logged;
    } cases[] = {
        { "missing", simulator.home() / "missing" / "libportal_zbar.so", "the code decoder cannot be loaded: libportal_zbar.so not found" },
        // The loader's reason names the file it refused.
        { "not a library", notALibrary, "the code decoder cannot be loaded: " + notALibrary.string() },
    };
    for (const auto& c : cases) {
        // The module gets only this one path, so its load fails in the way the case names.
        kits::QrDecoderModule module({ c.module });
        auto reader = QrReader::create();
        // The reader's scanner is replaced with one built on the failing module, before
        // presentation.
        reader->scanner() = QrScanner(module);
        auto delegate = std::make_shared<RecordingReaderDelegate>();
        reader->setReaderDelegate(delegate);
        root->presentViewController(reader, false);
        ASSERT_EQ(QrReader::frontMost(), reader) << c.name;
        // Capture begins here, so the expected message must be logged by the calls below, not by
        // building the module.
        foundation::LogCapture log;
        EXPECT_FALSE(reader->scanner().setSymbology(Symbology::QrCode, SymbologyConfig::Enable, 1)) << c.name;
        EXPECT_EQ(reader->scanImageFile(code), QrReader::FrameOutcome::NoCode) << c.name;
        EXPECT_TRUE(delegate->reads.empty()) << c.name;
        EXPECT_TRUE(log.contains(c.logged)) << c.name;
        // The module also keeps the reason in error(), for callers that read it without the log.
        EXPECT_NE(module.error().find(c.logged), std::string::npos) << c.name << ": " << module.error();
        // Each reader is dismissed and given time to go before the next case presents another.
        reader->dismissViewControllerAnimated(false);
        simulator.wait(1);
    }
}

TEST(QrReaderTests, WithoutADelegateAReadOrCancelDismissesTheReader)
{
    Simulator simulator;
    auto root = ui::ViewController::create();
    simulator.showController(root);
    auto code = simulator.home() / "code.png";
    ASSERT_TRUE(CodePicture::writePng(*CodePicture::qr("hello"), code));
    // Both ways out are tried, each with a new reader that has no delegate.
    for (bool read : { true, false }) {
        auto reader = QrReader::create();
        root->presentViewController(reader, false);
        if (read)
            EXPECT_EQ(reader->scanImageFile(code), QrReader::FrameOutcome::Read);
        else
            reader->cancel();
        // After the wait the dismissal has finished, and no reader is front-most.
        simulator.wait(1);
        EXPECT_EQ(QrReader::frontMost(), nullptr) << read;
    }
}
