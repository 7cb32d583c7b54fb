/*
 * Tests the favourites list YRKCollectViewController. The list shows the records stored in user
 * defaults under "collect", keyed by user name and then by id text, for the name held in
 * "username". CollectTest starts a ContentServer with a canned login reply and writes the app
 * settings and a two-item navigation file before each test. launch builds a fresh AppDelegate, and
 * openList pushes a new list on the first tab's stack, so records must be stored before the list
 * opens. The tests cover whose favourites appear after login, the price labels on product rows,
 * picture placeholders, reopening detail pages, and deleting by long press or swipe. The final
 * test shows the list with no app at all.
 */
#include "account/YRKUsercenterViewController.h"
#include "app/AppDelegate.h"
#include "app/LaunchHelpers.h"
#include "content/StrikeThroughLabel.h"
#include "content/YRKCollectViewController.h"
#include "navigation/VarexTabBarControllerSupport.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/ContentServer.h"
#include "support/Simulator.h"
#include "web/RQNewsListViewController.h"

#include <gtest/gtest.h>

#include <filesystem>

using foundation::Dictionary;
using foundation::UserDefaults;
using foundation::Value;
using support::Reply;
using support::Simulator;

namespace {

// The API path that serveripaddress points at. The login request is answered there.
constexpr const char* apiPath = "/api/Json.aspx";
// Used both as the login name and as the key of that user's favourites.
constexpr const char* phone = "13800138000";

// A news record. Its abstract is the title plus "摘要", its collectType is "new" and it has no
// picture address.
Value news(const char* id, const char* title)
{
    return Dictionary { { "id", Value(id) }, { "title", Value(title) }, { "abstract", Value(std::string(title) + "摘要") },
        { "block_name", Value("公司新闻") }, { "imageurl", Value("") }, { "collectType", Value("new") } };
}

// A null `discount` leaves "discount_price" out.
Value product(const char* id, const char* title, const char* price, const char* discount, std::string picture = "")
{
    // A product record with collectType "product". discount_price is added only when discount is
    // not null, and the picture address defaults to empty.
    Value record = Dictionary { { "id", Value(id) }, { "title", Value(title) }, { "abstract", Value("配件") },
        { "block_name", Value("产品中心") }, { "imageurl", Value(std::move(picture)) }, { "price", Value(price) },
        { "collectType", Value("product") } };
    if (discount)
        record.set("discount_price", Value(discount));
    return record;
}

// The store as the detail page writes it: user name, then row id text, then the record.
void storeFavourites(const std::string& name, std::vector<Value> records)
{
    // Merges into the current "collect" store. Other names keep their entries, and this name's
    // entries are replaced as a whole.
    auto& defaults = UserDefaults::standard();
    Value all = defaults.objectForKey("collect");
    Value mine = Dictionary {};
    // The key is the id's text, for example "21", so a duplicate id keeps only the last record.
    for (auto& record : records)
        mine.set(foundation::describe(record["id"]), record);
    all.set(name, mine);
    defaults.setObject(all, "collect");
}

Value stored()
{
    return UserDefaults::standard().objectForKey("collect");
}

// The user centre comes first, so it is tab 0 and the root of tabNavigation.
constexpr const char* navigationItems = R"(    <item name="用户中心" type="UserManage" bid="601" title="登录"/>
    <item name="新闻动态" type="news" bid="101" title="新闻"/>
)";

class CollectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server starts first because the settings are built from its base URL.
        ASSERT_TRUE(server.start());
        server.reply(apiPath, "userLogin", Reply::json(R"({"error":[{"Text":"登录成功","UserID":"7","nickName":"小明"}]})"));
        // appsid 1088 reappears as apps_id in the detail addresses. nopictureaddress is the
        // server's no-picture address, which the picture test uses. Both probe hosts are local.
        testing_app::writeSettings(sim, { { "appsid", "1088" }, { "serveripaddress", server.baseUrl() + apiPath + "?" },
            { "phoneipaddress", server.baseUrl() + "/phone" }, { "nopictureaddress", server.url("/upload/nopic.png") },
            { "probehosta", "127.0.0.1" }, { "probehostb", "127.0.0.1" } });
        testing_app::writeBundleFile(sim, "myxml.xml", testing_app::navigationFile(navigationItems));
    }

    void launch()
    {
        // A new AppDelegate on each launch. The one-second wait lets the launch finish.
        app = std::make_shared<AppDelegate>();
        ASSERT_TRUE(sim.launch(app));
        sim.wait(1);
    }

    ui::NavigationController& tabNavigation() { return *navigationControllerOf(app->ctrlArr().at(0)); }

    // The list as the user centre pushes it, for the "username" stored now.
    std::shared_ptr<YRKCollectViewController> openList()
    {
        // A new list on each call, pushed without animation. The wait and the layout let the table
        // load its rows before the list is returned.
        auto list = YRKCollectViewController::create();
        tabNavigation().pushViewController(list, false);
        sim.wait(1);
        list->aTableView()->layoutIfNeeded();
        return list;
    }

    // The row view on screen for that row; the table loads at its first layout.
    std::shared_ptr<ui::TableViewCell> row(YRKCollectViewController& list, int index)
    {
        list.aTableView()->layoutIfNeeded();
        auto cell = list.aTableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0));
        EXPECT_TRUE(cell) << "no row view for row " << index;
        return cell ? cell : ui::TableViewCell::create(ui::TableViewCellStyle::Default, "none");
    }

    static std::string textOf(ui::TableViewCell& cell, int tag)
    {
        auto* label = cell.contentView()->viewWithTag<ui::Label>(tag);
        return label ? label->text() : "<none>";
    }

    graphics::Point centreOf(YRKCollectViewController& list, int index)
    {
        auto cell = row(list, index);
        // The centre in window coordinates, which is what the simulator's taps take.
        return cell->convertPointToView(cell->bounds().center(), nullptr);
    }

    // One user's entry in the store, or an absent value if there is none.
    static Value of(const std::string& name) { return stored()[name]; }

    support::ContentServer server;
    Simulator sim { {}, std::filesystem::path(PORTAL_SOURCE_DIR) / "resources" };
    std::shared_ptr<AppDelegate> app;
};

}

