/*
 * Drives ECCenterViewController, the post composer, in a simulated app whose exchange server is
 * the test's block server. ComposerWorld launches the app with a "commcenter" entry (optionally
 * carrying a Version) and a news entry. It answers /163/ExchangeCenter.aspx with a configurable
 * upload reply for multipart "img" requests and a post reply for everything else, and it sets a
 * device location and writes a small PNG to pick. The tests follow a send from its text check,
 * through one upload per picture, to a form post with the content and coordinates. They also cover
 * the version-dependent picture limits, the picture row layout, the emoji pager, and failures,
 * late location fixes and timeouts.
 */
#include "../app/LaunchHelpers.h"
#include "../content/BlockListHarness.h"

#include "exchange/Activityview.h"
#include "exchange/ECCenterViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "support/ClosedPort.h"
#include "support/Pictures.h"
#include "support/WaitCeiling.h"

using namespace lists_testing;
using graphics::Rect;

namespace {

class ComposerWorld : public ListWorld {
public:
    explicit ComposerWorld(const std::string& version = "3")
    {
        // An empty version leaves the Version attribute out entirely.
        std::string attributes = version.empty() ? std::string() : "Version=\"" + version + "\"";
        // Uploads and posts go to the same server that serves the blocks, so its request log
        // records both.
        extraSettings["exchangeuploadaddress"] = blocks.server().baseUrl();
        // The handler runs on the server's thread, so it reads the reply fields under the mutex
        // that setReplies also takes.
        blocks.server().respond("/163/ExchangeCenter.aspx", std::nullopt, [this](const support::ReceivedRequest& request) {
            std::lock_guard lock(m_mutex);
            // Uploads are told apart by a multipart "op" part equal to "img". Posts carry op as a
            // plain parameter.
            if (const auto* op = request.part("op"); op && op->content == "img")
                return support::Reply::text(uploadReply).withStatus(uploadStatus);
            return support::Reply::text(postReply);
        });
        // The post sends these coordinates rounded to six decimals, so 31.2345678 appears as
        // 31.234568.
        simulator.device().setLocation(ui::LocationFix { 31.2345678, 121.4567891 });
        // The commcenter entry comes first with block 501; the test names say its Version sets the
        // picture limit.
        launch({ { "交流中心", "commcenter", "501", attributes }, { "新闻", "news", "101" } });
        picture = simulator.home() / "pick.png";
        // A blank 40×30 PNG is written to the simulator's home so the picker has a real file to
        // return.
        std::ofstream(picture, std::ios::binary) << support::blankPng(40, 30);
    }

    // A reply held back past the world's end is still answered from its fields: the server ends first.
    ~ComposerWorld() { blocks.server().stop(); }

    // type and id are set before presenting. "add" is posted as op=add, while "replay" with an id
    // is posted as op=replay with replayid.
    std::shared_ptr<ECCenterViewController> open(const std::string& type = "add", const std::string& id = "")
    {
        auto composer = ECCenterViewController::create();
        composer->setSelftype(type);
        composer->setSelfid(id);
        composer->setBid("501");
        app->varexTabBarCon()->presentViewController(composer, false);
        app->varexTabBarCon()->hidesTabBar(true, false);
        return composer;
    }
    bool pick(ECCenterViewController& composer)
    {
        composer.addImage();
        // addImage opens a sheet. If the album option is missing, for example because a limit
        // alert came up instead, the pick fails.
        if (!simulator.alertTap("从相册添加"))
            return false;
        // The waits let the sheet and the picker finish appearing and dismissing before the next
        // step.
        simulator.wait(0.5);
        bool picked = simulator.pickImage(picture);
        simulator.wait(0.5);
        return picked;
    }
    // The post reply "0" means success and "1" means failure, as the send tests show.
    void setReplies(std::string upload, std::string post, int status = 200)
    {
        std::lock_guard lock(m_mutex);
        uploadReply = std::move(upload);
        postReply = std::move(post);
        uploadStatus = status;
    }
    std::vector<support::ReceivedRequest> requests(const std::string& op)
    {
        std::vector<support::ReceivedRequest> found;
        for (auto& request : blocks.server().requestsTo("/163/ExchangeCenter.aspx")) {
            const auto* part = request.part("op");
            // A multipart op part wins over a plain parameter. A request with neither matches only
            // an empty op.
            if ((part ? part->content : request.param("op").value_or("")) == op)
                found.push_back(std::move(request));
        }
        return found;
    }
    // Types `text` and sends it as a user does: touch down, then up, on the send button.
    void send(ECCenterViewController& composer, const std::string& text)
    {
        composer.textview()->setText(text);
        // show and then publicpostdata stand for touch-down and touch-up. show alone already
        // raises the overlay.
        composer.show();
        composer.publicpostdata();
        // A short wait so that work queued by the send gets started.
        simulator.wait(0.1);
    }

