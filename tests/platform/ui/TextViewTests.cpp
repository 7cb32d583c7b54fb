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

    support::Finger(view).tap({ 50, 100 });
    auto* keys = dynamic_cast<KeyInput*>(Responder::firstResponder());
    ASSERT_EQ(keys, static_cast<KeyInput*>(view.get()));
    keys->insertText("好😄");
    keys->insertText("#");
    keys->deleteBackward();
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
    view->setText(std::string(400, 'x') + " end");
    support::Finger finger(view);
    finger.tap({ 50, 30 });
    EXPECT_FALSE(view->isFirstResponder());
    // Long text scrolls: the content grows past the view.
    EXPECT_GT(view->contentSize().height, 70);

    view->setEditable(true);
    finger.tap({ 50, 30 });
    EXPECT_TRUE(view->isFirstResponder());
    view->setEditable(false);
    EXPECT_FALSE(view->isFirstResponder());
}