TEST_F(CollectTest, TheListShowsTheFavouritesOfTheNameTheLoginLeft)
{
    // Favourites are stored before launch for the phone name and for the empty name.
    storeFavourites(phone, { news("11", "年会通知"), product("21", "路由器", "100", "85") });
    storeFavourites("", { news("12", "放假安排") });
    launch();
    auto& centre = dynamic_cast<YRKUsercenterViewController&>(*tabNavigation().viewControllers().front());
    // Taps the field's centre to focus it, then types.
    auto typeInto = [&](ui::TextField& field, const char* text) {
        auto centreOfField = field.convertPointToView(field.bounds().center(), nullptr);
        ASSERT_TRUE(sim.tap(centreOfField.x, centreOfField.y));
        ASSERT_TRUE(sim.type(text));
    };
    // keepsLogin is the centre's remember-login flag. When it is on, the list shows the phone's
    // favourites in stored order. When it is off, the list shows the empty name's favourites.
    struct Case {
        bool keepsLogin;
        std::vector<std::string> titles;
    } cases[] = { { true, { "年会通知", "路由器" } }, { false, { "放假安排" } } };
    // No name stored at all reads as the empty one.
    UserDefaults::standard().removeObject("username");
    {
        // With no "username" stored, the list shows the one record of the empty name.
        auto list = openList();
        ASSERT_EQ(list->aTableView()->numberOfRowsInSection(0), 1);
        EXPECT_EQ(textOf(*row(*list, 0), 100), "放假安排");
        tabNavigation().popViewControllerAnimated(false);
        sim.wait(1);
    }
    for (auto& c : cases) {
        // The box is tapped only when the flag differs, so it ends at the case's value.
        if (centre.flag() != c.keepsLogin) {
            auto box = centre.IsLoginbutton();
            auto boxCentre = box->convertPointToView(box->bounds().center(), nullptr);
            ASSERT_TRUE(sim.tap(boxCentre.x, boxCentre.y));
        }
        // The fields are cleared first because the second round follows a logout.
        centre.UserNamefiled()->setText("");
        centre.UserPasswordfiled()->setText("");
        typeInto(*centre.UserNamefiled(), phone);
        typeInto(*centre.UserPasswordfiled(), "secret1");
        ASSERT_TRUE(sim.tapText("登录"));
        ASSERT_TRUE(sim.tapText("我的收藏"));
        sim.wait(1);
        // The tap on "我的收藏" must have pushed a favourites list onto the user centre's stack.
        auto* list = dynamic_cast<YRKCollectViewController*>(tabNavigation().topViewController());
        ASSERT_TRUE(list);
        auto& table = *list->aTableView();
        table.layoutIfNeeded();
        ASSERT_EQ(table.numberOfRowsInSection(0), static_cast<int>(c.titles.size())) << c.keepsLogin;
        for (std::size_t i = 0; i < c.titles.size(); ++i)
            EXPECT_EQ(textOf(*row(*list, static_cast<int>(i)), 100), c.titles[i]);
        // The back button hangs below the 35-point header from iOS 7 on; only its top part takes touches.
        ASSERT_TRUE(sim.tap(40, 28));
        // After going back, logging out lets the next case log in again from the start.
        sim.wait(1);
        ASSERT_TRUE(sim.tapText("注销"));
    }
}

TEST_F(CollectTest, NewsAndProductRowsFollowTheirLayoutAndThePriceRule)
{
    // A null discount leaves the key out. Struck means the full price is drawn with the line. For
    // example, 100/85 shows "100" struck plus "现价:85". A price of −1 empties the full label. A
    // discount of −1 empties the current label and removes the strike.
    struct Case {
        const char* price;
        const char* discount;
        const char* full;
        bool struck;
        const char* current;
    } cases[] = {
        { "100", "85", "100", true, "现价:85" },
        { "100", "-1", "100", false, "" },
        { "-1", "50", "", false, "现价:50" },
        { "-1", "-1", "", false, "" },
        // No discount price at all is not "-1": the label shows with nothing after it.
        { "100", nullptr, "100", true, "现价:" },
    };
    launch();
    std::vector<Value> records { news("1", "年会通知") };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Ids p0…p4 keep every product under its own key.
        std::string id = "p" + std::to_string(i);
        records.push_back(product(id.c_str(), "路由器", cases[i].price, cases[i].discount));
    }
    // An empty username shows the favourites stored under the empty name.
    UserDefaults::standard().setObject(Value(""), "username");
    storeFavourites("", records);
    auto list = openList();
    auto& table = *list->aTableView();
    // One news row plus five product rows. A product row is 65 points high.
    ASSERT_EQ(table.numberOfRowsInSection(0), 1 + static_cast<int>(std::size(cases)));
    EXPECT_EQ(table.rectForRowAtIndexPath(ui::IndexPath::forRow(1, 0)).size.height, 65);

    auto newsRow = row(*list, 0);
    auto& content = *newsRow->contentView();
    EXPECT_EQ(textOf(*newsRow, 100), "年会通知");
    EXPECT_EQ(textOf(*newsRow, 200), "年会通知摘要");
    // A news row shows its abstract (tag 200) and hides both price labels (tags 2000 and 3000). It
    // uses the news icon and the picture placeholder, a 0.94 white background and no selection
    // style.
    EXPECT_FALSE(content.viewWithTag(200)->isHidden());
    EXPECT_TRUE(content.viewWithTag(2000)->isHidden());
    EXPECT_TRUE(content.viewWithTag(3000)->isHidden());
    EXPECT_EQ(content.viewWithTag<ui::ImageView>(400)->image()->source(), "xw_lxx.png");
    EXPECT_EQ(content.viewWithTag<ui::ImageView>(500)->image()->source(), "tpwjz.png");
    EXPECT_EQ(content.backgroundColor(), graphics::Color::fromWhite(0.94));
    EXPECT_EQ(newsRow->selectionStyle(), ui::TableViewCellSelectionStyle::None);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto& c = cases[i];
        auto cell = row(*list, static_cast<int>(i) + 1);
        auto* full = cell->contentView()->viewWithTag<StrikeThroughLabel>(3000);
        ASSERT_TRUE(full);
        // A product row hides the abstract and shows the full-price label. With no picture address
        // it shows "product.png".
        EXPECT_TRUE(cell->contentView()->viewWithTag(200)->isHidden());
        EXPECT_FALSE(full->isHidden());
        std::string trace = std::string(c.price) + "/" + (c.discount ? c.discount : "none");
        EXPECT_EQ(full->text(), c.full) << trace;
        EXPECT_EQ(full->strikeThroughEnabled(), c.struck) << trace;
        EXPECT_EQ(textOf(*cell, 2000), c.current) << trace;
        EXPECT_EQ(cell->contentView()->viewWithTag<ui::ImageView>(500)->image()->source(), "product.png");
    }
}

