/*
 * Checks the table row view that shows one list row in one of several layouts. Each test builds a
 * cell with BlockRowCell::create, calls fill with a parsed JSON row, the row index and noPicture,
 * then finds the parts by tag and checks their frames, texts, pictures and visibility. Several
 * tests reuse one cell for many fills, so each fill must undo whatever the previous row set. Tests
 * that load pictures call simulator.settle so pending loads finish before the image source is
 * checked.
 */
#include "content/BlockRowCell.h"

#include "content/StrikeThroughLabel.h"
#include "platform/foundation/JsonReader.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/ClosedPort.h"
#include "support/CommaDecimalLocale.h"
#include "support/ContentServer.h"
#include "support/Simulator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using foundation::Value;
using graphics::Color;
using graphics::Font;
using graphics::Rect;

namespace {

// Passed as fill's third argument. The banner and product tests show that a row whose imageurl
// equals this address gets the same placeholder as a row with an empty or null imageurl.
const std::string noPicture = "http://127.0.0.1:9/upload/nopic.png";

// Parses a JSON literal into a row. On bad JSON it records a failure that includes the text and
// returns an empty Value, so the test goes on instead of dereferencing an empty result.
Value row(std::string_view json)
{
    auto value = foundation::JsonReader::parse(json);
    EXPECT_TRUE(value) << json;
    if (!value)
        return {};
    return std::move(*value);
}

class BlockRowCellTests : public ::testing::Test {
protected:
    // Reads list fixtures from the source tree's tests/fixtures/lists directory. Its settle is
    // what lets queued picture loads finish in the later tests.
    support::Simulator simulator { {}, std::filesystem::path(PORTAL_SOURCE_DIR) / "tests/fixtures/lists" };

    // Finds a subview of the content view by tag, cast to T. A missing view fails the expectation
    // and then throws, because there is no view to return a reference to. gtest reports the
    // exception and ends that test.
    template<typename T = ui::View>
    static T& part(const BlockRowCell& cell, int tag)
    {
        auto* view = cell.contentView()->viewWithTag<T>(tag);
        EXPECT_TRUE(view) << "no view with tag " << tag;
        if (!view)
            throw std::runtime_error("missing view");
        return *view;
    }
    // Names an image view's picture by its source, or "(none)" when it has no image, so
    // expectations can compare plain strings.
    static std::string picture(const ui::ImageView& view)
    {
        return view.image() ? view.image()->source() : std::string("(none)");
    }
    // The one untagged picture of the row view: the top badge.
    static ui::ImageView* badge(const BlockRowCell& cell)
    {
        // Scans the subviews in order and returns the first image view with tag 0. The badge test
        // treats a nullptr result the same as a hidden badge.
        for (const auto& view : cell.contentView()->subviews()) {
            auto* image = dynamic_cast<ui::ImageView*>(view.get());
            if (image && image->tag() == 0)
                return image;
        }
        return nullptr;
    }
    // Tells whether the label actually draws a strike line by looking for a FillRect among its
    // recorded draw operations. This is separate from the strikeThroughEnabled flag.
    static bool struck(const StrikeThroughLabel& label)
    {
        for (const auto& op : label.displayDrawing()) {
            if (op.kind == ui::DrawOperation::Kind::FillRect)
                return true;
        }
        return false;
    }
};

}

