/*
 * Checks the demo data files themselves, with no server involved: the JSON rows of each block and
 * the two code pictures. block reads demo/api/blocks/<id>.json and returns its Table value. When
 * the file is missing or is not valid JSON it returns an empty Value, which callers see as not
 * being an array.
 */
#include "SourceDirectory.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Image.h"
#include "platform/kits/QrScanner.h"

#include <gtest/gtest.h>

#include <set>

using foundation::Value;
using testing_shell::sourceDirectory;

namespace {

Value block(const std::string& id)
{
    const auto text = foundation::Sandbox::readTextFile(sourceDirectory() / "demo" / "api" / "blocks" / (id + ".json"));
    // A missing file skips parsing, and both failures end in the same empty Value.
    const auto parsed = text ? foundation::JsonReader::parse(*text) : std::nullopt;
    return parsed ? (*parsed)["Table"] : Value();
}

}

// The lists and the change count lean on these properties of the demo rows.
TEST(DemoDataTests, BlocksHoldPlausibleRowsNewestFirst)
{
    std::set<std::string> itemIds;
    for (const char* id : { "101", "102", "103", "201", "202", "301" }) {
        SCOPED_TRACE(id);
        const Value rows = block(id);
        ASSERT_TRUE(rows.array()) << "unreadable block file";
        ASSERT_FALSE(rows.array()->empty());
        EXPECT_EQ(rows[0]["flag"].intValue(), 0) << "row 0 decides the list's kind and must be an item";
        std::string newer;
        for (const Value& row : *rows.array()) {
            const std::string time = row["updatetime"].textOr("");
            // A fixed length keeps plain string comparison usable for the newest-first check
            // below.
            ASSERT_EQ(time.size(), 19u) << time;
            if (!newer.empty()) {
                EXPECT_LT(time, newer) << "rows must be newest first with distinct times";
            }
            newer = time;
            for (const char* key : { "title", "block_name", "abstract", "imageurl" })
                EXPECT_TRUE(row[key].isText()) << key;
            const std::string rowId = foundation::describe(row["id"]);
            // A row with flag 1 names a sub-block by its id. That block's file must exist and
            // parse, and the row is not counted among the item ids.
            if (row["flag"].intValue() == 1) {
                EXPECT_TRUE(block(rowId).array()) << "sub-block " << rowId << " has no rows";
                continue;
            }
            // Items in block 301 are exempt from the uniqueness check across blocks.
            if (std::string(id) != "301") {
                EXPECT_TRUE(itemIds.insert(rowId).second) << "item id " << rowId << " is not unique";
            }
            // Blocks whose id starts with 2 must carry both prices as text.
            if (id[0] == '2') {
                EXPECT_TRUE(row["price"].isText());
                EXPECT_TRUE(row["discount_price"].isText());
            }
        }
    }
}

// The code pictures that a demo run shows to the reader: one business card and one web address.
TEST(DemoDataTests, CodePicturesHoldACardAndAnAddress)
{
    const struct {
        const char* file;
        bool address;
        const char* start;
    } pictures[] = { { "card.png", false, "名片信息：姓名是：张三;" }, { "site.png", true, "http://" } };
    // Each picture must decode to exactly one symbol whose text starts with the given prefix. Only
    // the address picture's text may parse as a URL.
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.file);
        auto image = graphics::Image::fromFile((sourceDirectory() / "demo" / "qrcodes" / picture.file).string());
        ASSERT_TRUE(image);
        auto symbols = kits::QrScanner().scanImage(*image);
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_TRUE(symbols[0].data.starts_with(picture.start)) << symbols[0].data;
        EXPECT_EQ(foundation::Url::create(symbols[0].data).has_value(), picture.address);
        // The card's fields are separated by semicolons, so at least seven separators means at
        // least eight fields.
        if (!picture.address) {
            EXPECT_GE(std::count(symbols[0].data.begin(), symbols[0].data.end(), ';'), 7) << "eight fields";
        }
    }
}