TEST_F(CollectTest, AProductPictureWaitsOnItsPlaceholder)
{
    // A real picture address that answers 404.
    server.reply("/missing.png", Reply::notFound());
    struct Case {
        std::string picture;
        const char* placeholder;
    } cases[] = {
        { "", "product.png" },
        { server.url("/upload/nopic.png"), "product.png" },
        { server.url("/missing.png"), "tpwjz.png" },
    };
    launch();
    UserDefaults::standard().setObject(Value(phone), "username");
    for (auto& c : cases) {
        // The phone's entry is replaced by one record in each case.
        storeFavourites(phone, { product("5", "路由器", "100", "-1", c.picture) });
        auto list = openList();
        // Settle and wait, so any picture load has finished before the check.
        sim.settle();
        sim.wait(1);
        auto picture = row(*list, 0)->contentView()->viewWithTag<ui::ImageView>(500)->image();
        ASSERT_TRUE(picture) << c.picture;
        EXPECT_EQ(picture->source(), c.placeholder) << c.picture;
        // The pop lets the next case push a fresh list.
        tabNavigation().popViewControllerAnimated(false);
    }
}

TEST_F(CollectTest, RowsReopenTheirDetailPage)
{
    // The only record here that holds nothing but an id.
    Value pushOpened = Dictionary { { "id", Value("77") } };
    struct Case {
        Value record;
        std::string address;
        const char* title;
        const char* rowTitle;
    } cases[] = {
        { news("11", "年会通知"), server.baseUrl() + "/phone/NewsDetail.aspx?nid=11&apps_id=1088", "公司新闻详情", "年会通知" },
        { product("21", "路由器", "100", "85"), server.baseUrl() + "/phone/ProductsDetial.aspx?pid=21&apps_id=1088",
            "产品中心详情", "路由器" },
        // A record stored from a page that a push message opened holds only its id.
        { pushOpened, server.baseUrl() + "/phone/NewsDetail.aspx?nid=77&apps_id=1088", "(null)详情", "" },
    };
    launch();
    UserDefaults::standard().setObject(Value(phone), "username");
    for (auto& c : cases) {
        storeFavourites(phone, { c.record });
        auto list = openList();
        EXPECT_EQ(textOf(*row(*list, 0), 100), c.rowTitle);
        auto point = centreOf(*list, 0);
        ASSERT_TRUE(sim.tap(point.x, point.y));
        sim.wait(1);
        auto* detail = dynamic_cast<RQNewsListViewController*>(tabNavigation().topViewController());
        ASSERT_TRUE(detail) << c.title;
        EXPECT_EQ(detail->URLString(), c.address);
        EXPECT_EQ(detail->titile(), c.title);
        EXPECT_EQ(detail->style(), 1);
        EXPECT_EQ(detail->styletype(), "yes");
        // The page's conDic is the stored record unchanged.
        EXPECT_EQ(detail->conDic(), c.record);
        // Popping to the root leaves the user centre alone before the next case.
        tabNavigation().popToRootViewControllerAnimated(false);
    }
}

