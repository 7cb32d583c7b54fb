/*
 * Exercises the device driver: typing into the first responder, finding views by text or tag,
 * tapping only where a real finger would land, waiting on the simulated clock, settling
 * animations, and feeding files to the image picker and QR reader. A fixture shows an empty view
 * controller in the simulator. Each test builds views on its screen, then calls the driver both
 * directly and through the simulator's calls of the same names. A failed driver call converts to
 * false and carries an error text, which several tests compare word for word. The helper views
 * record what reaches them or change the screen while it is being read.
 */
#include "platform/driver/DeviceDriver.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/kits/ImagePicker.h"
#include "platform/kits/QrReader.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewDescription.h"
#include "platform/ui/Window.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

using driver::DeviceDriver;

namespace {

// A field that takes typing and shows what it holds.
class Field : public ui::View, public ui::KeyInput {
public:
    using View::View;
    static std::shared_ptr<Field> create(const graphics::Rect& frame) { return make<Field>(frame); }

    bool canBecomeFirstResponder() const override { return true; }
    bool hasText() const override { return !text.empty(); }
    // Every key is recorded as it arrives. The return key is not added to the text; it ends
    // editing by giving up first responder, so later typing has nowhere to go.
    void insertText(const std::string& piece) override
    {
        pieces.push_back(piece);
        if (piece == "\n")
            resignFirstResponder();
        else
            text += piece;
    }
    void deleteBackward() override { text.pop_back(); }
    // The typed text goes into the description so the driver can find the field by what it holds.
    void describe(ui::ViewDescription& description) const override
    {
        View::describe(description);
        description.text = text;
    }

    std::string text;
    std::vector<std::string> pieces;
};

// Each test starts with an empty controller shown in a fresh simulator and adds its views to that
// controller's view.
class DeviceDriverTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller = ui::ViewController::create();
        sim.showController(controller);
    }

    ui::View& screen() { return *controller->view(); }

    support::Simulator sim;
    std::shared_ptr<ui::ViewController> controller;
};

TEST_F(DeviceDriverTests, TypingGoesKeyByKeyToTheFirstResponder)
{
    auto field = Field::create({ 10, 100, 200, 30 });
    screen().addSubview(field);
    // Before any view is first responder the driver has nowhere to send keys, so type reports
    // failure.
    EXPECT_FALSE(DeviceDriver::type("x")) << "nothing takes typing yet";
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(sim.window()->firstResponder(), field.get());
    EXPECT_TRUE(sim.type("密码ab\n"));
    // The text is split by character, not by byte: the two-character Chinese word arrives as two
    // pieces, each a multi-byte UTF-8 sequence.
    EXPECT_EQ(field->pieces, (std::vector<std::string> { "密", "码", "a", "b", "\n" }));
    EXPECT_EQ(sim.findView("密码ab"), field.get());
    EXPECT_FALSE(DeviceDriver::type("c")) << "the return key ended the editing";
}

TEST_F(DeviceDriverTests, ViewsScrolledOutOfAClippingViewAreNotShown)
{
    // This gives a 100-high window onto 400 of content. At offset 0 only Row 0 shows, and Row 1,
    // though inside the content, is clipped away.
    auto scroll = ui::ScrollView::create({ 0, 100, 320, 100 });
    scroll->setClipsToBounds(true);
    scroll->setContentSize({ 320, 400 });
    for (int row = 0; row < 4; ++row) {
        auto label = ui::Label::create({ 0, row * 100.0, 320, 100 });
        label->setText("Row " + std::to_string(row));
        scroll->addSubview(label);
    }
    screen().addSubview(scroll);
    EXPECT_NE(DeviceDriver::findView("Row 0"), nullptr);
    EXPECT_EQ(DeviceDriver::findView("Row 1"), nullptr);
    scroll->setContentOffset({ 0, 150 });
    EXPECT_EQ(DeviceDriver::findView("Row 0"), nullptr);
    ASSERT_NE(DeviceDriver::findView("Row 2"), nullptr);
    // At offset 150, Row 1's content span of 100 to 200 shows only from 150 to 200. That is the
    // top 50 of the scroll view, at window y 100 to 150, and Row 2 covers the rest.
    EXPECT_EQ(DeviceDriver::visibleRect(*DeviceDriver::findView("Row 1")), graphics::Rect(0, 100, 320, 50));
}