// Builds each layout once and checks, per tag, the frame and then either the picture (image views)
// or the font (labels). A view of the wrong kind stops that case through ASSERT.
TEST_F(BlockRowCellTests, EachLayoutBuildsItsViewsOnceWithTheirFramesAndLooks)
{
    struct Part {
        int tag;
        Rect frame;
        const char* picture; // nullptr for a label
        Font font;
    };
    struct Case {
        BlockRowLayout layout;
        std::vector<Part> parts;
    };
    const Font bold15 = Font::named("Helvetica-Bold", 15);
    const Font arial12 = Font::named("Arial", 12);
    const Font system13 = Font::systemFont(13);
    const Font system14 = Font::systemFont(14);
    // Tag sets differ by layout: ProductSubBlock uses ten times the SubNewsSubBlock tags (1000
    // against 100). "(none)" marks a picture slot that starts empty.
    const Case cases[] = {
        { BlockRowLayout::NewsSubBlock,
            { { 103, { 0, 0, 320, 45 }, "xwyj_bj.png", {} }, { 100, { 10, 13, 200, 18 }, nullptr, bold15 },
                { 400, { 0, 43, 320, 2 }, "xw_lxx.png", {} } } },
        { BlockRowLayout::NewsItem,
            { { 103, { 0, 0, 320, 45 }, "xwyj_bj.png", {} }, { 100, { 10, 12, 280, 18 }, nullptr, system13 } } },
        { BlockRowLayout::SubNewsSubBlock,
            { { 100, { 80, 7, 230, 18 }, nullptr, bold15 }, { 200, { 80, 23, 230, 35 }, nullptr, arial12 },
                { 400, { 0, 64, 320, 2 }, "xw_lxx.png", {} }, { 500, { 5, 10, 62, 48 }, "(none)", {} } } },
        { BlockRowLayout::SubNewsItem,
            { { 103, { 0, 0, 320, 45 }, "xwyj_bj.png", {} }, { 100, { 10, 12, 310, 18 }, nullptr, system13 },
                { 102, { 0, 130, 320, 20 }, nullptr, system13 } } },
        { BlockRowLayout::ProductSubBlock,
            { { 1000, { 80, 7, 230, 18 }, nullptr, bold15 }, { 2000, { 80, 23, 230, 35 }, nullptr, arial12 },
                { 4000, { 0, 64, 320, 2 }, "xw_lxx.png", {} }, { 5000, { 5, 10, 62, 48 }, "(none)", {} } } },
        { BlockRowLayout::ProductItem,
            { { 100, { 0, 0, 320, 87 }, "cpyj_bj.png", {} }, { 300, { 80, 12, 230, 18 }, nullptr, Font::systemFont(15) },
                { 400, { 140, 35, 60, 15 }, nullptr, system14 }, { 500, { 80, 35, 60, 15 }, nullptr, system14 },
                { 600, { 230, 35, 60, 15 }, nullptr, system14 }, { 700, { 80, 55, 230, 20 }, nullptr, arial12 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.layout));
        auto cell = BlockRowCell::create(c.layout, "Cell");
        EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
        EXPECT_EQ(cell->reuseIdentifier(), "Cell");
        for (const auto& p : c.parts) {
            SCOPED_TRACE(p.tag);
            auto& view = part(*cell, p.tag);
            EXPECT_EQ(view.frame(), p.frame);
            if (p.picture) {
                auto* image = dynamic_cast<ui::ImageView*>(&view);
                ASSERT_TRUE(image);
                EXPECT_EQ(picture(*image), p.picture);
            } else {
                auto* label = dynamic_cast<ui::Label*>(&view);
                ASSERT_TRUE(label);
                EXPECT_EQ(label->font(), p.font);
                // Among these cases only the abstract labels use Arial 12, so the font also
                // selects which labels must allow any number of lines.
                if (p.font == arial12) {
                    EXPECT_EQ(label->numberOfLines(), 0) << "abstracts take any number of lines";
                }
            }
        }
    }

    // The full price (400) is the strike-through label and is drawn in gray. The current price
    // (500) and the discount (600) share one red.
    auto product = BlockRowCell::create(BlockRowLayout::ProductItem, "cell");
    EXPECT_TRUE(dynamic_cast<StrikeThroughLabel*>(&part(*product, 400)));
    EXPECT_EQ(part<ui::Label>(*product, 400).textColor(), Color::gray());
    EXPECT_EQ(part<ui::Label>(*product, 500).textColor(), Color(0.694, 0.02, 0.0, 1.0));
    EXPECT_EQ(part<ui::Label>(*product, 600).textColor(), Color(0.694, 0.02, 0.0, 1.0));
    // Only the sub-news layouts get a light gray content background; NewsItem stays clear.
    for (auto layout : { BlockRowLayout::SubNewsItem, BlockRowLayout::SubNewsSubBlock })
        EXPECT_EQ(BlockRowCell::create(layout, "Cell")->contentView()->backgroundColor(), Color(0.94, 0.94, 0.94, 1.0));
    EXPECT_EQ(BlockRowCell::create(BlockRowLayout::NewsItem, "Cell")->contentView()->backgroundColor(), Color::clear());
}

TEST_F(BlockRowCellTests, PriceRuleInOneReusedRowViewStrikesOnlyWhenBothPricesAreGiven)
{
    struct Case {
        const char* row;
        const char* full;
        const char* current;
        const char* discount;
        bool struck;
    };
    // Worked values: 85 over 100 gives 8.5, 33 over 99 gives 3.3 and 150 over 200 gives 7.5, one
    // decimal each. A -1 on either side leaves that price empty, blanks the discount and turns
    // striking off. Prices given as JSON numbers are shown as integers.
    const Case cases[] = {
        { R"({"price":"100","discount_price":"85"})", "100", "85", "8.5折", true },
        { R"({"price":"100","discount_price":"-1"})", "100", "", "", false },
        { R"({"price":"100","discount_price":"0"})", "100", "0", "0.0折", true },
        { R"({"price":"-1","discount_price":"50"})", "", "50", "", false },
        { R"({"price":"99","discount_price":"33"})", "99", "33", "3.3折", true },
        { R"({"price":"-1","discount_price":"-1"})", "", "", "", false },
        { R"({"price":"0","discount_price":"0"})", "0", "0", "0.0折", true },
        // A price that reads as zero gives no finite ratio: no discount text.
        { R"({"price":"abc","discount_price":"50"})", "abc", "50", "", true },
        { R"({"price":200,"discount_price":150})", "200", "150", "7.5折", true },
        { R"({"price":"100","discount_price":"85"})", "100", "85", "8.5折", true },
    };
    // One cell takes every row in turn, and the list ends with the first row again. Stale texts or
    // a leftover strike from an earlier row would therefore show up.
    auto cell = BlockRowCell::create(BlockRowLayout::ProductItem, "cell");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        cell->fill(row(c.row), 3, noPicture);
        auto& full = part<StrikeThroughLabel>(*cell, 400);
        EXPECT_EQ(full.text(), c.full);
        EXPECT_EQ(part<ui::Label>(*cell, 500).text(), c.current);
        EXPECT_EQ(part<ui::Label>(*cell, 600).text(), c.discount);
        EXPECT_EQ(full.strikeThroughEnabled(), c.struck);
        // A strike line is expected only when striking is on and the full price has text. An
        // enabled label with empty text would draw nothing.
        EXPECT_EQ(struck(full), c.struck && *c.full);
    }
}