    std::filesystem::path picture;

private:
    // Guards the three reply fields below, which the server thread reads while tests change them.
    std::mutex m_mutex;
    // The post's image tag uses this URL as src, and as data-src with its last "_s" removed:
    // a_s_s.jpg gives a_s.jpg.
    std::string uploadReply = "http://pics.test/up/a_s_s.jpg";
    std::string postReply = "0";
    int uploadStatus = 200;
};

}

TEST(ECCenterViewControllerTests, PictureLimitsFollowTheVersionOfTheFirstEntry)
{
    {
        // Version "2" allows a single picture, so the second addImage shows the limit alert
        // instead of the sheet.
        ComposerWorld w("2");
        auto composer = w.open();
        ASSERT_TRUE(w.pick(*composer));
        EXPECT_EQ(composer->PhotosArray().size(), 1u);
        composer->addImage();
        auto alerts = w.simulator.alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, "最多只能添加1张图片");
    }
    // With "6" and with no Version, a first addImage shows no alert and takes focus from the text
    // view.
    for (const char* version : { "6", "" }) {
        SCOPED_TRACE(version);
        ComposerWorld w(version);
        auto composer = w.open();
        composer->addImage();
        EXPECT_TRUE(w.simulator.alerts().empty());
        EXPECT_FALSE(composer->textview()->isFirstResponder());
    }
}

TEST(ECCenterViewControllerTests, PictureRowGrowsWithThePicturesUpToEight)
{
    ComposerWorld w("3");
    auto composer = w.open();
    struct Row {
        std::size_t count;
        double height;
        Rect addButton;
    };
    // Four thumbnails fit in a row, and the add button takes the next free place. The row height
    // grows by 70 per row of thumbnails: 90, then 160, then 230.
    const Row rows[] = {
        { 0, 90, { 10, 20, 50, 50 } },
        { 1, 90, { 90, 20, 50, 50 } },
        { 3, 90, { 230, 20, 50, 50 } },
        { 4, 160, { 20, 90, 50, 50 } },
        { 8, 230, { 20, 160, 50, 50 } },
    };
    // The table is laid out before the first measurement so that the frames are final.
    composer->aTableView()->layoutIfNeeded();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        // Picks add up from row to row, so each row adds only the pictures it lacks.
        while (composer->PhotosArray().size() < row.count)
            ASSERT_TRUE(w.pick(*composer));
        composer->aTableView()->layoutIfNeeded();
        // Only the table's height changes; its origin and width stay at 10, 200 and 300.
        EXPECT_EQ(composer->aTableView()->frame(), (Rect { 10, 200, 300, row.height }));
        EXPECT_EQ(composer->Cellview()->frame().height(), row.height);
        EXPECT_EQ(composer->addBtn()->frame(), row.addButton);
    }
    // The last thumbnail of eight sits in the second row's last place.
    EXPECT_EQ(composer->Cellview()->subviews().at(7)->frame(), (Rect { 230, 90, 50, 50 }));
    // A ninth add shows the limit alert instead of the sheet.
    composer->addImage();
    auto alerts = w.simulator.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "最多只能添加8张图片");
}

