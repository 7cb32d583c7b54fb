/*
 * Drives the side menu's scan item through a simulator and checks what follows. The QR reader must
 * show over the closed menu, with a line sweeping inside a framed picture, and cancelling must
 * remove it. A decoded text is either opened as an address or pushed as a business card. ScanTest
 * builds on MenuTest: startScan opens the menu and taps the scan item, qrFile writes a QR picture
 * into the simulated home folder for sim.scanImage to feed to the reader, and pushed and card read
 * the current tab's navigation stack. Each test calls launch before startScan.
 */
#include "QrCode/BusinessCardViewController.h"
#include "menu/MenuHarness.h"
#include "navigation/VarexTabBarController.h"
#include "platform/graphics/Image.h"
#include "platform/kits/QrReader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "support/CodePicture.h"

#include <gtest/gtest.h>

using support::CodePicture;
using testing_menu::MenuTest;

namespace {

class ScanTest : public MenuTest {
protected:
    // Returns the menu controller from openMenu even when the scan tap fails, so a failed tap is
    // reported as a test failure rather than stopping the helper.
    std::shared_ptr<RQLeftViewController> startScan()
    {
        auto menu = openMenu();
        EXPECT_TRUE(sim.tapText("扫一扫"));
        return menu;
    }

    // Writes the QR picture for text under the simulated home folder and returns its path even
    // when encoding or writing failed, so the failure is reported here with the text and again at
    // the scan.
    std::filesystem::path qrFile(const std::string& text, const std::string& name = "code.png")
    {
        auto path = sim.home() / name;
        auto picture = CodePicture::qr(text);
        EXPECT_TRUE(picture && CodePicture::writePng(*picture, path)) << text;
        return path;
    }

    std::vector<std::shared_ptr<ui::ViewController>> pushed() const
    {
        // Reads the stack of whichever tab container is current when called, so it follows the
        // container the latest launch made.
        return VarexTabBarController::current()->navigationController()->viewControllers();
    }

    std::shared_ptr<BusinessCardViewController> card() const
    {
        // The top of the stack, cast to a business card screen; it is null when the top is any
        // other controller, which callers assert against.
        return std::dynamic_pointer_cast<BusinessCardViewController>(pushed().back());
    }

    // Only the y of the line's frame changes during the sweep, so the tests compare that alone.
    static double lineY(const RQLeftViewController& menu) { return menu.line()->frame().y(); }
};

}

TEST_F(ScanTest, TheScanShowsTheReaderOverTheClosedMenuAndSweepsTheLine)
{
    launch(testing_menu::withoutUserCentre);
    auto menu = startScan();
    EXPECT_FALSE(app->sideMenuCon()->isShowingRight());
    auto reader = kits::QrReader::frontMost();
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->cameraOverlayView());
    // The overlay is 320 by 420 points; the framed picture sits at 20,80 with sides of 280, and
    // the line starts inside it at x 30, y 10, 220 wide.
    EXPECT_EQ(reader->cameraOverlayView()->frame(), (graphics::Rect { 0, 0, 320, 420 }));
    auto* frame = dynamic_cast<ui::ImageView*>(menu->line()->superview());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->frame(), (graphics::Rect { 20, 80, 280, 280 }));
    EXPECT_EQ(frame->image()->source(), "pick_bg.png");
    EXPECT_EQ(menu->line()->image()->source(), "line@2x.png");
    EXPECT_EQ(menu->line()->frame(), (graphics::Rect { 30, 10, 220, 2 }));
    EXPECT_TRUE(sim.findView("Cancel")) << "the reader's own controls show";

    // 50 steps a second, 2 points a step, turning at y 270 and again at y 10.
    const struct {
        double wait;
        double y;
        bool up;
    } steps[] = { { 0.01, 10, false }, { 0.2, 30, false }, { 2.4, 270, true }, { 0.2, 250, true }, { 2.4, 10, false }, { 0.02, 12, false } };
    for (const auto& step : steps) {
        sim.wait(step.wait);
        EXPECT_EQ(lineY(*menu), step.y) << step.wait;
        EXPECT_EQ(menu->upOrdown(), step.up) << step.wait;
    }

    // A barcode of another symbology is scanned: the same reader must stay in front and nothing
    // may be opened.
    auto bars = CodePicture::interleaved2of5("1234567890");
    ASSERT_TRUE(bars && CodePicture::writePng(*bars, sim.home() / "bars.png"));
    ASSERT_TRUE(sim.scanImage(sim.home() / "bars.png"));
    EXPECT_EQ(kits::QrReader::frontMost(), reader) << "interleaved 2 of 5 is switched off";
    EXPECT_TRUE(sim.openedURLs().empty());
}