TEST_F(BlockRowCellTests, TheDiscountKeepsItsDecimalPointUnderACommaLocale)
{
    // Switches to a locale whose decimal separator is a comma for the scope of the test. The skip
    // covers machines that have no such locale.
    support::CommaDecimalLocale comma;
    if (!comma.isSet())
        GTEST_SKIP() << "no locale with a decimal comma here";
    auto cell = BlockRowCell::create(BlockRowLayout::ProductItem, "cell");
    cell->fill(row(R"({"price":"100","discount_price":"85"})"), 3, noPicture);
    // The ratio must be written with a point, not the comma this locale would give.
    EXPECT_EQ(part<ui::Label>(*cell, 600).text(), "8.5折");
}

TEST_F(BlockRowCellTests, MediaMarksFollowTheMediaStateOnEveryRowIncludingTheBanner)
{
    struct Case {
        int mediastate;
        int index;
        std::optional<double> audioX;
        std::optional<double> videoX;
    };
    // Only mediastate 1, 2 and 3 show marks. With 3 both show, audio at x 270 and video at 290,
    // while a single mark sits at 290. Values 0 and 9 show none. Index 0 is included because row
    // zero shows the banner and must still carry the marks.
    const Case cases[] = {
        { 3, 0, 270, 290 },
        { 1, 4, 290, std::nullopt },
        { 3, 5, 270, 290 },
        { 2, 6, std::nullopt, 290 },
        { 0, 7, std::nullopt, std::nullopt },
        { 1, 0, 290, std::nullopt },
        { 9, 8, std::nullopt, std::nullopt },
    };
    auto cell = BlockRowCell::create(BlockRowLayout::NewsItem, "Cell");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mediastate " << c.mediastate << " row " << c.index);
        // The row text is built by concatenation so that mediastate arrives as a JSON number.
        cell->fill(row(R"({"title":"t","imageurl":"","mediastate":)" + std::to_string(c.mediastate) + "}"), c.index, noPicture);
        auto& audio = part<ui::ImageView>(*cell, 10010);
        auto& video = part<ui::ImageView>(*cell, 10086);
        EXPECT_EQ(!audio.isHidden(), c.audioX.has_value());
        EXPECT_EQ(!video.isHidden(), c.videoX.has_value());
        if (c.audioX) {
            EXPECT_EQ(audio.frame(), (Rect { *c.audioX, 16, 12, 12 }));
            EXPECT_EQ(picture(audio), "mp3.png");
        }
        if (c.videoX) {
            EXPECT_EQ(video.frame(), (Rect { *c.videoX, 16, 12, 12 }));
            EXPECT_EQ(picture(video), "mp4.png");
        }
        // The marks lie above the banner.
        auto& subviews = cell->contentView()->subviews();
        // Subview order is drawing order, so an earlier position lies underneath.
        auto at = [&](const ui::View& v) { return std::find_if(subviews.begin(), subviews.end(), [&](auto& s) { return s.get() == &v; }); };
        // Tag 101 is the banner. It must come before the audio mark so the mark is drawn over it.
        EXPECT_LT(at(part(*cell, 101)), at(audio));
    }
}