TEST(ECCenterViewControllerTests, EmojiPagerAndKeyboard)
{
    ComposerWorld w;
    auto composer = w.open();
    auto text = composer->textview();
    // Opening the composer puts the keyboard up on the text view.
    EXPECT_TRUE(text->isFirstResponder());
    // Five taps produce two characters, so some of these tags insert nothing.
    for (int tag : { 0, 108, 109, 110, 111 })
        composer->selectedFacialView(tag);
    EXPECT_EQ(text->text(), "😄👃");
    EXPECT_EQ(ECCenterViewController::symbolArray().size(), 109u);

    // Tags as the pages number them.
    auto pager = composer->scrollView();
    // There are four pages. The last runs from tag 84 to tag 111, and its last button sits at
    // 270,135.
    ASSERT_EQ(pager->subviews().size(), 4u);
    auto& lastPage = *pager->subviews().back();
    EXPECT_EQ(lastPage.subviews().front()->tag(), 84);
    EXPECT_EQ(lastPage.subviews().back()->tag(), 111);
    EXPECT_EQ(lastPage.subviews().back()->frame(), (Rect { 270, 135, 45, 45 }));

    // The first toggle drops the keyboard and raises the pager to 352, which is 568 minus its
    // 216-point height.
    composer->emjio();
    EXPECT_EQ(composer->a(), 1);
    EXPECT_FALSE(text->isFirstResponder());
    EXPECT_EQ(pager->frame(), (Rect { 0, 352, 320, 216 }));
    // A tap on the background lowers the pager but keeps the emoji mode, so the button brings the keyboard next.
    ASSERT_TRUE(w.simulator.tap(300, 320));
    w.simulator.wait(0.3);
    // Lowered to y 568, the height of the simulated screen, so it sits just below the screen.
    EXPECT_EQ(pager->frame(), (Rect { 0, 568, 320, 216 }));
    EXPECT_EQ(composer->a(), 1);
    // Because the mode was kept, this toggle brings the keyboard back instead of the pager.
    composer->emjio();
    EXPECT_EQ(composer->a(), 0);
    EXPECT_TRUE(text->isFirstResponder());
}

