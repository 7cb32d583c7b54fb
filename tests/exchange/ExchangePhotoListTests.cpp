#include "exchange/ExchangePhotoList.h"
#include "platform/foundation/Url.h"

#include <gtest/gtest.h>

namespace {

// Builds the address the way a page link carries it: the scheme prefix, then the JSON
// form-escaped, so quotes, spaces, '&' and non-ASCII text pass through intact.
std::string address(const std::string& json) { return "protocol://" + foundation::percentEscapeFormValue(json); }

}

TEST(ExchangePhotoListTests, ReadsAddressesCaptionsAndTheStartIndex)
{
    // One row per input; the label feeds SCOPED_TRACE so a failing row is named in the output.
    const struct {
        const char* what;
        std::string address;
        std::vector<std::string> urls;
        // Captions read ":n/total", with n counting from 1 over the kept entries only, so entries
        // dropped for lacking a text url do not count.
        std::vector<std::string> captions;
        // Empty when curimg is missing or is not a text, as with the number 1 in one row.
        std::optional<std::string> curimg;
        // Index of the last entry equal to curimg, so a,b,a with curimg a gives 2; empty when
        // nothing matches or there is no list.
        std::optional<int> start;
    } cases[] = {
        { "start in the middle", address(R"({"root":[{"url":"a"},{"url":"b"},{"url":"c"}],"curimg":"b"})"),
            { "a", "b", "c" }, { ":1/3", ":2/3", ":3/3" }, "b", 1 },
        { "the last equal wins", address(R"({"root":[{"url":"a"},{"url":"b"},{"url":"a"}],"curimg":"a"})"),
            { "a", "b", "a" }, { ":1/3", ":2/3", ":3/3" }, "a", 2 },
        { "entries without an address text", address(R"({"root":[{"url":"u1"},{"title":"x"},{"url":7},"u3",{"url":"u2"}],"curimg":"u2"})"),
            { "u1", "u2" }, { ":1/2", ":2/2" }, "u2", 1 },
        { "no match", address(R"({"root":[{"url":"a"}],"curimg":"z"})"), { "a" }, { ":1/1" }, "z", std::nullopt },
        { "curimg not a text", address(R"({"root":[{"url":"1"}],"curimg":1})"), { "1" }, { ":1/1" }, std::nullopt, std::nullopt },
        { "escaped UTF-8", address(R"({"root":[{"url":"http://p.test/图 1.png?a=1&b=2"}],"curimg":"http://p.test/图 1.png?a=1&b=2"})"),
            { "http://p.test/图 1.png?a=1&b=2" }, { ":1/1" }, "http://p.test/图 1.png?a=1&b=2", 0 },
        { "unescaped JSON", R"(protocol://{"root":[{"url":"a"}],"curimg":"a"})", { "a" }, { ":1/1" }, "a", 0 },
        { "root not a list", address(R"({"root":{"url":"a"},"curimg":"a"})"), {}, {}, "a", std::nullopt },
        { "not JSON", "protocol://%7Bnot json", {}, {}, std::nullopt, std::nullopt },
        { "a JSON list", address(R"([{"url":"a"}])"), {}, {}, std::nullopt, std::nullopt },
        { "nothing after the prefix", "protocol://", {}, {}, std::nullopt, std::nullopt },
        { "another scheme", "http://" + address(R"({"root":[{"url":"a"}]})").substr(11), {}, {}, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto list = ExchangePhotoList::read(c.address);
        EXPECT_EQ(list.pictures.imgConArray, c.urls);
        // No row yields titles; the captions are generated by captions() rather than taken from
        // titleArray.
        EXPECT_TRUE(list.pictures.titleArray.empty());
        EXPECT_EQ(list.pictures.captions(), c.captions);
        EXPECT_EQ(list.curimg, c.curimg);
        EXPECT_EQ(list.startIndex, c.start);
    }
}