TEST_F(BlockRowCellTests, BadgeAndTitleFramesFollowEachRowShownInAReusedRowView)
{
    struct Step {
        int isTop;
        std::optional<Rect> badgeFrame;
        Rect titleFrame;
    };
    struct Case {
        BlockRowLayout layout;
        int titleTag;
        std::vector<Step> steps;
    };
    // Badge effects depend on the layout. NewsItem moves the title to x 35 and makes it 35 high.
    // ProductItemWithBadge narrows the title from 230 to 200 and moves it to x 110. NewsSubBlock
    // leaves the title where it was, and plain ProductItem shows no badge even when IsTop is 1.
    const Case cases[] = {
        { BlockRowLayout::NewsItem, 100,
            { { 1, Rect { 2, 13, 30, 14 }, { 35, 3, 280, 35 } }, { 0, std::nullopt, { 10, 12, 280, 18 } },
                { 1, Rect { 2, 13, 30, 14 }, { 35, 3, 280, 35 } } } },
        { BlockRowLayout::NewsSubBlock, 100,
            { { 1, Rect { 78, 9, 30, 14 }, { 10, 13, 200, 18 } }, { 0, std::nullopt, { 10, 13, 200, 18 } } } },
        { BlockRowLayout::ProductItemWithBadge, 300,
            { { 1, Rect { 78, 15, 30, 14 }, { 110, 15, 200, 18 } }, { 0, std::nullopt, { 80, 15, 230, 18 } },
                { 1, Rect { 78, 15, 30, 14 }, { 110, 15, 200, 18 } } } },
        { BlockRowLayout::ProductItem, 300,
            { { 1, std::nullopt, { 80, 12, 230, 18 } }, { 0, std::nullopt, { 80, 12, 230, 18 } } } },
    };
    for (const auto& c : cases) {
        auto cell = BlockRowCell::create(c.layout, "cell");
        // Indexes start at 1 so a NewsItem never reaches row zero, where the banner replaces the
        // title.
        int index = 1;
        for (const auto& step : c.steps) {
            SCOPED_TRACE(testing::Message() << "layout " << static_cast<int>(c.layout) << " IsTop " << step.isTop);
            cell->fill(row(R"({"title":"标题","block_name":"栏目","IsTop":)" + std::to_string(step.isTop) + "}"), index++, noPicture);
            auto* pin = badge(*cell);
            // A badge that was added and later hidden counts as not shown, the same as having no
            // badge view at all.
            bool shown = pin && !pin->isHidden();
            EXPECT_EQ(shown, step.badgeFrame.has_value());
            if (step.badgeFrame && pin) {
                EXPECT_EQ(pin->frame(), *step.badgeFrame);
                EXPECT_EQ(picture(*pin), "wb_zd.png");
            }
            EXPECT_EQ(part(*cell, c.titleTag).frame(), step.titleFrame);
        }
        // However often it was filled, the row view has at most one badge.
        int badges = 0;
        // Counts tag-0 image views across all subviews, so a new badge added by each top-row fill
        // would push the count above one.
        for (const auto& view : cell->contentView()->subviews())
            badges += dynamic_cast<ui::ImageView*>(view.get()) && view->tag() == 0;
        EXPECT_LE(badges, 1);
    }
}