TEST_F(CollectTest, ALongPressOfASecondAsksThenDeletesTheRow)
{
    launch();
    UserDefaults::standard().setObject(Value(phone), "username");
    storeFavourites(phone, { news("11", "年会通知") });
    storeFavourites("", { news("12", "放假安排") });
    // A snapshot of the whole store, to prove that nothing changed.
    Value before = stored();
    auto list = openList();
    auto& table = *list->aTableView();
    auto point = centreOf(*list, 0);

    // Too short (the table takes it as a tap on the row), and below the last row: no question, nothing deleted.
    ASSERT_TRUE(sim.longPress(point, 0.9));
    EXPECT_TRUE(sim.alerts().empty());
    EXPECT_EQ(stored(), before);
    tabNavigation().popToViewController(list.get(), false);
    sim.wait(1);
    // Three rows' height, 195, in table coordinates lies below the only row. A long press there
    // asks nothing.
    auto below = table.convertPointToView({ 160, 65 * 3 }, nullptr);
    ASSERT_TRUE(sim.longPress(below, 1.5));
    EXPECT_TRUE(sim.alerts().empty());

    // A press of 1.2 s asks for confirmation. The row darkens to 0.85 white while asked and
    // returns to 0.94 on cancel.
    ASSERT_TRUE(sim.longPress(point, 1.2));
    auto alerts = sim.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "温馨提示");
    EXPECT_EQ(alerts[0].message, "确定要删除所选内容");
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "取消", "确定" }));
    EXPECT_EQ(row(*list, 0)->contentView()->backgroundColor(), graphics::Color::fromWhite(0.85));
    ASSERT_TRUE(sim.alertTap("取消"));
    EXPECT_EQ(row(*list, 0)->contentView()->backgroundColor(), graphics::Color::fromWhite(0.94));
    EXPECT_EQ(stored(), before);

    ASSERT_TRUE(sim.longPress(point, 1.2));
    // Confirming empties the table. The phone's entry stays as an empty dictionary, and the empty
    // name's entry stays as it was.
    ASSERT_TRUE(sim.alertTap("确定"));
    EXPECT_EQ(table.numberOfRowsInSection(0), 0);
    // The user keeps an empty dictionary; the other name keeps its favourite.
    ASSERT_TRUE(of(phone).isDictionary());
    EXPECT_TRUE(of(phone).dictionary()->empty());
    EXPECT_EQ(of(""), before[""]);

    // The row asked about went away (another screen removed it) before the answer: nothing is deleted.
    storeFavourites(phone, { news("11", "年会通知"), news("12", "放假安排") });
    table.reloadData();
    ASSERT_TRUE(sim.longPress(centreOf(*list, 1), 1.2));
    storeFavourites(phone, { news("11", "年会通知") });
    Value changed = stored();
    ASSERT_TRUE(sim.alertTap("确定"));
    EXPECT_EQ(stored(), changed);
}

