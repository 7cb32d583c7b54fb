/*
 * Tests that shell command lines, parsed by CommandParser and run through Shell::execute against a
 * fresh Simulator, reach the front-most screen or the application delegate as device events:
 * pulls, scrolls, image picks, code scans, contacts, rotation, memory warnings, push and
 * notification events. Small controllers and delegates record what they receive, so each test
 * compares their logs or counters with the expected sequence. Each test first creates its
 * Simulator, then shows a controller, presents a picker or reader, or sets a delegate, and only
 * then runs commands. When nothing on screen can answer, each command must return a fixed error
 * text instead.
 */
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Image.h"
#include "platform/kits/AddressBook.h"
#include "platform/kits/ImagePicker.h"
#include "platform/kits/QrReader.h"
#include "platform/kits/PullToRefreshTable.h"
#include "platform/kits/PushClient.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/CommandParser.h"
#include "shell/Shell.h"
#include "support/CodePicture.h"
#include "support/RecordingController.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

using shell::CommandOutcome;
using shell::Shell;

namespace {

// Parses one line and executes it. A line that does not parse fails the test and yields a failure
// outcome, so callers never dereference an empty command.
CommandOutcome run(const std::string& line)
{
    const auto parsed = shell::CommandParser::parse(line);
    // The line itself is streamed into the failure message, so the report shows which command did
    // not parse.
    EXPECT_TRUE(parsed.command) << line;
    return parsed.command ? Shell::execute(*parsed.command) : CommandOutcome::failure("unparsed");
}

// A list screen as the application builds one: it forwards the scroll events to its pull-to-refresh table and
// records what the pulls started.
class PulledList : public ui::ViewController,
                   public ui::TableViewDataSource,
                   public ui::TableViewDelegate,
                   public kits::PullToRefreshTableDelegate {
public:
    explicit PulledList(CreateKey key)
        : ViewController(key)
    {
    }
    // Screens are built only through create(), which owns them in a shared_ptr; shared_from_this
    // in viewDidLoad needs that ownership.
    static std::shared_ptr<PulledList> create() { return std::make_shared<PulledList>(CreateKey {}); }

    void viewDidLoad() override
    {
        // shared_from_this returns the base type, so the pointer is cast back to PulledList and
        // can be handed over as each interface the table needs.
        auto self = std::static_pointer_cast<PulledList>(shared_from_this());
        // The table fills the screen's view and takes this screen as its pull delegate, its data
        // source and its delegate.
        table = kits::PullToRefreshTable::create(view()->bounds(), self);
        table->setDataSource(self);
        table->setDelegate(self);
        view()->addSubview(table);
    }

    // 30 rows of 60 points give 1800 points of content, the figure the scroll-to checks use (30 *
    // 60.0).
    int numberOfRowsInSection(ui::TableView&, int) override { return 30; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath&) override
    {
        auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
        return cell ? cell : ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Cell");
    }
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 60; }
    // As the table's delegate, this screen receives its scroll events and passes them back to the
    // table's own pull handling.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override { table->scrollViewDidScroll(scrollView); }
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) override { table->scrollViewDidEndDragging(scrollView); }
    // Each pull is logged and finished at once, so the next command finds the table idle; the test
    // expects exactly "down" then "up".
    void pullDownStarted(kits::PullToRefreshTable& pulled) override
    {
        pulls.push_back("down");
        pulled.finish();
    }
    void pullUpStarted(kits::PullToRefreshTable& pulled) override
    {
        pulls.push_back("up");
        pulled.finish();
    }

    std::shared_ptr<kits::PullToRefreshTable> table;
    std::vector<std::string> pulls;
};

// Keeps the edited image when the picker supplies one, else the original, and counts cancels.
class PickerAnswers : public kits::ImagePickerDelegate {
public:
    void didFinishPickingMediaWithInfo(kits::ImagePicker& picker, const foundation::Value& info, const kits::PickedMedia& media) override
    {
        picked = media.edited ? media.edited : media.original;
        // Recording comes first; the base delegate's handling still runs afterwards.
        ImagePickerDelegate::didFinishPickingMediaWithInfo(picker, info, media);
    }
    void imagePickerControllerDidCancel(kits::ImagePicker& picker) override
    {
        ++cancels;
        ImagePickerDelegate::imagePickerControllerDidCancel(picker);
    }

    graphics::ImagePtr picked;
    int cancels = 0;
};

}