// A button that counts its taps, titled and tagged.
std::shared_ptr<ui::Button> countingButton(const graphics::Rect& frame, const std::string& title, int tag, int& taps)
{
    auto button = ui::Button::create(frame);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTag(tag);
    // The lambda holds a reference to the caller's counter, which must outlive the button.
    button->addTarget([&taps](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    return button;
}

TEST_F(DeviceDriverTests, TapsChooseOnlyAViewThatAFingerThereWouldReach)
{
    // An earlier tab's page stays beneath the front one, as on the phone.
    int older = 0;
    int front = 0;
    int collect = 0;
    auto olderPage = ui::View::create({ 0, 0, 320, 568 });
    olderPage->addSubview(countingButton({ 0, 100, 320, 44 }, "企业官网", 7, older));
    screen().addSubview(olderPage);
    auto frontPage = ui::View::create({ 0, 0, 320, 568 });
    frontPage->addSubview(countingButton({ 0, 100, 320, 44 }, "新闻", 8, front));
    // A caption laid over a button beside it: a finger on the caption presses the button.
    frontPage->addSubview(countingButton({ 250, 300, 65, 40 }, "", 9, collect));
    // The label covers the right part of button 9 and extends past it (x 270 to 335 against 250 to
    // 315).
    auto caption = ui::Label::create({ 270, 300, 65, 40 });
    caption->setText("收藏");
    frontPage->addSubview(caption);
    screen().addSubview(frontPage);

    // Both title buttons lie under the full-size front page, but only the older one's title is
    // sought here. The driver refuses the tap and explains why, and nothing is pressed.
    auto covered = DeviceDriver::tapText("企业官网");
    EXPECT_EQ(covered.error, R"(every visible view shows "企业官网" lies under another view that takes the tap)");
    EXPECT_FALSE(DeviceDriver::tapTag(7));
    EXPECT_EQ(older + front, 0);

    EXPECT_TRUE(sim.tapText("收藏"));
    EXPECT_EQ(collect, 1);
    EXPECT_TRUE(sim.tapTag(8));
    EXPECT_EQ(front, 1);

    // A page that takes no touches lets them through to the one beneath.
    frontPage->setUserInteractionEnabled(false);
    EXPECT_TRUE(sim.tapText("企业官网"));
    EXPECT_EQ(older, 1);
    EXPECT_EQ(front, 1);
}

// A page whose element goes away once the page has been read, as a web page's may between two readings.
class ChangingPage : public ui::View {
public:
    using View::View;
    static std::shared_ptr<ChangingPage> create(const graphics::Rect& frame) { return make<ChangingPage>(frame); }

    // Once the page has been read, each layout takes away its last subview. The label found in one
    // reading of the screen is therefore gone after the next layout.
    void layoutSubviews() override
    {
        View::layoutSubviews();
        if (read && !subviews().empty())
            subviews().back()->removeFromSuperview();
    }
    void touchesBegan(const ui::TouchSet& touches, const ui::Event&) override
    {
        // Keeps the window point of the first touch of each touch sequence that reaches the page.
        touchedAt.push_back(touches.front()->locationInWindow);
    }

    bool read = false;
    std::vector<graphics::Point> touchedAt;
};

class ReadOnceLabel : public ui::Label {
public:
    using Label::Label;
    static std::shared_ptr<ReadOnceLabel> create(const graphics::Rect& frame) { return make<ReadOnceLabel>(frame); }

    // Describing the label, as a reading of the screen does, marks its page read and asks for a
    // layout that removes the label.
    void describe(ui::ViewDescription& description) const override
    {
        Label::describe(description);
        if (auto* page = dynamic_cast<ChangingPage*>(superview())) {
            page->read = true;
            page->setNeedsLayout();
        }
    }
};

TEST_F(DeviceDriverTests, ATapGoesWhereTheViewWasFoundInTheSameReadingOfTheScreen)
{
    auto page = ChangingPage::create({ 0, 64, 320, 400 });
    auto link = ReadOnceLabel::create({ 20, 100, 100, 20 });
    link->setText("企业官网");
    page->addSubview(link);
    screen().addSubview(page);
    EXPECT_TRUE(sim.tapText("企业官网"));
    // The tap lands on the label's centre as found in that reading: x = 20 + 100 / 2 = 70, y = 64
    // + 100 + 20 / 2 = 174. It reaches the page once the label has gone.
    EXPECT_EQ(page->touchedAt, (std::vector<graphics::Point> { { 70, 174 } }));
    EXPECT_EQ(link->superview(), nullptr);
    // With the label removed, a second search finds nothing to tap.
    EXPECT_FALSE(DeviceDriver::tapText("企业官网"));
}

TEST_F(DeviceDriverTests, WaitForRunsTheClockUntilTheTextShows)
{
    auto label = ui::Label::create({ 0, 100, 320, 40 });
    screen().addSubview(label);
    auto& loop = foundation::RunLoop::main();
    // The text appears only after 3 s of run-loop time.
    loop.performAfterDelay(this, 3, [&] { label->setText("登录成功"); });
    EXPECT_TRUE(sim.waitFor("登录成功"));
    // The clock must read exactly 3 afterwards, no further than the text needed.
    EXPECT_DOUBLE_EQ(loop.now(), 3);

    // Work posted from another thread after a real pause must also be waited for. The test expects
    // settle to have run the posted block.
    foundation::Thread::detach([&loop, label] {
        foundation::Thread::sleepFor(0.05);
        loop.post([label] { label->setText("loaded"); });
    });
    sim.settle();
    EXPECT_EQ(label->text(), "loaded");
}

}

namespace {

// A picker delegate that records the picture and dismisses the picker animated, as the application does.
class PickingDelegate : public kits::ImagePickerDelegate {
public:
    void didFinishPickingMediaWithInfo(kits::ImagePicker& picker, const foundation::Value&, const kits::PickedMedia& media) override
    {
        picked.push_back(media.original);
        picker.dismissViewControllerAnimated(true);
    }
    std::vector<graphics::ImagePtr> picked;
};

std::string writePicture(const std::string& name)
{
    const auto path = foundation::Sandbox::documents() / name;
    // The picture is 4 by 4 with 4 bytes to a pixel, every byte 0x90, encoded as PNG. A failed
    // encode or write is reported, but the path is still returned.
    const auto png = graphics::Image(4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 0x90)).encodePng();
    EXPECT_TRUE(png && foundation::Sandbox::writeFileAtomically(path, *png));
    return path.string();
}

}