TEST_F(ScanTest, CancellingLeavesTheMenuClosedAndTheLineResetForTheNextScan)
{
    launch(testing_menu::withoutUserCentre);
    auto menu = startScan();
    sim.wait(0.5);
    // Half a second of sweep makes num non-zero, so the later zero shows that cancelling reset it.
    ASSERT_GT(menu->num(), 0);
    ASSERT_TRUE(sim.scanCancel());
    sim.wait(1);
    EXPECT_EQ(kits::QrReader::frontMost(), nullptr);
    EXPECT_FALSE(app->sideMenuCon()->isShowingRight());
    EXPECT_EQ(menu->line()->frame(), (graphics::Rect { 30, 10, 220, 2 }));
    EXPECT_EQ(menu->num(), 0);
    EXPECT_FALSE(menu->upOrdown());
    // A further second with no reader shows the sweep stopped, not just restarted from the top.
    sim.wait(1);
    EXPECT_EQ(lineY(*menu), 10) << "the line stands still";

    // The next scan moves from the reset position: 0.21 s is 10 steps, and 10 + 20 = 30.
    auto next = startScan();
    ASSERT_TRUE(kits::QrReader::frontMost());
    sim.wait(0.21);
    EXPECT_EQ(lineY(*next), 30);
    // This time the reader's own Cancel button is tapped instead of sim.scanCancel, so both ways
    // out must remove the reader.
    ASSERT_TRUE(sim.tapText("Cancel"));
    sim.wait(1);
    EXPECT_EQ(kits::QrReader::frontMost(), nullptr);
}

TEST_F(ScanTest, AnAddressIsOpenedWhateverItsSchemeAndShowsNoCard)
{
    launch(testing_menu::withoutUserCentre);
    auto before = pushed().size();
    // A web address with a query, a phone number and a custom scheme; each must be opened exactly
    // as decoded.
    for (const char* address : { "http://example.com/news?id=7&a=1", "tel://4008001234", "weixin://dl/chat" }) {
        SCOPED_TRACE(address);
        auto menu = startScan();
        ASSERT_TRUE(sim.scanImage(qrFile(address)));
        sim.wait(1);
        EXPECT_EQ(menu->strData(), address);
        ASSERT_FALSE(sim.openedURLs().empty());
        EXPECT_EQ(sim.openedURLs().back(), address);
        EXPECT_EQ(kits::QrReader::frontMost(), nullptr);
        // An address pushes no screen and leaves the line back at its start of y 10.
        EXPECT_EQ(pushed().size(), before);
        EXPECT_EQ(lineY(*menu), 10);
    }
    // One opened URL per address, so none was opened twice.
    EXPECT_EQ(sim.openedURLs().size(), 3u);
}

TEST_F(ScanTest, AnyOtherTextIsReadAsABusinessCard)
{
    // In the first two texts, fields are separated by semicolons and wrapped in labels, spaces and
    // runs of colons that must be stripped. A bare text with no fields leaves even the name empty,
    // and a TEL label with nothing after it leaves the mobile empty.
    const struct {
        const char* text;
        const char* name;
        const char* mobile;
        const char* email;
        const char* qq;
    } cases[] = {
        { "NAME:    张三;华信科技;经理;TEL:13800138000;EMAIL:zs@example.com;北京;100000;QQ-NUM: 12345678", "张三", "13800138000",
            "zs@example.com", "12345678" },
        { "名片信息：姓名是：李四;;;手机号码13900139000;电子邮箱地址ls@example.com;;;QQ号码是：：：87654321;later", "李四",
            "13900139000", "ls@example.com", "87654321" },
        { "王五", "", "", "", "" },
        { "NAME:    赵六;a;b;TEL", "赵六", "", "", "" },
    };
    launch(testing_menu::withoutUserCentre);
    auto before = pushed().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        startScan();
        ASSERT_TRUE(sim.scanImage(qrFile(c.text)));
        sim.wait(1);
        // Card text never opens a URL.
        EXPECT_TRUE(sim.openedURLs().empty());
        // Exactly one screen is pushed per card, and tapping back pops it, so each case starts
        // from the same depth.
        ASSERT_EQ(pushed().size(), before + 1);
        auto shown = card();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->strName(), c.name);
        EXPECT_EQ(shown->strTelp(), c.mobile);
        EXPECT_EQ(shown->stremails(), c.email);
        EXPECT_EQ(shown->strQQ(), c.qq);
        EXPECT_TRUE(sim.findView("名片信息"));
        EXPECT_FALSE(app->sideMenuCon()->isShowingRight());
        ASSERT_TRUE(sim.tapText("返回"));
        sim.wait(1);
        EXPECT_EQ(pushed().size(), before);
    }
}