TEST(ECCenterViewControllerTests, SendUploadsPicturesThenPostsTheEncodedForm)
{
    ComposerWorld w;
    // A reply to post 3107, so the form carries replayid and op=replay.
    auto composer = w.open("replay", "3107");
    ASSERT_TRUE(w.pick(*composer));

    // Only blank text: refused.
    w.send(*composer, " \n ");
    auto alerts = w.simulator.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "请输入内容");
    // A refused send raises no overlay and sends nothing to the server.
    EXPECT_TRUE(composer->Activity()->isHidden());
    w.simulator.alertTap("知道了");
    EXPECT_TRUE(w.blocks.server().requestsTo("/163/ExchangeCenter.aspx").empty());

    // Post reply "1" makes this first post fail, which sets up the retry below.
    w.setReplies("http://pics.test/up/a_s_s.jpg", "1");
    composer->textview()->setText(" a&b=c+d ");
    composer->show();
    // show raises the overlay with the photo upload message, and publicpostdata switches it to the
    // data upload message.
    EXPECT_FALSE(composer->Activity()->isHidden());
    EXPECT_EQ(composer->Activity()->InfoLabel()->text(), "照片正上传中......");
    composer->publicpostdata();
    EXPECT_EQ(composer->Activity()->InfoLabel()->text(), "正上传数据......");
    // runUntil returns false if no alert appears before the ceiling, which fails the test.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !w.simulator.alerts().empty(); }, support::waitCeiling));
    EXPECT_TRUE(composer->Activity()->isHidden());

    auto uploads = w.requests("img");
    ASSERT_EQ(uploads.size(), 1u);
    const auto* pic = uploads[0].part("pic");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->fileName, "vexon.png");
    EXPECT_EQ(pic->contentType, "image/png");
    EXPECT_EQ(pic->content, std::string(composer->PhotosArray()[0].begin(), composer->PhotosArray()[0].end()));
    // The boundary is fixed. The length must match the exact body, so an extra line end after the
    // closing delimiter would change it.
    EXPECT_EQ(uploads[0].headers.value("Content-Type").value_or(""), "multipart/form-data; boundary=AaB03x");
    // The body ends with the closing delimiter, with no line end after it.
    const std::string body = "--AaB03x\r\nContent-Disposition: form-data; name=\"op\"\r\n\r\nimg\r\n--AaB03x\r\n"
                             "Content-Disposition: form-data; name=\"pic\"; filename=\"vexon.png\"\r\nContent-Type: image/png\r\n\r\n"
        + pic->content + "\r\n--AaB03x--";
    EXPECT_EQ(uploads[0].headers.value("Content-Length").value_or(""), std::to_string(body.size()));

    auto posts = w.requests("replay");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].param("appid").value_or(""), "7");
    EXPECT_EQ(posts[0].param("bid").value_or(""), "501");
    EXPECT_EQ(posts[0].param("replayid").value_or(""), "3107");
    // Spaces, &, = and + come back unchanged, so the form encoding must escape them. The image tag
    // follows a "<br/>".
    EXPECT_EQ(posts[0].param("content").value_or(""),
        " a&b=c+d <br/><img src=\"http://pics.test/up/a_s_s.jpg\" data-src=\"http://pics.test/up/a_s.jpg\" />");
    EXPECT_EQ(posts[0].param("lat").value_or(""), "121.456789");
    EXPECT_EQ(posts[0].param("lon").value_or(""), "31.234568");
    // After a failed post the page is not reloaded.
    EXPECT_EQ(w.app->backType(), std::optional<std::string>("no"));

    // "1": a retry uploads every picture again before posting again.
    alerts = w.simulator.alerts();
    EXPECT_EQ(alerts[0].message, "上传失败，请重新上传");
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "取消上传", "重新上传" }));
    w.setReplies("http://pics.test/up/b.jpg", "0");
    ASSERT_TRUE(w.simulator.alertTap("重新上传"));
    // The retry waits for the second post. The two uploads show that the picture was uploaded
    // again rather than reused.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return w.requests("replay").size() == 2; }, support::waitCeiling));
    w.simulator.wait(0.1);
    EXPECT_EQ(w.requests("img").size(), 2u);
    // b.jpg has no "_s", so its data-src equals its src.
    EXPECT_EQ(w.requests("replay")[1].param("content").value_or(""),
        " a&b=c+d <br/><img src=\"http://pics.test/up/b.jpg\" data-src=\"http://pics.test/up/b.jpg\" />");

    // "0": the page reloads from now on, and the alert's button closes the composer with the tab bar back.
    EXPECT_EQ(w.app->backType(), std::optional<std::string>("yes"));
    alerts = w.simulator.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "您已成功上传数据");
    ASSERT_TRUE(w.simulator.alertTap("知道了"));
    w.simulator.wait(0.5);
    // Closing the composer clears the presented controller. A tab bar top above the window's
    // bottom means the bar is visible again.
    EXPECT_EQ(w.app->varexTabBarCon()->presentedViewController(), nullptr);
    EXPECT_LT(w.app->varexTabBarCon()->tabBar()->frame().y(), w.simulator.window()->bounds().height());
}

