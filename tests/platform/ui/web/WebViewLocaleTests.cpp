#include "WebViewHarness.h"

#include "support/CommaDecimalLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

using support::Reply;

namespace {

class WebViewLocaleTests : public support::WebViewTest {
protected:
    // The engine starts with this suite's first web view, in a process of its own, under a decimal-comma locale.
    static void SetUpTestSuite()
    {
        if (const auto name = support::CommaDecimalLocale::find()) {
            ::setenv("LC_ALL", name->c_str(), 1);
            commaLocale() = true;
        }
    }

    static bool& commaLocale()
    {
        static bool found = false;
        return found;
    }
};

}

// Numbers written and read with the C library keep their decimal point once the engine has started.
TEST_F(WebViewLocaleTests, TheEngineLeavesTheProcessInTheCLocale)
{
    if (!commaLocale() || !firstInProcess)
        GTEST_SKIP() << "needs a decimal-comma locale and a process of its own";
    server.reply("/page", Reply::html("<title>Page</title><p>Numbers</p>"));
    ASSERT_TRUE(load(server.url("/page")));
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char written[16];
    std::snprintf(written, sizeof written, "%.1f", 2.5);
    EXPECT_STREQ(written, "2.5");
    EXPECT_EQ(std::strtod("1.5", nullptr), 1.5);
}
