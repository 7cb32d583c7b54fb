/*
 * Drives a text view with simulated taps and key input and checks three things. First, the order
 * and arguments of delegate callbacks as text is typed, refused and deleted. Second, that only an
 * editable view takes first responder on a tap, and loses it when made read-only. Third, that text
 * built up one code point at a time measures to the same content height as the same text set at
 * once.
 */
#include "platform/ui/TextView.h"

#include "platform/ui/ViewDescription.h"
#include "support/Finger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ui::KeyInput;
using ui::Responder;
using ui::TextRange;
using ui::TextView;

namespace {

// Behaves as the post composer's delegate: a typed line break gives up the keyboard but is still inserted.
class ComposerDelegate : public ui::TextViewDelegate {
public:
    bool textViewShouldBeginEditing(TextView&) override
    {
        log.push_back("shouldBegin");
        return true;
    }
    void textViewDidBeginEditing(TextView&) override { log.push_back("didBegin"); }
    void textViewDidEndEditing(TextView&) override { log.push_back("didEnd"); }
    // Logs each proposed edit as location+length and text. A line break resigns first responder
    // from inside this callback yet still returns true, while "#" is refused.
    bool shouldChangeTextInRange(TextView& view, TextRange range, const std::string& text) override
    {
        log.push_back("change " + std::to_string(range.location) + "+" + std::to_string(range.length) + " '" + text + "'");
        if (text == "\n")
            view.resignFirstResponder();
        return text != "#";
    }
    void textViewDidChange(TextView& view) override { log.push_back("didChange " + view.text()); }

    std::vector<std::string> log;
};

}

TEST(TextViewTests, TypingAsksTheDelegateAndALineBreakMayEndEditing)
{
    auto root = ui::View::create({ 0, 0, 320, 480 });
    auto view = TextView::create({ 10, 65, 300, 70 });
    root->addSubview(view);
    auto delegate = std::make_shared<ComposerDelegate>();
    view->setDelegate(delegate);

    // The tap must make the view first responder; that is what starts editing and fires
    // shouldBegin and didBegin.
    support::Finger(view).tap({ 50, 100 });
    auto* keys = dynamic_cast<KeyInput*>(Responder::firstResponder());
    ASSERT_EQ(keys, static_cast<KeyInput*>(view.get()));
    keys->insertText("好😄");
    // 好 and 😄 each count as one unit in ranges, so "#" is proposed at location 2; the delegate
    // refuses it, so no didChange follows.
    keys->insertText("#");
    // Removes the emoji as a single unit: the proposed range is 1+1 with empty text.
    keys->deleteBackward();
    // didEnd is logged before this line break's didChange because resigning happens inside
    // shouldChangeTextInRange, yet the newline is still inserted.
    keys->pressReturn();

    EXPECT_EQ(delegate->log, (std::vector<std::string> {
                                 "shouldBegin", "didBegin",
                                 "change 0+0 '好😄'", "didChange 好😄",
                                 "change 2+0 '#'",
                                 "change 1+1 ''", "didChange 好",
                                 "change 1+0 '\n'", "didEnd", "didChange 好\n" }));
    EXPECT_FALSE(view->isFirstResponder());
    ui::ViewDescription description;
    view->describe(description);
    EXPECT_EQ(description.text, "好\n");
}

TEST(TextViewTests, OnlyAnEditableTextViewTakesTheKeyboardOnATap)
{
    auto view = TextView::create({ 0, 0, 300, 70 });
    view->setEditable(false);
    // Four hundred letters with no break, so the text must wrap far past the view's 70-point
    // height.
    view->setText(std::string(400, 'x') + " end");
    support::Finger finger(view);
    finger.tap({ 50, 30 });
    EXPECT_FALSE(view->isFirstResponder());
    // Long text scrolls: the content grows past the view.
    EXPECT_GT(view->contentSize().height, 70);

    view->setEditable(true);
    finger.tap({ 50, 30 });
    EXPECT_TRUE(view->isFirstResponder());
    // Turning editing off while the view holds the keyboard makes it give the keyboard up.
    view->setEditable(false);
    EXPECT_FALSE(view->isFirstResponder());
}

TEST(TextViewTests, TypedTextMeasuresAsTheSameTextSetWhole)
{
    // Typing re-wraps only the end of the text; whatever is typed or deleted, the height must be the whole text's.
    const char* texts[] = {
        "words that wrap onto several lines of a narrow view, one after another",
        "averyveryverylongwordthatbreaksbycharactersoverlines then short",
        "中文一行一行地换行，夹着English words和标点。",
        "a\n\nindented\n    paragraph\r\nend\n",
        "short then averyveryverylongwordthatbreaks x",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto typed = TextView::create({ 0, 0, 90, 40 });
        auto whole = TextView::create({ 0, 0, 90, 40 });
        std::vector<std::string> steps;
        for (std::size_t i = 0; text[i];) {
            std::size_t next = i + 1;
            // Skips UTF-8 continuation bytes (top two bits 10) so each insert is one whole code
            // point; a three-byte CJK character goes in as one string.
            while (text[next] && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
                ++next;
            typed->insertText(std::string(text + i, next - i));
            steps.push_back(typed->text());
            whole->setText(typed->text());
            ASSERT_EQ(typed->contentSize().height, whole->contentSize().height) << "typed up to " << next;
            i = next;
        }
        // The last step equals the current text, so deleting starts by going back to the step
        // before it.
        steps.pop_back();
        while (!steps.empty()) {
            // Each backward delete must undo exactly one typed code point, including each half of
            // "\r\n", and the height must still match the whole text.
            typed->deleteBackward();
            ASSERT_EQ(typed->text(), steps.back());
            whole->setText(steps.back());
            ASSERT_EQ(typed->contentSize().height, whole->contentSize().height) << "deleted down to " << steps.back();
            steps.pop_back();
        }
    }
}