TEST(ECCenterViewControllerTests, WithoutALocationFixTheSendGivesUpAfterFifteenSeconds)
{
    ComposerWorld w;
    // No location fix is available, so the send stops after the upload and waits for one.
    w.simulator.device().setLocation(std::nullopt);
    auto composer = w.open();
    ASSERT_TRUE(w.pick(*composer));
    w.send(*composer, "你好");
    EXPECT_FALSE(composer->Activity()->isHidden());
    // The upload has finished and its result is held, waiting for the fix.
    EXPECT_EQ(composer->uploadArray().size(), 1u);
    // Waiting 14.8 s and then 0.2 s more shows that the give-up alert comes at the 15-second mark
    // and not before.
    w.simulator.wait(14.8);
    EXPECT_TRUE(w.simulator.alerts().empty());
    w.simulator.wait(0.2);
    auto alerts = w.simulator.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].message, "无法获取位置信息");
    EXPECT_EQ(alerts[0].buttons, std::vector<std::string> { "知道了" });
    EXPECT_TRUE(composer->Activity()->isHidden());
    // The held uploads are dropped, while the text and pictures stay for another try.
    EXPECT_TRUE(composer->uploadArray().empty());
    EXPECT_EQ(composer->textview()->text(), "你好");
    EXPECT_EQ(composer->PhotosArray().size(), 1u);
    // A fix arriving late, one already on its way when the wait ended, posts nothing.
    w.simulator.device().setLocation(ui::LocationFix { 1, 2 });
    // The fix is delivered straight to the controller, as one already on its way would be.
    composer->didUpdateToLocation(*kits::LocationManager::create(), ui::LocationFix { 1, 2 });
    w.simulator.wait(1);
    EXPECT_TRUE(w.requests("add").empty());
    // Still the single earlier alert; the late fix raises no new one.
    EXPECT_EQ(w.simulator.alerts().size(), 1u);
}

TEST(ECCenterViewControllerTests, WhileASendWaitsForItsFixTheOverlayCoversTheScreenAndASecondSendIsIgnored)
{
    ComposerWorld w;
    w.simulator.device().setLocation(std::nullopt);
    auto composer = w.open();
    ASSERT_TRUE(w.pick(*composer));
    w.send(*composer, "你好");
    auto overlay = composer->Activity();
    ASSERT_FALSE(overlay->isHidden());
    // The overlay spans the whole main screen, which is why taps cannot reach the controls beneath
    // it.
    EXPECT_EQ(overlay->frame(), ui::Device::current().mainScreenBounds());
    ASSERT_EQ(w.requests("img").size(), 1u);

    // A tap on the send button reaches the overlay instead.
    std::shared_ptr<ui::Button> send;
    // The send button is found by its frame among the first subview's children.
    for (const auto& view : composer->view()->subviews().front()->subviews()) {
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view); button && button->frame() == Rect { 280, 0, 40, 35 })
            send = button;
    }
    ASSERT_TRUE(send);
    // Converted to window coordinates, because the simulator taps in window space.
    graphics::Rect button = send->convertRectToView(send->bounds(), nullptr);
    w.simulator.tap(button.midX(), button.midY());
    w.simulator.wait(0.1);
    EXPECT_EQ(w.requests("img").size(), 1u);
    // A send that gets through anyway changes nothing either.
    composer->show();
    composer->publicpostdata();
    EXPECT_EQ(w.requests("img").size(), 1u);
    // The label still shows the data upload message from the first send.
    EXPECT_EQ(overlay->InfoLabel()->text(), "正上传数据......");

    // The fix arrives, and the waiting send posts its text followed by the image tag.
    composer->didUpdateToLocation(*kits::LocationManager::create(), ui::LocationFix { 31.2, 121.4 });
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return w.requests("add").size() == 1; }, support::waitCeiling));
    EXPECT_EQ(w.requests("add")[0].param("content").value_or(""),
        "你好<br/><img src=\"http://pics.test/up/a_s_s.jpg\" data-src=\"http://pics.test/up/a_s.jpg\" />");
    EXPECT_TRUE(overlay->isHidden());
}

