/*
 * Checks the two text dumps of the shown window and the driver's view queries that rest on them.
 * tree() gives one line of JSON with every frame in window coordinates, and it writes keys such as
 * tag, alpha or hidden only when they differ from a plain view; tree(true) also keeps hidden
 * views. screen() gives an indented outline that leaves out hidden views, views off the window,
 * and views wholly under a later opaque view. Each fixture builds its views in SetUp, and the
 * order of the addSubview calls is the order of children in both dumps.
 */
#include "platform/ui/ViewTreeDump.h"

#include "platform/driver/DeviceDriver.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

using graphics::Rect;

namespace {

// A label, a hidden tagged view, a selected button with a title and a picture, a disabled button, and a
// half-transparent tagged view on a fractional position holding a label.
class ViewTreeDumpTests : public ::testing::Test {
protected:
    // Shows the controller first and then fills its view, so the children appear in the order the
    // expected strings in the tests below spell out.
    void SetUp() override
    {
        auto controller = ui::ViewController::create();
        sim.showController(controller);
        const auto& root = controller->view();

        auto label = ui::Label::create({ 10, 30, 100, 20 });
        label->setText("Hello \"you\"");
        root->addSubview(label);

        // Tag 5 and hidden: tree(), screen() and the tag queries leave it out, but tree(true)
        // prints it along with its untitled label.
        auto hidden = ui::View::create({ 0, 60, 10, 10 });
        hidden->setTag(5);
        hidden->setHidden(true);
        hidden->addSubview(ui::Label::create({ 0, 0, 5, 5 }));
        root->addSubview(hidden);

        // The width 80.5 checks that fractions print unchanged; the title, the image's name and
        // the selected flag all become keys of this node.
        auto go = ui::Button::create({ 20, 100, 80.5, 40 });
        go->setTitle("Go", ui::ControlState::Normal);
        go->setImage(graphics::Image::solid({ 10, 10 }, graphics::Color::black(), 2, "go.png"), ui::ControlState::Normal);
        go->setSelected(true);
        root->addSubview(go);

        // Disabled: the JSON writes "enabled":false, and the outline writes the bare word
        // disabled.
        auto off = ui::Button::create({ 20, 150, 80, 40 });
        off->setTitle("No", ui::ControlState::Normal);
        off->setEnabled(false);
        root->addSubview(off);

        // x is 1/3, which prints as 0.33. The inner label's frame adds this offset, (1/3 + 5, 200
        // + 5) giving [5.33, 205], because frames are given in window coordinates.
        auto faded = ui::View::create({ 1.0 / 3, 200, 50, 50 });
        faded->setTag(7);
        // Alpha 0.5 stays in both dumps and in the tag queries, because a half-transparent view
        // still counts as shown.
        faded->setAlpha(0.5);
        auto inner = ui::Label::create({ 5, 5, 20, 10 });
        inner->setText("Inner");
        faded->addSubview(inner);
        root->addSubview(faded);
    }

    support::Simulator sim;
};

// The window and the root view span the 320 × 568 screen. Nodes without children have no children
// key, and the hidden view with tag 5 does not appear.
TEST_F(ViewTreeDumpTests, DumpsTheKeyWindowAsOneLineOfJson)
{
    EXPECT_EQ(sim.tree(),
        R"({"class":"Window","frame":[0,0,320,568],"children":[)"
        R"({"class":"View","controller":"ViewController","frame":[0,0,320,568],"children":[)"
        R"({"class":"Label","frame":[10,30,100,20],"text":"Hello \"you\""},)"
        R"({"class":"Button","frame":[20,100,80.5,40],"title":"Go","image":"go.png","selected":true},)"
        R"({"class":"Button","frame":[20,150,80,40],"title":"No","enabled":false},)"
        R"({"class":"View","frame":[0.33,200,50,50],"tag":7,"alpha":0.5,"children":[)"
        R"({"class":"Label","frame":[5.33,205,20,10],"text":"Inner"}]}]}]})");
}

