/*
 * Tests a TextField's editing lifecycle against a recording delegate: beginning and ending
 * editing, changes limited to a length, return handling, text description with secure entry and a
 * placeholder, and the clear button. The fixture places two fields, tagged 1 and 2 and logged as A
 * and B, in one root view. Every delegate call, and every EditingDidBegin, EditingChanged and
 * EditingDidEnd event, appends to the same log, so tests can check how delegate calls and control
 * events interleave.
 */
#include "platform/ui/TextField.h"

#include "platform/foundation/TextUtil.h"
#include "platform/ui/ViewDescription.h"
#include "support/Finger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ui::ControlEvent;
using ui::KeyInput;
using ui::Responder;
using ui::TextField;
using ui::TextRange;

namespace {

class RecordingFieldDelegate : public ui::TextFieldDelegate {
public:
    bool textFieldShouldBeginEditing(TextField& field) override
    {
        log.push_back(name(field) + " shouldBegin");
        return allowBegin;
    }
    void textFieldDidBeginEditing(TextField& field) override { log.push_back(name(field) + " didBegin"); }
    bool textFieldShouldEndEditing(TextField& field) override
    {
        log.push_back(name(field) + " shouldEnd");
        return allowEnd;
    }
    void textFieldDidEndEditing(TextField& field) override { log.push_back(name(field) + " didEnd"); }
    bool shouldChangeCharactersInRange(TextField& field, TextRange range, const std::string& replacement) override
    {
        log.push_back(name(field) + " change " + std::to_string(range.location) + "+" + std::to_string(range.length) + " '"
            + replacement + "'");
        // A phone number: at most 11 characters.
        return foundation::codePointCount(field.text()) - range.length + foundation::codePointCount(replacement) <= maxLength;
    }
    bool textFieldShouldClear(TextField& field) override
    {
        log.push_back(name(field) + " shouldClear");
        return true;
    }
    bool textFieldShouldReturn(TextField& field) override
    {
        log.push_back(name(field) + " shouldReturn");
        // Resigning here ends editing inside the return handling, so the end calls follow
        // shouldReturn in the log.
        if (resignOnReturn)
            field.resignFirstResponder();
        return true;
    }

    // Tag 1 is logged as A, and any other tag as B.
    static std::string name(TextField& field) { return field.tag() == 1 ? "A" : "B"; }

    std::vector<std::string> log;
    std::size_t maxLength = 11;
    bool allowBegin = true;
    bool allowEnd = true;
    bool resignOnReturn = false;
};

class TextFieldTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = ui::View::create({ 0, 0, 320, 480 });
        for (auto* field : { &a, &b }) {
            *field = TextField::create({ 75, field == &a ? 10.0 : 50.0, 220, 20 });
            (*field)->setTag(field == &a ? 1 : 2);
            (*field)->setDelegate(delegate);
            root->addSubview(*field);
            for (auto [event, label] : { std::pair { ControlEvent::EditingDidBegin, "EditingDidBegin" },
                     { ControlEvent::EditingChanged, "EditingChanged" }, { ControlEvent::EditingDidEnd, "EditingDidEnd" } }) {
                (*field)->addTarget([this, label](ui::Control& sender) {
                    delegate->log.push_back(RecordingFieldDelegate::name(static_cast<TextField&>(sender)) + " " + label);
                }, event);
            }
        }
    }
    // Forces the end of any editing left over, so no field stays first responder after the test.
    void TearDown() override { root->endEditing(true); }

    std::shared_ptr<ui::View> root;
    std::shared_ptr<TextField> a;
    std::shared_ptr<TextField> b;
    std::shared_ptr<RecordingFieldDelegate> delegate = std::make_shared<RecordingFieldDelegate>();
};

}

TEST_F(TextFieldTests, TapTypeAndMoveOnFollowTheDelegateAndEvents)
{
    support::Finger finger(a);
    // The point (100, 20) in root lies inside A, which spans 75-295 by 10-30.
    finger.tap({ 100, 20 });
    ASSERT_TRUE(a->isFirstResponder());
    // The shell types into whatever is the first responder.
    auto* keys = dynamic_cast<KeyInput*>(Responder::firstResponder());
    ASSERT_NE(keys, nullptr);
    keys->insertText("中文");
    keys->insertText("1");
    keys->deleteBackward();
    EXPECT_EQ(a->text(), "中文");

    // Another field taking the keyboard ends this one first.
    b->becomeFirstResponder();
    // Change ranges count characters: after the two-character text the insertion lands at 2, and
    // deleteBackward replaces 2+1 with nothing. B's shouldBegin is asked before A is asked to end,
    // and B begins only after A's end and its event.
    EXPECT_EQ(delegate->log, (std::vector<std::string> {
                                 "A shouldBegin", "A didBegin", "A EditingDidBegin",
                                 "A change 0+0 '中文'", "A EditingChanged",
                                 "A change 2+0 '1'", "A EditingChanged",
                                 "A change 2+1 ''", "A EditingChanged",
                                 "B shouldBegin", "A shouldEnd", "A didEnd", "A EditingDidEnd", "B didBegin", "B EditingDidBegin" }));
    EXPECT_TRUE(b->isEditing());
    EXPECT_FALSE(a->isEditing());
}