// With only a plain controller on screen, every device command in the table must fail with its own
// message.
TEST(DeviceEventCommandTests, NothingToAnswerIsAnError)
{
    support::Simulator simulator;
    simulator.showController(ui::ViewController::create());
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        { "pull-down", "no pull-to-refresh table on screen" },
        { "pull-up", "no pull-to-refresh table on screen" },
        { "scroll-to 0", "no table on screen" },
        { "pick-image face.png", "no image picker on screen" },
        { "pick-cancel", "no image picker on screen" },
        { "scan-image code.png", "no code reader on screen" },
        { "scan-cancel", "no code reader on screen" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.line);
        const auto outcome = run(test.line);
        // ASSERT leaves the test before the missing error would be dereferenced on the next line.
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(*outcome.error, test.error);
    }
}

TEST(DeviceEventCommandTests, PullsAndScrollsReachTheFrontMostList)
{
    support::Simulator simulator;
    auto list = PulledList::create();
    simulator.showController(list);

    EXPECT_FALSE(run("pull-down").error);
    // Row 29 is the last row. Its bottom edge sits at 30 * 60 = 1800, so the visible bottom
    // (offset plus height) must reach 1800, with 0.5 points of slack.
    EXPECT_FALSE(run("scroll-to 29").error);
    const auto& table = *list->table;
    EXPECT_GE(table.contentOffset().y + table.bounds().height(), 30 * 60.0 - 0.5);
    EXPECT_FALSE(run("pull-up").error);
    EXPECT_EQ(list->pulls, (std::vector<std::string> { "down", "up" }));

    // Rows are numbered 0 to 29, so row 30 is one past the end and is refused.
    const auto beyond = run("scroll-to 30");
    ASSERT_TRUE(beyond.error);
    EXPECT_EQ(*beyond.error, "no row 30 in the table");
    EXPECT_FALSE(run("scroll-to 0").error);
    // Scrolling back to row 0 must return the offset to the top, again within 0.5 points.
    EXPECT_LE(table.contentOffset().y, 0.5);
}

TEST(DeviceEventCommandTests, PickImageAndPickCancelAnswerThePresentedPicker)
{
    support::Simulator simulator;
    auto root = ui::ViewController::create();
    simulator.showController(root);
    auto answers = std::make_shared<PickerAnswers>();
    // Builds a new picker on each call, presents it without animation, and settles the simulator
    // so the picker is front-most before any command runs.
    const auto present = [&] {
        auto picker = kits::ImagePicker::create();
        picker->setDelegate(answers);
        root->presentViewController(picker, false);
        simulator.settle();
    };
    const auto picture = foundation::Sandbox::documents() / "face.png";
    // A 3 by 3 RGBA image of 36 bytes, all 0x80, encoded as PNG; its width of 3 is checked after
    // the pick.
    const auto png = graphics::Image(3, 3, std::vector<std::uint8_t>(3 * 3 * 4, 0x80)).encodePng();
    ASSERT_TRUE(png && foundation::Sandbox::writeFileAtomically(picture, *png));
    const auto notPicture = foundation::Sandbox::documents() / "notes.txt";
    // A real file that is not an image, so the command must refuse it as not a picture rather than
    // as missing.
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(notPicture, std::string("plain words")));

    present();
    const auto refused = run("pick-image " + notPicture.string());
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(*refused.error, "not a picture: " + notPicture.string());
    const auto missing = run("pick-image " + (foundation::Sandbox::documents() / "missing.png").string());
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(*missing.error, "no such file: " + (foundation::Sandbox::documents() / "missing.png").string());
    // Both refusals leave nothing picked and leave the picker on screen, ready for the good file.
    EXPECT_FALSE(answers->picked);
    EXPECT_TRUE(kits::ImagePicker::frontMost());

    EXPECT_FALSE(run("pick-image " + picture.string()).error);
    ASSERT_TRUE(answers->picked);
    EXPECT_EQ(answers->picked->pixelWidth(), 3);
    // The picker leaves only after time passes, so the test waits a second before checking that it
    // is gone.
    simulator.wait(1);
    EXPECT_FALSE(kits::ImagePicker::frontMost());

    // A second picker covers the cancel path, which must call the delegate exactly once.
    present();
    EXPECT_FALSE(run("pick-cancel").error);
    EXPECT_EQ(answers->cancels, 1);
    simulator.wait(1);
    EXPECT_FALSE(kits::ImagePicker::frontMost());
}