TEST_F(ViewTreeDumpTests, AllKeepsHiddenViewsAndWhatTheyHold)
{
    // With true, hidden views and their subviews are kept; the label at (0, 0) inside the view at
    // (0, 60) prints as [0,60,5,5].
    std::string all = sim.tree(true);
    EXPECT_NE(all.find(R"({"class":"View","frame":[0,60,10,10],"tag":5,"hidden":true,"children":[)"
                       R"({"class":"Label","frame":[0,60,5,5]}]})"),
        std::string::npos)
        << all;
    // Without the argument no node carries a hidden key, since hidden views are left out.
    EXPECT_EQ(sim.tree().find("\"hidden\""), std::string::npos);
}

TEST_F(ViewTreeDumpTests, OutlineIndentsOneNodePerLine)
{
    // Each level of depth adds two spaces of indent; the controller's class stands in angle
    // brackets, and flags print as bare words.
    EXPECT_EQ(sim.screen(),
        "Window [0, 0, 320, 568]\n"
        "  View <ViewController> [0, 0, 320, 568]\n"
        "    Label [10, 30, 100, 20] text=\"Hello \\\"you\\\"\"\n"
        "    Button [20, 100, 80.5, 40] title=\"Go\" image=\"go.png\" selected\n"
        "    Button [20, 150, 80, 40] title=\"No\" disabled\n"
        "    View [0.33, 200, 50, 50] tag=7 alpha=0.5\n"
        "      Label [5.33, 205, 20, 10] text=\"Inner\"\n");
}

// A plain screen for the outline's cases.
class ViewTreeDumpScreen : public ::testing::Test {
protected:
    // The controller member is made with the fixture, before SetUp runs; here it is shown and its
    // view is kept in root for the tests.
    void SetUp() override
    {
        sim.showController(controller);
        root = controller->view();
    }

    // Makes a label with the given frame and text, to build the covered and uncovered cases.
    static std::shared_ptr<ui::Label> label(const Rect& frame, const char* text)
    {
        auto made = ui::Label::create(frame);
        made->setText(text);
        return made;
    }

    support::Simulator sim;
    std::shared_ptr<ui::ViewController> controller = ui::ViewController::create();
    std::shared_ptr<ui::View> root;
};

// The first label lies wholly under the opaque white front page. The label at y 490–510 reaches 10
// points below the page's bottom at 500, so it stays. The label at y 600 is past the window's 568.
// The glass view's background has alpha 0.5, so it hides nothing, but it is still listed itself.
TEST_F(ViewTreeDumpScreen, OutlineLeavesOutWhatTheScreenDoesNotShowAndTheTreeKeepsIt)
{
    // An earlier page with a label under the front page, one sticking out below it and one below the screen.
    auto earlier = ui::View::create({ 0, 0, 320, 500 });
    earlier->addSubview(label({ 10, 10, 100, 20 }, "Covered"));
    earlier->addSubview(label({ 10, 490, 100, 20 }, "Sticks out"));
    earlier->addSubview(label({ 10, 600, 100, 20 }, "Below the screen"));
    root->addSubview(earlier);
    // Laid over it: an opaque page, and a see-through one that covers nothing.
    auto front = ui::View::create({ 0, 0, 320, 500 });
    front->setBackgroundColor(graphics::Color::white());
    front->addSubview(label({ 10, 10, 100, 20 }, "Front"));
    root->addSubview(front);
    auto glass = ui::View::create({ 0, 0, 320, 568 });
    glass->setBackgroundColor(graphics::Color::fromWhite(1, 0.5));
    root->addSubview(glass);

    EXPECT_EQ(sim.screen(),
        "Window [0, 0, 320, 568]\n"
        "  View <ViewController> [0, 0, 320, 568]\n"
        "    View [0, 0, 320, 500]\n"
        "      Label [10, 490, 100, 20] text=\"Sticks out\"\n"
        "    View [0, 0, 320, 500]\n"
        "      Label [10, 10, 100, 20] text=\"Front\"\n"
        "    View [0, 0, 320, 568]\n");
    // tree() keeps views the outline drops, because it dumps the whole hierarchy apart from hidden
    // views.
    for (const char* kept : { "Covered", "Below the screen" })
        EXPECT_NE(sim.tree().find(kept), std::string::npos) << kept;

    // Half transparent, the front page covers nothing any more.
    front->setAlpha(0.5);
    // The alpha set on the page itself makes the page translucent, so the label under it is listed
    // again.
    EXPECT_NE(sim.screen().find("Covered"), std::string::npos);
}

