#include "platform/foundation/TextUtil.h"
#include "platform/ui/ViewTreeDump.h"
#include "platform/ui/WebPageReader.h"
#include "support/CommaDecimalLocale.h"

#include <gtest/gtest.h>

#include <cstdio>

// The numbers the program writes (posts, labels, the tree dump) and reads (a page's viewport) keep their decimal
// point under a locale that writes a decimal comma.
TEST(NumberTextTests, NumbersKeepTheirDecimalPointUnderACommaLocale)
{
    support::CommaDecimalLocale comma;
    if (!comma.isSet())
        GTEST_SKIP() << "no locale with a decimal comma here";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    ASSERT_STREQ(probe, "2,5");

    const struct {
        double value;
        int decimals;
        const char* text;
    } written[] = {
        { 121.456789, 6, "121.456789" },
        { 31.2345678, 6, "31.234568" },
        { 8.5, 1, "8.5" },
        { -0.5, 2, "-0.50" },
        { 3, 1, "3.0" },
    };
    for (const auto& test : written)
        EXPECT_EQ(foundation::formatFixed(test.value, test.decimals), test.text) << test.value;
    EXPECT_EQ(ui::ViewTreeDump::formatNumber(0.25), "0.25");
    EXPECT_DOUBLE_EQ(ui::WebPageReader::zoomFor("initial-scale=1.5", false, 320), 1.5);
    EXPECT_DOUBLE_EQ(ui::WebPageReader::zoomFor("width=640.5", false, 320), 320 / 640.5);
}