namespace {

// Collects the data of every decoded symbol in order, and counts cancels.
class ReaderAnswers : public kits::QrReaderDelegate {
public:
    void didFinishPickingMediaWithInfo(kits::QrReader& reader, const kits::QrReaderInfo& info) override
    {
        for (const auto& symbol : info.results)
            read.push_back(symbol.data);
        QrReaderDelegate::didFinishPickingMediaWithInfo(reader, info);
    }
    void imagePickerControllerDidCancel(kits::QrReader& reader) override
    {
        ++cancels;
        QrReaderDelegate::imagePickerControllerDidCancel(reader);
    }

    std::vector<std::string> read;
    int cancels = 0;
};

}

TEST(DeviceEventCommandTests, ScanImageShowsAPictureToTheReaderAndScanCancelCancelsIt)
{
    support::Simulator simulator;
    auto root = ui::ViewController::create();
    simulator.showController(root);
    auto answers = std::make_shared<ReaderAnswers>();
    const auto present = [&] {
        auto reader = kits::QrReader::create();
        reader->setReaderDelegate(answers);
        // Unlike the picker helper, no settle follows presenting; the scan commands run right
        // after.
        root->presentViewController(reader, false);
    };
    const auto code = simulator.home() / "code.png";
    const auto blank = simulator.home() / "blank.png";
    const auto notPicture = simulator.home() / "notes.txt";
    // The code holds non-ASCII text with a semicolon, so the decoded string must come back byte
    // for byte.
    ASSERT_TRUE(support::CodePicture::writePng(*support::CodePicture::qr("名片;扫描"), code));
    ASSERT_TRUE(support::CodePicture::writePng(support::CodePicture::blank(100, 100), blank));
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(notPicture, std::string("plain words")));

    present();
    const auto refused = run("scan-image " + notPicture.string());
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(*refused.error, "not a picture: " + notPicture.string());
    const auto missing = run("scan-image " + (simulator.home() / "missing.png").string());
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(*missing.error, "no such file: " + (simulator.home() / "missing.png").string());
    // A readable picture with no code in it is not an error: nothing is read and the reader stays
    // up.
    EXPECT_FALSE(run("scan-image " + blank.string()).error) << "a frame without a code is no error";
    EXPECT_TRUE(answers->read.empty());
    EXPECT_TRUE(kits::QrReader::frontMost());
    EXPECT_FALSE(run("scan-image " + code.string()).error);
    // Only the picture with the code produces a result, exactly one symbol.
    EXPECT_EQ(answers->read, std::vector<std::string> { "名片;扫描" });
    simulator.wait(1);
    EXPECT_FALSE(kits::QrReader::frontMost());

    present();
    EXPECT_FALSE(run("scan-cancel").error);
    EXPECT_EQ(answers->cancels, 1);
    simulator.wait(1);
    EXPECT_FALSE(kits::QrReader::frontMost());
}

TEST(DeviceEventCommandTests, ContactsListsTheAddressBook)
{
    support::Simulator simulator;
    // An empty address book lists as an empty JSON array.
    EXPECT_EQ(run("contacts").output, "[]");
    auto book = kits::AddressBook::create();
    // One record with a first name, an empty last name, one mobile phone and one work email.
    book->addRecord({ "张三", "", { { kits::ContactLabel::Mobile, "13800138000" } }, { { kits::ContactLabel::Work, "zs@example.com" } } });
    // The record is saved before the second contacts command runs.
    ASSERT_TRUE(book->save());
    // The expected JSON lists the keys in alphabetical order and keeps the empty last name as an
    // empty string.
    EXPECT_EQ(run("contacts").output,
        R"([{"emails":[{"label":"work","value":"zs@example.com"}],"firstName":"张三","lastName":"",)"
        R"("phones":[{"label":"mobile","value":"13800138000"}]}])");
}

namespace {

// A screen that turns with the phone and logs the memory warnings it hears.
class TurningScreen : public support::RecordingController {
public:
    using RecordingController::RecordingController;
    // The screen is named "T", so its log entries carry that prefix, as in "T.memoryWarning".
    static std::shared_ptr<TurningScreen> create(std::vector<std::string>* log) { return make<TurningScreen>("T", log); }
    // Accepts every orientation, so each rotate command takes effect.
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) override { return true; }
};

}

