/*
 * Tests the business card screen by pushing it, filled with four fields, onto the tab container's
 * navigation controller, as a scan does. The fixture's showCard sets the fields before the push
 * and waits out the animation. frameOf measures each view in the card's own coordinates. names
 * reads back what reached the address book. The tests cover three things: the layout on two system
 * versions, the confirmation alert before every save, and how address book permission is asked for
 * or skipped depending on the system version.
 */
#include "QrCode/BusinessCardViewController.h"
#include "menu/MenuHarness.h"
#include "navigation/VarexTabBarController.h"
#include "navigation/YRKNavbar.h"
#include "platform/graphics/Image.h"
#include "platform/kits/AddressBook.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <gtest/gtest.h>

using testing_menu::MenuTest;

namespace {

// The card as the scan hands it over: pushed on the tab container's navigation controller.
class CardTest : public MenuTest {
protected:
    // The fields are set before the push, so the view loads with them already in place; the
    // one-second wait lets the push animation end before anything is measured.
    std::shared_ptr<BusinessCardViewController> showCard()
    {
        auto card = BusinessCardViewController::create();
        card->setStrName("张三");
        card->setStrTelp("13800138000");
        card->setStremails("zs@example.com");
        card->setStrQQ("12345678");
        VarexTabBarController::current()->navigationController()->pushViewController(card, true);
        sim.wait(1);
        return card;
    }

    // A label's frame in the card's own view; below iOS 7 that view lies under the status bar.
    static graphics::Rect frameOf(const BusinessCardViewController& card, const ui::View& view)
    {
        // Converting into the card's root view keeps the expected frames independent of where that
        // view sits on screen.
        return view.convertRectToView(view.bounds(), card.viewIfLoaded());
    }

    // Only first names are collected; the tests use the vector's size as the number of saved
    // contacts.
    static std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (const auto& person : kits::AddressBook::allPeople())
            out.push_back(person.firstName);
        return out;
    }
};

}

TEST_F(CardTest, TheCardShowsItsFieldsWithTheEmailInATwoLineBox)
{
    const struct {
        const char* system;
        double top;
    } systems[] = { { "7.0", 20 }, { "6.1", 0 } };
    for (const auto& system : systems) {
        SCOPED_TRACE(system.system);
        sim.device().setSystemVersion(system.system);
        launch(testing_menu::withoutUserCentre);
        auto card = showCard();
        // The card's navigation bar must span the full 320-point width, starting at the top of the
        // card's view.
        EXPECT_EQ(frameOf(*card, *card->navBar()), (graphics::Rect { 0, 0, 320, 35 + system.top }));
        EXPECT_EQ(card->navBar()->titlelabel()->text(), "名片信息");
        EXPECT_EQ(card->navBar()->leftbutton()->currentImage()->source(), "fh.png");
        const struct {
            const char* text;
            graphics::Rect frame;
        } labels[] = {
            { "张三", { 115, 45 + system.top, 80, 20 } },
            { "移动电话", { 20, 135 + system.top, 80, 20 } },
            { "13800138000", { 120, 135 + system.top, 170, 20 } },
            { "QQ", { 20, 170 + system.top, 80, 20 } },
            { "12345678", { 120, 170 + system.top, 170, 20 } },
            { "个人邮箱", { 20, 205 + system.top, 80, 20 } },
            { "zs@example.com", { 120, 190, 170, 50 } },
            { "保存", { 20, 260, 280, 30 } },
        };
        // Unlike the rows above it, the email's two-line box and the button keep the same frame on
        // both systems.
        for (const auto& label : labels) {
            auto* view = sim.findView(label.text);
            ASSERT_TRUE(view) << label.text;
            // A button title is found by its text, but its label is a subview, so the frame
            // compared is the button's.
            if (auto* button = dynamic_cast<ui::Button*>(view->superview()))
                view = button;
            EXPECT_EQ(frameOf(*card, *view), label.frame) << label.text;
        }
        // The image is checked by name in the dumped view tree, since it has no text to find.
        EXPECT_NE(sim.tree().find("grax_grtx@2x"), std::string::npos);

        // Going back must take the card off the stack, so the next system version starts from the
        // tab root.
        ASSERT_TRUE(sim.tapText("返回"));
        sim.wait(1);
        EXPECT_NE(VarexTabBarController::current()->navigationController()->topViewController(), card.get());
    }
}