// The opaque ImageView hides the whole header view, label included. The carousel's button starts
// at x 320, the window's right edge, so it only touches the window and is dropped, even though its
// 640 × 200 image is larger than its frame.
TEST_F(ViewTreeDumpScreen, AnOpaquePictureCoversAndAViewOnlyTouchingTheWindowIsOutside)
{
    // A header with a label, under a later page's header picture; the second page of a carousel, a button with a
    // picture larger than itself, starts where the window ends.
    auto header = ui::View::create({ 0, 0, 320, 64 });
    header->addSubview(label({ 10, 20, 100, 30 }, "Under the picture"));
    root->addSubview(header);
    auto pictureHeader = ui::ImageView::create({ 0, 0, 320, 64 });
    pictureHeader->setImage(graphics::Image::solid({ 32, 32 }, graphics::Color::black(), 1, "header.png"));
    root->addSubview(pictureHeader);
    auto carousel = ui::View::create({ 0, 100, 320, 100 });
    carousel->addSubview(label({ 0, 0, 320, 100 }, "First page"));
    auto second = ui::Button::create({ 320, 0, 320, 100 });
    second->setImage(graphics::Image::solid({ 640, 200 }, graphics::Color::white(), 1, "second.jpg"), ui::ControlState::Normal);
    carousel->addSubview(second);
    root->addSubview(carousel);

    EXPECT_EQ(sim.screen(),
        "Window [0, 0, 320, 568]\n"
        "  View <ViewController> [0, 0, 320, 568]\n"
        "    ImageView [0, 0, 320, 64] image=\"header.png\"\n"
        "    View [0, 100, 320, 100]\n"
        "      Label [0, 100, 320, 100] text=\"First page\"\n");

    // A picture one can see through, or one smaller than what it would cover, covers nothing.
    pictureHeader->setImage(graphics::Image::solid({ 32, 32 }, graphics::Color::fromWhite(0, 0.5), 1, "glass.png"));
    // A black image at half alpha is not opaque, so the header shows again.
    EXPECT_NE(sim.screen().find("Under the picture"), std::string::npos) << sim.screen();
    pictureHeader->setImage(graphics::Image::solid({ 32, 32 }, graphics::Color::black(), 1, "icon.png"));
    // Centred, the 32 × 32 image fills only part of the 320 × 64 frame and no longer covers the
    // header.
    pictureHeader->setContentMode(ui::ContentMode::Center);
    EXPECT_NE(sim.screen().find("Under the picture"), std::string::npos) << sim.screen();
}

// A shown sheet and a shown alert become children of the window after the root view, each filling
// the screen; the sheet lists its other buttons before its cancel button.
TEST_F(ViewTreeDumpScreen, AlertsAndSheetsLieOnTopAsNodesOfTheirOwn)
{
    auto sheet = ui::ActionSheet::create("Add a picture", {}, "Cancel", std::nullopt, { "Camera" });
    sheet->showInView(controller->view().get());
    auto alert = ui::AlertView::create("Saved", "The card \"Li\" is saved", {}, "OK");
    alert->setTag(3);
    alert->show();

    EXPECT_EQ(sim.screen(),
        "Window [0, 0, 320, 568]\n"
        "  View <ViewController> [0, 0, 320, 568]\n"
        "  ActionSheet [0, 0, 320, 568] title=\"Add a picture\" buttons=[\"Camera\", \"Cancel\"]\n"
        "  AlertView [0, 0, 320, 568] tag=3 title=\"Saved\" text=\"The card \\\"Li\\\" is saved\" buttons=[\"OK\"]\n");
    EXPECT_EQ(sim.tree(),
        R"({"class":"Window","frame":[0,0,320,568],"children":[)"
        R"({"class":"View","controller":"ViewController","frame":[0,0,320,568]},)"
        R"({"class":"ActionSheet","frame":[0,0,320,568],"title":"Add a picture","buttons":["Camera","Cancel"]},)"
        R"({"class":"AlertView","frame":[0,0,320,568],"tag":3,"title":"Saved","text":"The card \"Li\" is saved","buttons":["OK"]}]})");

    // Tapping a button dismisses each one, so no node with buttons is left.
    alert->tapButtonAtIndex(0);
    sheet->tapButtonAtIndex(sheet->cancelButtonIndex());
    EXPECT_EQ(sim.tree().find("buttons"), std::string::npos) << sim.tree();
}