TEST_F(DeviceDriverTests, WaitForWaitsUntilAFingerCouldReachTheText)
{
    auto post = ui::Label::create({ 250, 30, 60, 30 });
    post->setText("发帖");
    screen().addSubview(post);
    // A loading cover that takes the touches, taken away later.
    auto cover = ui::View::create({ 0, 0, 320, 568 });
    screen().addSubview(cover);
    auto& loop = foundation::RunLoop::main();
    // The cover was added after the label, so it lies over it and takes the touches until it is
    // removed at 2 s.
    loop.performAfterDelay(this, 2, [cover] { cover->removeFromSuperview(); });

    // Waiting only 1 s fails with an error about the cover, and the clock then stands at 1.
    EXPECT_EQ(DeviceDriver::waitFor("发帖", 1).error, R"("发帖" stayed under another view that takes the touches within 1 s)");
    EXPECT_TRUE(sim.waitFor("发帖"));
    // The second wait runs on from 1 until the cover goes at 2.
    EXPECT_DOUBLE_EQ(loop.now(), 2);
    EXPECT_TRUE(sim.tapText("发帖"));
}

TEST_F(DeviceDriverTests, ALabelPartlyUnderAButtonIsTappedWhereItLiesFree)
{
    // The nickname's lower half lies under the button beside it, its centre on the button's edge.
    auto nickname = ui::Label::create({ 90, 75, 200, 20 });
    nickname->setText("演示用户");
    screen().addSubview(nickname);
    int taps = 0;
    // The button spans y 85 to 135 and the label 75 to 95, so the label's centre (190, 85) lies on
    // the button's top edge. Only the label's upper half is free, and tapping must not press the
    // button.
    screen().addSubview(countingButton({ 90, 85, 200, 50 }, "", 0, taps));
    EXPECT_TRUE(sim.waitFor("演示用户", 1));
    EXPECT_TRUE(sim.tapText("演示用户"));
    EXPECT_EQ(taps, 0);
}