TEST_F(CardTest, SavingAsksFirstAndAddsAContactEachTime)
{
    launch(testing_menu::withoutUserCentre);
    showCard();
    ASSERT_TRUE(sim.tapText("保存"));
    // The tap saves nothing yet; it only raises a single alert with two buttons.
    auto alerts = sim.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "名片");
    EXPECT_EQ(alerts[0].message, "本名片信息将直接保存到电话簿");
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string> { "取消", "确定" }));
    ASSERT_TRUE(sim.alertTap("取消"));
    sim.settle();
    // Cancelling leaves the address book empty.
    EXPECT_TRUE(names().empty());

    // Each confirmed save adds one more contact, so the count after save n is n; the same card is
    // never merged with an earlier one.
    for (int save = 1; save <= 2; ++save) {
        ASSERT_TRUE(sim.tapText("保存"));
        ASSERT_TRUE(sim.alertTap("确定"));
        sim.settle();
        EXPECT_EQ(names().size(), static_cast<std::size_t>(save));
    }
    auto people = kits::AddressBook::allPeople();
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[0].firstName, "张三");
    // The phone is stored under the mobile label and the email under the work label.
    EXPECT_EQ(people[0].phones, (std::vector<kits::LabeledValue> { { kits::ContactLabel::Mobile, "13800138000" } }));
    EXPECT_EQ(people[0].emails, (std::vector<kits::LabeledValue> { { kits::ContactLabel::Work, "zs@example.com" } }));
    EXPECT_EQ(people[0], people[1]) << "the QQ number is not saved, and the same card saves twice";
}

TEST_F(CardTest, ARefusedPermissionSavesNothingButBelowIosSixNobodyAsks)
{
    // Denying on 7.0 or 6.0 asks once and saves nothing, while granting on 6.0 saves once. On 5.1
    // nobody asks, so the contact is saved even though the device is set to deny.
    const struct {
        const char* system;
        ui::AddressBookAuthorization answer;
        std::size_t saved;
        int questions;
    } cases[] = {
        { "7.0", ui::AddressBookAuthorization::Denied, 0, 1 },
        { "6.0", ui::AddressBookAuthorization::Denied, 0, 1 },
        { "6.0", ui::AddressBookAuthorization::Authorized, 1, 1 },
        { "5.1", ui::AddressBookAuthorization::Denied, 1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + (c.answer == ui::AddressBookAuthorization::Denied ? " denied" : " granted"));
        // Removing the address book folder makes each case count contacts from zero.
        std::filesystem::remove_all(kits::AddressBook::folder());
        sim.device().setSystemVersion(c.system);
        sim.device().setAddressBookAuthorization(c.answer);
        launch(testing_menu::withoutUserCentre);
        showCard();
        ASSERT_TRUE(sim.tapText("保存"));
        // The count is read after the tap but before the confirmation, so the difference counts
        // only the requests the confirmation makes.
        const int asked = kits::AddressBook::accessRequestCount();
        ASSERT_TRUE(sim.alertTap("确定"));
        sim.settle();
        EXPECT_EQ(names().size(), c.saved);
        EXPECT_EQ(kits::AddressBook::accessRequestCount() - asked, c.questions);
        // A denied save raises no alert, just like a successful one.
        EXPECT_TRUE(sim.alerts().empty()) << "the outcome goes to the log only";
        // Popping the card leaves the stack clean for the next case's push.
        ASSERT_TRUE(sim.tapText("返回"));
        sim.wait(1);
    }
}