TEST_F(BlockRowCellTests, BannerShowsItsPlaceholderUntilThePictureArrivesStretchedOver320By150)
{
    // Serves a 40 by 20 red PNG at /pic.png after a 0.3 second delay. A fill therefore still finds
    // the picture loading and shows the loading placeholder.
    support::ContentServer server;
    ASSERT_TRUE(server.start());
    auto bytes = graphics::Image::solid({ 40, 20 }, Color::red())->encodePng();
    ASSERT_TRUE(bytes);
    server.reply("/pic.png", support::Reply::bytes(std::string(bytes->begin(), bytes->end()), "image/png"));
    server.delay("/pic.png", 0.3);
    std::string address = server.url("/pic.png");

    struct Case {
        std::string row;
        const char* placeholder;
    };
    // Empty, absent and null imageurl values, and the noPicture address, all give the no-picture
    // banner ppttop.png. Only a real address gives ppt.png, which stays until the load completes.
    const Case cases[] = {
        { R"({"title":"a","imageurl":""})", "ppttop.png" },
        { R"({"title":"a"})", "ppttop.png" },
        { R"({"title":"a","imageurl":null})", "ppttop.png" },
        { R"({"title":"a","imageurl":")" + noPicture + R"("})", "ppttop.png" },
        { R"({"title":"a","imageurl":")" + address + R"("})", "ppt.png" },
    };
    for (auto layout : { BlockRowLayout::NewsItem, BlockRowLayout::SubNewsItem }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.row);
            auto cell = BlockRowCell::create(layout, "Cell");
            // Row index 0 turns on the banner and hides the title line (100) and its background
            // (103).
            cell->fill(row(c.row), 0, noPicture);
            auto& banner = part<ui::ImageView>(*cell, 101);
            EXPECT_FALSE(banner.isHidden());
            EXPECT_TRUE(part(*cell, 103).isHidden());
            EXPECT_TRUE(part(*cell, 100).isHidden());
            EXPECT_EQ(picture(banner), c.placeholder);
            EXPECT_EQ(banner.frame(), (Rect { 0, 0, 320, 150 }));
        }
    }

    auto cell = BlockRowCell::create(BlockRowLayout::NewsItem, "Cell");
    cell->fill(row(R"({"title":"a","imageurl":")" + address + R"("})"), 0, noPicture);
    // Lets the delayed reply arrive so the loaded picture replaces the placeholder; its source is
    // then the request address.
    simulator.settle();
    auto& banner = part<ui::ImageView>(*cell, 101);
    EXPECT_EQ(picture(banner), address);
    EXPECT_EQ(banner.frame(), (Rect { 0, 0, 320, 150 })) << "stretched, whatever the picture's size";

    // The same row view on row 2 shows the title line, not the banner.
    cell->fill(row(R"({"title":"第二行"})"), 2, noPicture);
    EXPECT_TRUE(banner.isHidden());
    EXPECT_FALSE(part(*cell, 103).isHidden());
    EXPECT_FALSE(part(*cell, 100).isHidden());
    EXPECT_EQ(part<ui::Label>(*cell, 100).text(), "第二行");
}