TEST_F(CollectTest, ADeletionRefillsAReusedRowViewWithoutTheStrikeLine)
{
    launch();
    UserDefaults::standard().setObject(Value(phone), "username");
    // The first product is struck, the second is not, and the third row is news.
    storeFavourites(phone, { product("1", "路由器", "100", "85"), product("2", "交换机", "300", "-1"), news("3", "年会通知") });
    auto list = openList();
    auto first = row(*list, 0);
    auto* full = first->contentView()->viewWithTag<StrikeThroughLabel>(3000);
    ASSERT_TRUE(full->strikeThroughEnabled());

    // Deleting row 0 refills the row views. The one now showing id 2 must carry its own values:
    // "300", no strike and an empty current price.
    ASSERT_TRUE(sim.longPress(centreOf(*list, 0), 1.2));
    ASSERT_TRUE(sim.alertTap("确定"));
    ASSERT_EQ(list->aTableView()->numberOfRowsInSection(0), 2);
    auto shown = row(*list, 0);
    auto* refilled = shown->contentView()->viewWithTag<StrikeThroughLabel>(3000);
    EXPECT_EQ(textOf(*shown, 100), "交换机");
    EXPECT_EQ(refilled->text(), "300");
    EXPECT_FALSE(refilled->strikeThroughEnabled());
    EXPECT_EQ(textOf(*shown, 2000), "");
    // The news row after it, in whichever row view it got, shows no prices.
    auto newsRow = row(*list, 1);
    EXPECT_TRUE(newsRow->contentView()->viewWithTag(3000)->isHidden());
    EXPECT_FALSE(newsRow->contentView()->viewWithTag(200)->isHidden());
    // Two favourites remain, and id "1" is gone.
    EXPECT_EQ(of(phone).dictionary()->size(), 2u);
    EXPECT_FALSE(of(phone).contains("1"));
}

TEST_F(CollectTest, AConfirmedSwipeDeletesTheFavourite)
{
    launch();
    UserDefaults::standard().setObject(Value(phone), "username");
    storeFavourites(phone, { news("11", "年会通知"), news("12", "放假安排") });
    auto list = openList();
    auto point = centreOf(*list, 1);
    // Dragging 120 points to the left reveals the delete button. Tapping it removes only row 1 (id
    // 12).
    ASSERT_TRUE(sim.drag(point, { point.x - 120, point.y }));
    ASSERT_TRUE(sim.tapText("删除"));
    EXPECT_EQ(list->aTableView()->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(of(phone).contains("11"));
    EXPECT_FALSE(of(phone).contains("12"));
}

TEST(CollectLayoutTest, HeaderAndTableFollowTheSystemAndTheScreen)
{
    struct Case {
        const char* version;
        ui::ScreenMode mode;
        double top;
        graphics::Rect table;
    } cases[] = {
        { "7.0", ui::ScreenMode::Size640x1136, 20, { 0, 55, 320, 478 } },
        { "6.1", ui::ScreenMode::Size640x960, 0, { 0, 35, 320, 390 } },
    };
    for (auto& c : cases) {
        // A separate simulator with the case's system version and screen, with no app launched.
        Simulator sim({ c.version, c.mode }, std::filesystem::path(PORTAL_SOURCE_DIR) / "resources");
        auto list = YRKCollectViewController::create();
        sim.showController(ui::NavigationController::create(list));
        // Under iOS 7 on the taller screen the table sits at 55 and is 478 high. Under iOS 6.1 it
        // sits at 35 and is 390 high.
        EXPECT_EQ(list->aTableView()->frame(), c.table) << c.version;
        // Nothing is stored, so there are no rows.
        EXPECT_EQ(list->aTableView()->numberOfRowsInSection(0), 0) << "no store";
        auto* back = sim.findView("返回");
        ASSERT_TRUE(back);
        // The back button is 60×35 at x 13, with its top at 20 under iOS 7 and 0 under iOS 6.1.
        // The title's container covers 0,0,320,35 in both cases.
        EXPECT_EQ(back->frame(), (graphics::Rect { 13, c.top, 60, 35 })) << c.version;
        EXPECT_EQ(sim.findView("我的收藏")->superview()->frame(), (graphics::Rect { 0, 0, 320, 35 })) << c.version;
    }
}