// The queries skip hidden views: tag 5 is neither found nor tapped, while tag 7 at alpha 0.5 is. A
// text query matches part of a label's text, and "Inner" finds the label itself, with its default
// tag 0, rather than its tagged parent.
TEST_F(ViewTreeDumpTests, TextAndTagQueriesFindOnlyVisibleViews)
{
    int taps = 0;
    auto* go = dynamic_cast<ui::Button*>(driver::DeviceDriver::findView("Go"));
    ASSERT_NE(go, nullptr);
    // The counter is captured by reference, so tapText("Go") must fire TouchUpInside exactly once.
    go->addTarget([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(sim.tapText("Go"));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(driver::DeviceDriver::findView("Inner")->tag(), 0);
    EXPECT_EQ(driver::DeviceDriver::findView("Hello")->className(), "Label") << "a part of a text is found too";
    EXPECT_EQ(driver::DeviceDriver::findViewWithTag(5), nullptr) << "hidden";
    EXPECT_FALSE(driver::DeviceDriver::tapTag(5));
    EXPECT_TRUE(driver::DeviceDriver::tapTag(7));
    EXPECT_EQ(driver::DeviceDriver::findViewsOfClass("Button").size(), 2u);
    // waitFor gives up and returns false when no such text appears within the given 2.
    EXPECT_FALSE(driver::DeviceDriver::waitFor("Never", 2));
}

TEST_F(ViewTreeDumpTests, ViewsAnApplicationAddsToAButtonAreShownAndFound)
{
    auto edit = ui::Button::create({ 20, 300, 200, 50 });
    auto caption = ui::Label::create({ 20, 25, 150, 15 });
    caption->setText("Edit profile");
    edit->addSubview(caption);
    edit->addSubview(ui::ImageView::create({ 0, 25, 15, 15 }));
    sim.window()->rootViewController()->view()->addSubview(edit);

    // Subviews added to a button are dumped as its children with window frames: the caption at
    // (20, 25) inside the button at (20, 300) prints as [40,325].
    EXPECT_NE(sim.tree().find(R"({"class":"Button","frame":[20,300,200,50],"children":[)"
                              R"({"class":"Label","frame":[40,325,150,15],"text":"Edit profile"},)"
                              R"({"class":"ImageView","frame":[20,325,15,15]}]})"),
        std::string::npos)
        << sim.tree();
    // findView returns the very label that was added, compared by address.
    EXPECT_EQ(driver::DeviceDriver::findView("Edit profile"), caption.get());
}

TEST(ViewTreeDumpNumbers, PrintCompactly)
{
    struct Case {
        double value;
        const char* text;
    };
    // Numbers round to two decimals and drop trailing zeros: 106.666666 gives 106.67 and 2.999
    // gives 3. Values that round to zero, such as -0.004 or 1e-9, print 0 without a minus sign.
    for (const Case& c : { Case { 320, "320" }, Case { 106.666666, "106.67" }, Case { 0.5, "0.5" }, Case { -0.004, "0" },
             Case { -12.25, "-12.25" }, Case { 1e-9, "0" }, Case { 64.1, "64.1" }, Case { 2.999, "3" } })
        EXPECT_EQ(ui::ViewTreeDump::formatNumber(c.value), c.text) << c.value;
}

}