TEST_F(BlockRowCellTests, SubNewsBannerCarriesACaptionOnlyOnRowZero)
{
    // Of these layouts only SubNewsItem has the caption label 102. On row zero it is a gray strip
    // with white text that carries the title over the banner.
    auto cell = BlockRowCell::create(BlockRowLayout::SubNewsItem, "Cell");
    cell->fill(row(R"({"title":"头条","imageurl":""})"), 0, noPicture);
    auto& caption = part<ui::Label>(*cell, 102);
    EXPECT_FALSE(caption.isHidden());
    EXPECT_EQ(caption.text(), "头条");
    EXPECT_EQ(caption.backgroundColor(), Color::gray());
    EXPECT_EQ(caption.textColor(), Color::white());
    // Filling the same cell for row 1 must hide both the caption and the banner and put the title
    // back into label 100.
    cell->fill(row(R"({"title":"第二条"})"), 1, noPicture);
    EXPECT_TRUE(caption.isHidden());
    EXPECT_TRUE(part(*cell, 101).isHidden());
    EXPECT_EQ(part<ui::Label>(*cell, 100).text(), "第二条");
}

TEST_F(BlockRowCellTests, ProductAndSubBlockPicturesUseTheirPlaceholders)
{
    // ClosedPort gives an address that nothing listens on, so the load fails and the failure case
    // can be checked after settle.
    support::ClosedPort closed;
    std::string unreachable = closed.baseUrl() + "/p.png";
    struct Case {
        std::string imageurl; // JSON text of the value
        const char* productPlaceholder;
    };
    // For product pictures, no usable address gives product.png. A real address shows tpwjz.png
    // while loading and keeps it if loading fails.
    const Case cases[] = {
        { R"("")", "product.png" },
        { "null", "product.png" },
        { "\"" + noPicture + "\"", "product.png" },
        { "\"" + unreachable + "\"", "tpwjz.png" },
    };
    auto product = BlockRowCell::create(BlockRowLayout::ProductItem, "cell");
    auto subBlock = BlockRowCell::create(BlockRowLayout::ProductSubBlock, "cell");
    auto newsSubBlock = BlockRowCell::create(BlockRowLayout::SubNewsSubBlock, "Cell");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.imageurl);
        auto r = row(R"({"title":"t","block_name":"b","abstract":"摘要","imageurl":)" + c.imageurl + "}");
        product->fill(r, 1, noPicture);
        EXPECT_EQ(picture(part<ui::ImageView>(*product, 200)), c.productPlaceholder);
        EXPECT_EQ(part<ui::Label>(*product, 700).text(), "摘要");
        // Sub-block pictures have no placeholder: a row without a picture shows none, whatever was shown before.
        part<ui::ImageView>(*subBlock, 5000).setImage(graphics::Image::named("ppt.png"));
        subBlock->fill(r, 1, noPicture);
        EXPECT_EQ(picture(part<ui::ImageView>(*subBlock, 5000)), "(none)");
        // Sub-block layouts put block_name in their title label, not title. This holds for both
        // the product and the news sub-block.
        EXPECT_EQ(part<ui::Label>(*subBlock, 1000).text(), "b");
        EXPECT_EQ(part<ui::Label>(*subBlock, 2000).text(), "摘要");
        newsSubBlock->fill(r, 1, noPicture);
        EXPECT_EQ(part<ui::Label>(*newsSubBlock, 100).text(), "b");
    }
    simulator.settle();
    EXPECT_EQ(picture(part<ui::ImageView>(*product, 200)), "tpwjz.png") << "a failed load keeps the placeholder";
    // The product form writes a missing name as "%@" does.
    subBlock->fill(row(R"({"abstract":"x"})"), 0, noPicture);
    EXPECT_EQ(part<ui::Label>(*subBlock, 1000).text(), "(null)");
}
