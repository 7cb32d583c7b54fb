/*
 * Builds the shared test data: a 10,000-row list cache as a dictionary of values, and a list reply
 * of any row count as JSON text written by hand, both with the same eleven fields per row. Handing
 * over ready text lets parsing benchmarks time the parse alone, without a writer.
 */
#include "ListRows.h"

#include <string>

namespace bench {

foundation::Dictionary tenThousandRows()
{
    using foundation::Dictionary;
    foundation::Array rows;
    // Reserved up front so the 10,000 appends do not reallocate.
    rows.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back(Dictionary {
            { "id", i },
            { "title", "中文标题第" + n + "条新闻公告" },
            { "block_name", "公司新闻" },
            { "abstract", "这是一段摘要文字，用于列表中的第" + n + "行，内容较长一些以接近真实的回复。" },
            { "imageurl", "http://www.example.com/upload/images/2013/05/" + n + "/a.jpg" },
            { "updatetime", "2013-05-06 12:30:00" },
            { "flag", 0 },
            { "IsTop", i % 2 },
            { "mediastate", "0" },
            { "price", "12.5" },
            { "discount_price", "-1" },
        });
    }
    return Dictionary { { "collect1", std::move(rows) } };
}

std::string listReply(std::size_t rows)
{
    std::string json = "{\"Table\":[";
    // A comma goes before every row but the first; with 0 rows the text is
    // {"Table":[],"Table1":[{"pagecount":0}]}.
    for (std::size_t i = 0; i < rows; ++i) {
        if (i > 0)
            json += ",";
        const std::string n = std::to_string(i);
        json += "{\"id\":" + n + ",\"title\":\"中文标题第" + n + "条新闻公告\",\"block_name\":\"公司新闻\","
            "\"abstract\":\"这是一段摘要文字，用于列表中的第" + n + "行，内容较长一些以接近真实的回复。\","
            "\"imageurl\":\"http://www.example.com/upload/images/2013/05/" + n + "/a.jpg\","
            "\"updatetime\":\"2013-05-06 12:30:00\",\"flag\":0,\"IsTop\":" + std::to_string(i % 2) + ","
            "\"mediastate\":\"0\",\"price\":\"12.5\",\"discount_price\":\"-1\"}";
    }
    json += "],\"Table1\":[{\"pagecount\":" + std::to_string(rows) + "}]}";
    // Reserved after the text is complete, so the capacity reaches at least 64 bytes past the text
    // whatever the appends left.
    json.reserve(json.size() + 64);
    return json;
}

}