TEST(DeviceEventCommandTests, RotateTurnsTheInterfaceAndMemoryWarningReachesTheScreens)
{
    support::Simulator simulator;
    std::vector<std::string> log;
    auto window = simulator.showController(TurningScreen::create(&log));

    // As the asserts show, "rotate left" gives LandscapeRight with 568 by 320 bounds, and "rotate
    // right" gives LandscapeLeft.
    EXPECT_FALSE(run("rotate left").error);
    EXPECT_EQ(window->interfaceOrientation(), ui::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(window->bounds(), (graphics::Rect { 0, 0, 568, 320 }));
    EXPECT_FALSE(run("rotate right").error);
    EXPECT_EQ(window->interfaceOrientation(), ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_FALSE(run("rotate portrait").error);
    // Portrait brings back the 320 by 568 bounds.
    EXPECT_EQ(window->bounds(), (graphics::Rect { 0, 0, 320, 568 }));
    const auto wrong = run("rotate upside-down");
    ASSERT_TRUE(wrong.error);
    EXPECT_EQ(*wrong.error, "rotate takes left, right or portrait, not upside-down");

    EXPECT_FALSE(run("memory-warning").error);
    // A single memory-warning command reaches the shown screen exactly once.
    EXPECT_EQ(std::count(log.begin(), log.end(), "T.memoryWarning"), 1);
}

namespace {

// Records what the system and the push service tell the application.
class RecordingApplication : public ui::ApplicationDelegate, public kits::PushClientDelegate {
public:
    // Writes each token byte as two lowercase hex digits; the buffer of 3 holds the two digits and
    // the terminator. From "apns-token 0aFF" the bytes 0x0a and 0xff give "token 0aff".
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const foundation::Data& token) override
    {
        std::string hex;
        for (const auto byte : token) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", byte);
            hex += pair;
        }
        events.push_back("token " + hex);
    }
    void didFailToRegisterForRemoteNotificationsWithError(ui::Application&, const std::string&) override { events.push_back("token failed"); }
    void didReceiveRemoteNotification(ui::Application&, const foundation::Value& userInfo) override
    {
        // Only the "payload" field is logged, so the notification with payload "p-1" logs
        // "notification p-1".
        events.push_back("notification " + foundation::describe(userInfo["payload"]));
    }
    void applicationDidEnterBackground(ui::Application&) override { events.push_back("background"); }
    void applicationDidBecomeActive(ui::Application&) override { events.push_back("active"); }
    void didRegisterClient(const std::string& clientId) override { events.push_back("client " + clientId); }
    void didReceivePayload(const std::string& payloadId, const std::string&) override { events.push_back("message " + payloadId); }

    std::vector<std::string> events;
};

}

TEST(DeviceEventCommandTests, PushAndNotificationEventsReachTheApplication)
{
    support::Simulator simulator;
    auto application = std::make_shared<RecordingApplication>();
    ui::Application::sharedApplication().setDelegate(application);

    // An error of nullptr means the command must succeed. "abc" fails for its odd digit count, and
    // "0g" fails for its non-hex digit.
    const struct {
        const char* line;
        const char* error; // nullptr: it works
    } cases[] = {
        { "apns-token 0aFF", nullptr },
        { "apns-token abc", "a token is an even number of hexadecimal digits" },
        { "apns-token 0g", "not a hexadecimal digit in the token" },
        { "apns-fail", nullptr },
        { R"(remote-notification '{"payload":"p-1","aps":{"badge":1}}')", nullptr },
        { "remote-notification '[1]'", "a remote notification is a JSON object" },
        { "background", nullptr },
        { "foreground", nullptr },
        { "push-register c1", "no push client is running" },
        { "push-message m1 '{}'", "no push client is running; the message is stored under m1" },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.line);
        const auto outcome = run(test.line);
        // A null expected error maps to nullopt, so success and failure are compared in one
        // expression.
        EXPECT_EQ(outcome.error, test.error ? std::optional<std::string>(test.error) : std::nullopt);
    }
    // Until a push client exists, push-register and push-message fail. The message error still
    // reports storing m1 under its id. The client created here has the application as its
    // delegate.
    auto client = kits::PushClient::create("i", "k", "s", "0.0.0", application).client;
    EXPECT_FALSE(run("push-register c1").error);
    EXPECT_FALSE(run(R"(push-message m2 '{"Data": []}')").error);
    // Failed commands add no event, so the log holds only the seven successful ones, in command
    // order.
    EXPECT_EQ(application->events, (std::vector<std::string> { "token 0aff", "token failed", "notification p-1", "background",
                                       "active", "client c1", "message m2" }));
    // The message stored under m2 comes back as the exact JSON text given on the command line.
    auto payload = client->retrivePayloadById("m2");
    ASSERT_TRUE(payload);
    EXPECT_EQ(std::string(payload->begin(), payload->end()), R"({"Data": []})");
}