TEST(ECCenterViewControllerTests, AFailedUploadStopsTheSendBeforeThePostAndItsRetryUploadsEveryPictureAnew)
{
    // The upload waits a tenth as long (1.5 s), so a server answering after 4 s stands for one that never does.
    testing_app::ShortRequestTimeouts shortTimeouts;
    support::ClosedPort closed;
    struct Case {
        const char* name;
        std::string reply;
        int status = 200;
        double delay = 0;
        bool unreachable = false;
    } cases[] = {
        { "error page", "<html>Server Error</html>", 500 },
        { "empty body", "" },
        { "no reply in time", "http://pics.test/up/late_s.jpg", 200, 4 },
        { "no reply", "http://pics.test/up/none_s.jpg", 200, 0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerWorld w;
        auto composer = w.open();
        ASSERT_TRUE(w.pick(*composer));
        // Two pictures, so the test can show the second is never tried after the first fails.
        ASSERT_TRUE(w.pick(*composer));
        // A copy kept so the original settings can be restored before the retry.
        auto settings = w.app->XMLDict();
        // With the upload address on the closed port, no upload reaches the server, so zero
        // uploads are expected.
        if (c.unreachable) {
            auto changed = settings;
            changed.set("exchangeuploadaddress", closed.baseUrl());
            w.app->setXMLDict(changed);
        }
        w.setReplies(c.reply, "0", c.status);
        // A 4-second delay is beyond the 1.5-second limit, while 0 leaves the reply undelayed.
        w.blocks.server().delay("/163/ExchangeCenter.aspx", c.delay);
        w.send(*composer, "hello");
        ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return !w.simulator.alerts().empty(); }, support::waitCeiling));
        auto alerts = w.simulator.alerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "温馨提示");
        EXPECT_EQ(alerts[0].message, "上传失败，请重新上传");
        EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "取消上传", "重新上传" }));
        EXPECT_TRUE(composer->Activity()->isHidden());
        // The first picture failed: the second is not tried and nothing is posted.
        EXPECT_EQ(w.requests("img").size(), c.unreachable ? 0u : 1u);
        EXPECT_TRUE(w.requests("add").empty());
        EXPECT_EQ(composer->textview()->text(), "hello");
        EXPECT_EQ(composer->PhotosArray().size(), 2u);

        // Once the server answers, the retry uploads both pictures and posts them.
        w.app->setXMLDict(settings);
        w.blocks.server().delay("/163/ExchangeCenter.aspx", 0);
        w.setReplies("http://pics.test/up/b_s.jpg", "0");
        // Cleared so that the counts below cover only the retry.
        w.blocks.server().clearRequests();
        ASSERT_TRUE(w.simulator.alertTap("重新上传"));
        ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return w.requests("add").size() == 1; }, support::waitCeiling));
        EXPECT_EQ(w.requests("img").size(), 2u);
        // b_s.jpg gives data-src b.jpg. There is one tag per picture, appended in order after the
        // text.
        const std::string tag = "<img src=\"http://pics.test/up/b_s.jpg\" data-src=\"http://pics.test/up/b.jpg\" />";
        EXPECT_EQ(w.requests("add")[0].param("content").value_or(""), "hello<br/>" + tag + tag);
    }
}

TEST(ECCenterViewControllerTests, APostTheServerDoesNotAnswerInTimeGivesUpWithoutReportingSuccess)
{
    testing_app::ShortRequestTimeouts shortTimeouts;
    ComposerWorld w;
    auto composer = w.open();
    // Answers "0" (success), but later than the post waits.
    w.blocks.server().delay("/163/ExchangeCenter.aspx", support::hungReplyDelay);
    w.send(*composer, "hello");
    // The overlay hiding marks the end of the attempt. No alert follows, and the page is not set
    // to reload.
    ASSERT_TRUE(foundation::RunLoop::main().runUntil([&] { return composer->Activity()->isHidden(); }, support::waitCeiling));
    EXPECT_TRUE(w.simulator.alerts().empty());
    EXPECT_NE(w.app->backType(), std::optional<std::string>("yes"));
}
