/*
 * Tests KZCaptionView, which is built from a KZPhoto whose caption is split at colons: the piece
 * before the first colon becomes the title label and the second piece becomes a counter label. The
 * tests check the split, the styling and frames of both labels, and sizeThatFits. sizeThatFits
 * adds 20 points of padding to the title's rounded-up text height and caps the title at three
 * lines. The last test checks that the photo browser places a long caption by that fitted height,
 * 100 points above the bottom of the page.
 */
#include "photos/KZCaptionView.h"
#include "photos/KZPhoto.h"
#include "photos/PhotoBrowserHarness.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

using graphics::Rect;

namespace {

// The photo has no address, so nothing is downloaded; a nullopt caption is passed on unchanged.
std::shared_ptr<KZCaptionView> captionFor(std::optional<std::string> text)
{
    auto photo = KZPhoto::photoWithURL(std::nullopt);
    photo->setCaption(std::move(text));
    return KZCaptionView::create(photo);
}

// The label that is not the title: the counter.
const ui::Label& counterOf(const KZCaptionView& caption)
{
    // Returns the first subview that is not the title label and throws if there is none, so a
    // missing counter fails the test instead of being read.
    for (const auto& subview : caption.subviews()) {
        if (subview.get() != &caption.label())
            return static_cast<const ui::Label&>(*subview);
    }
    throw std::logic_error("no counter label");
}

// Long enough to need more than three lines in the 300-point title at system font 17.
const std::string longTitle = "The harbour at dawn with the fishing boats coming home and the market opening along the "
                              "quay while the gulls circle over the nets and the old lighthouse keeps watch";

}

TEST(KZCaptionViewTests, TheCaptionSplitsAtColonsIntoTitleAndCounter)
{
    foundation::RunLoop::adoptCurrentThread();
    struct Case {
        std::optional<std::string> caption;
        std::string title;
        std::string counter;
    };
    // In "Pier: west end:4/5" the counter is the second piece, " west end", not the last one.
    // Without a colon the counter is empty. A missing caption leaves both labels empty.
    for (const Case& c : { Case { "Harbour:2/9", "Harbour", "2/9" }, Case { ":3/5", "", "3/5" },
             Case { "Pier: west end:4/5", "Pier", " west end" }, Case { "no colon", "no colon", "" },
             Case { std::nullopt, "", "" } }) {
        SCOPED_TRACE(c.caption.value_or("(none)"));
        auto caption = captionFor(c.caption);
        EXPECT_EQ(caption->label().text(), c.title);
        EXPECT_EQ(counterOf(*caption).text(), c.counter);
    }
}

TEST(KZCaptionViewTests, LabelsAndFittedHeight)
{
    foundation::RunLoop::adoptCurrentThread();
    auto caption = captionFor("Harbour:2/9");
    // The frame is 320 by 44 before any fitting, whatever the text.
    EXPECT_EQ(caption->frame(), (Rect { 0, 0, 320, 44 }));
    EXPECT_FALSE(caption->isOpaque());
    EXPECT_EQ(caption->backgroundColor(), graphics::Color::clear());
    const ui::Label& title = caption->label();
    EXPECT_EQ(title.frame(), (Rect { 10, 0, 300, 44 }));
    EXPECT_EQ(title.numberOfLines(), 3);
    EXPECT_EQ(title.textColor(), graphics::Color::white());
    EXPECT_EQ(title.shadowColor(), graphics::Color::black());
    EXPECT_EQ(title.shadowOffset(), (graphics::Size { 1, 1 }));
    EXPECT_EQ(title.font(), graphics::Font::systemFont(17));
    // The counter takes the right 50 points and overlaps the title's span from 10 to 310.
    EXPECT_EQ(counterOf(*caption).frame(), (Rect { 270, 0, 50, 44 }));
    // The title is in front of the counter.
    EXPECT_EQ(caption->subviews().back().get(), &title);

    // One line: its height rounded up (21) and 20 of padding. The counter does not count.
    EXPECT_EQ(caption->sizeThatFits({ 320, 0 }), (graphics::Size { 320, 41 }));
    // Too long for three lines: three lines (61.2 rounded up) and the padding, and only three lines are drawn.
    auto tall = captionFor(longTitle + ":1/3");
    // 82 is 62, the three lines rounded up, plus 20; the counter has no effect on it.
    EXPECT_EQ(tall->sizeThatFits({ 320, 0 }), (graphics::Size { 320, 82 }));
    // Giving the view its fitted height stretches the title to 82 but leaves the counter at 44.
    tall->setFrame({ 0, 0, 320, 82 });
    EXPECT_EQ(tall->label().frame(), (Rect { 10, 0, 300, 82 }));
    EXPECT_EQ(counterOf(*tall).frame(), (Rect { 270, 0, 50, 44 }));
    std::string drawn;
    int lines = 0;
    for (const auto& op : tall->label().displayDrawing()) {
        // Only white text operations are counted, so the black shadow draws of the same lines are
        // left out.
        if (op.kind == ui::DrawOperation::Kind::Text && op.color == graphics::Color::white()) {
            ++lines;
            drawn += op.text + " ";
        }
    }
    EXPECT_EQ(lines, 3);
    // The drawn text is shorter than the title, so the three drawn lines cut it off.
    EXPECT_LT(drawn.size(), longTitle.size());
}

TEST(KZCaptionViewTests, TheBrowserPlacesALongCaptionByItsFittedHeight)
{
    photos_test::PhotoBrowserHarness h;
    h.addPhotos(3);
    h.host->photos[1]->setCaption(longTitle + ":2/3");
    h.open(1);
    auto* caption = h.page(1)->captionView().get();
    ASSERT_NE(caption, nullptr);
    // 568 minus 82 minus the 100-point margin puts the caption at y 386 in the window.
    EXPECT_EQ(h.windowFrame(*caption), (Rect { 0, 568 - 82 - 100, 320, 82 }));
}