TEST_F(DeviceDriverTests, SettleLetsAScreenSlidingAwayGo)
{
    auto presented = ui::ViewController::create();
    controller->presentViewController(presented, true);
    ASSERT_TRUE(DeviceDriver::settle());
    ASSERT_EQ(controller->presentedViewController(), presented.get());
    presented->dismissViewControllerAnimated(true);
    ASSERT_TRUE(DeviceDriver::settle());
    EXPECT_EQ(controller->presentedViewController(), nullptr);
    EXPECT_EQ(presented->view()->superview(), nullptr);
    // Settle ran the clock through the present and dismiss animations and no further.
    EXPECT_DOUBLE_EQ(foundation::RunLoop::main().now(), 2 * ui::ViewController::presentationDuration);
}

TEST_F(DeviceDriverTests, PickingAndScanningWaitUntilTheScreenHasSlidIn)
{
    const auto picture = writePicture("grey.png");
    auto delegate = std::make_shared<PickingDelegate>();
    auto picker = kits::ImagePicker::create();
    picker->setDelegate(delegate);
    controller->presentViewController(picker, true);
    ASSERT_TRUE(picker->isBeingPresented());
    // The picker is still sliding in when the file is picked, and the delegate must get exactly
    // one picture.
    EXPECT_TRUE(sim.pickImage(picture));
    EXPECT_EQ(delegate->picked.size(), 1u);
    ASSERT_TRUE(DeviceDriver::settle());
    EXPECT_EQ(kits::ImagePicker::frontMost(), nullptr) << "the picker went once it had slid in";

    // Its default delegate dismisses the reader on cancel.
    auto reader = kits::QrReader::create();
    controller->presentViewController(reader, true);
    EXPECT_TRUE(sim.scanCancel());
    ASSERT_TRUE(DeviceDriver::settle());
    EXPECT_EQ(kits::QrReader::frontMost(), nullptr);
}

TEST_F(DeviceDriverTests, AnAlertButtonWaitsForTheScreenStillSlidingIn)
{
    // The sheet comes up while a composer still slides in; its button closes the composer.
    auto composer = ui::ViewController::create();
    controller->presentViewController(composer, true);
    // The delegate's button dismisses the composer, which is still being presented when the sheet
    // appears.
    struct Closing : ui::ActionSheetDelegate {
        std::weak_ptr<ui::ViewController> composer;
        void clickedButtonAtIndex(ui::ActionSheet&, int) override { composer.lock()->dismissViewControllerAnimated(true); }
    };
    auto sheetDelegate = std::make_shared<Closing>();
    sheetDelegate->composer = composer;
    auto sheet = ui::ActionSheet::create({}, sheetDelegate, "取消", "放弃编辑");
    sheet->showInView(composer->view().get());

    // The dismiss started by the sheet's button must have completed after settle.
    EXPECT_TRUE(sim.alertTap("放弃编辑"));
    ASSERT_TRUE(DeviceDriver::settle());
    EXPECT_EQ(controller->presentedViewController(), nullptr);
}

TEST_F(DeviceDriverTests, PicturesAreReadOnlyFromFiles)
{
    auto picker = kits::ImagePicker::create();
    controller->presentViewController(picker, false);
    const auto folder = foundation::Sandbox::documents().string();
    const auto text = foundation::Sandbox::documents() / "notes.txt";
    ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(text, std::string_view("no picture")));
    // Each bad path gives its own error: a folder, a file that does not exist, and a file that is
    // not a picture.
    const struct {
        std::string file;
        std::string error;
    } cases[] = {
        { folder, "not a file: " + folder },
        { folder + "/missing.png", "no such file: " + folder + "/missing.png" },
        { text.string(), "not a picture: " + text.string() },
    };
    for (const auto& test : cases)
        EXPECT_EQ(DeviceDriver::pickImage(test.file).error, test.error);
    // The picker is dismissed without animation so the reader can be presented at once and answer
    // the same cases with the same errors.
    picker->dismissViewControllerAnimated(false);
    auto reader = kits::QrReader::create();
    controller->presentViewController(reader, false);
    for (const auto& test : cases)
        EXPECT_EQ(DeviceDriver::scanImage(test.file).error, test.error);
}