TEST_F(TextFieldTests, DelegateRefusalsKeepTheTextAndTheKeyboardWhereTheyAre)
{
    struct Case {
        const char* name;
        std::string before;
        std::string typed;
        std::string after;
    };
    const Case cases[] = {
        { "fits", "1380013800", "0", "13800138000" },
        { "one too many", "13800138000", "1", "13800138000" },
        { "a word that would overflow is refused whole", "1380013", "80001", "1380013" },
        { "characters, not bytes", "一二三四五六七八九十", "廿", "一二三四五六七八九十廿" },
    };
    a->becomeFirstResponder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a->setText(c.before);
        delegate->log.clear();
        a->insertText(c.typed);
        EXPECT_EQ(a->text(), c.after);
        // No change, no event.
        bool changed = c.after != c.before;
        // An accepted change logs the delegate call and EditingChanged; a refused change logs only
        // the call.
        EXPECT_EQ(delegate->log.size(), changed ? 2u : 1u);
    }

    delegate->allowEnd = false;
    // Because A refuses to end, B cannot take the keyboard.
    EXPECT_FALSE(b->becomeFirstResponder());
    EXPECT_TRUE(a->isFirstResponder());
    delegate->allowEnd = true;
    a->resignFirstResponder();

    delegate->allowBegin = false;
    // A has already resigned, so a refused begin leaves no first responder at all.
    support::Finger(a).tap({ 100, 20 });
    EXPECT_EQ(Responder::firstResponder(), nullptr);
}

TEST_F(TextFieldTests, ReturnAsksTheDelegateAndEndsOnExitOnlyWithTargets)
{
    a->becomeFirstResponder();
    delegate->log.clear();
    // With no EditingDidEndOnExit target and a delegate that does not resign, return keeps the
    // field editing.
    a->pressReturn();
    EXPECT_EQ(delegate->log, (std::vector<std::string> { "A shouldReturn" }));
    EXPECT_TRUE(a->isFirstResponder());

    // A field that dismisses the keyboard in its delegate, as the forms do.
    delegate->resignOnReturn = true;
    delegate->log.clear();
    // A typed newline is handled as return and is not inserted, so the text stays empty.
    a->insertText("\n");
    EXPECT_EQ(delegate->log, (std::vector<std::string> { "A shouldReturn", "A shouldEnd", "A didEnd", "A EditingDidEnd" }));
    EXPECT_EQ(a->text(), "");

    // Or through a target for EditingDidEndOnExit.
    delegate->resignOnReturn = false;
    b->becomeFirstResponder();
    int exits = 0;
    b->addTarget([&](ui::Control&) { ++exits; }, ControlEvent::EditingDidEndOnExit);
    // With a target for EditingDidEndOnExit, return fires that target once and the field resigns
    // itself.
    b->pressReturn();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(b->isFirstResponder());
}

TEST_F(TextFieldTests, DescribesSecureTextAsBulletsAndAnEmptyFieldByItsPlaceholder)
{
    struct Case {
        std::string text;
        bool secure;
        std::optional<std::string> shownText;
        std::optional<std::string> shownPlaceholder;
    };
    // Secure text is described as one bullet per character, so five characters become five
    // bullets. An empty field shows the placeholder whether or not it is secure.
    const Case cases[] = {
        { "13800138000", false, "13800138000", std::nullopt },
        { "密码ab1", true, "•••••", std::nullopt },
        { "", false, std::nullopt, "用户名" },
        { "", true, std::nullopt, "用户名" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        a->setPlaceholder("用户名");
        a->setSecureTextEntry(c.secure);
        a->setText(c.text);
        ui::ViewDescription description;
        a->describe(description);
        EXPECT_EQ(description.text, c.shownText);
        EXPECT_EQ(description.placeholder, c.shownPlaceholder);
        // The drawing shows the same.
        auto drawn = a->displayDrawing();
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.back().text, c.shownText ? *c.shownText : *c.shownPlaceholder);
    }
}

TEST_F(TextFieldTests, ClearButtonWhileEditingEmptiesTheText)
{
    a->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    a->setText("138");
    support::Finger finger(a);
    // The clear button's place is only a place to put the caret until editing begins.
    graphics::Point clearButton = a->convertPointToView(a->clearButtonRectForBounds(a->bounds()).center(), nullptr);
    // The first tap begins editing without clearing, because the WhileEditing button appears only
    // once editing has begun.
    finger.tap(clearButton);
    EXPECT_TRUE(a->isFirstResponder());
    EXPECT_EQ(a->text(), "138");
    // While editing, the text area ends before the clear button, within a 1-point tolerance.
    EXPECT_LT(a->textRectForBounds(a->bounds()).maxX(), a->clearButtonRectForBounds(a->bounds()).minX() + 1);

    delegate->log.clear();
    finger.tap(clearButton);
    EXPECT_EQ(a->text(), "");
    // Clearing asks the delegate first, then empties the text and sends EditingChanged.
    EXPECT_EQ(delegate->log, (std::vector<std::string> { "A shouldClear", "A EditingChanged" }));
}
