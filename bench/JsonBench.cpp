#include "platform/foundation/JsonReader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A list reply of 5,000 rows, shaped as the content server answers a list page.
const std::string& listReply()
{
    static const std::string reply = [] {
        std::string json = "{\"Table\":[";
        for (int i = 0; i < 5000; ++i) {
            if (i > 0)
                json += ",";
            const std::string n = std::to_string(i);
            json += "{\"id\":" + n + ",\"title\":\"中文标题第" + n + "条新闻公告\",\"block_name\":\"公司新闻\","
                "\"abstract\":\"这是一段摘要文字，用于列表中的第" + n + "行，内容较长一些以接近真实的回复。\","
                "\"imageurl\":\"http://www.example.com/upload/images/2013/05/" + n + "/a.jpg\","
                "\"updatetime\":\"2013-05-06 12:30:00\",\"flag\":0,\"IsTop\":" + std::to_string(i % 2) + ","
                "\"mediastate\":\"0\",\"price\":\"12.5\",\"discount_price\":\"-1\"}";
        }
        json += "],\"Table1\":[{\"pagecount\":5000}]}";
        return json;
    }();
    return reply;
}

void BM_JsonParseListReply(benchmark::State& state)
{
    const std::string& reply = listReply();
    for (auto _ : state) {
        auto value = foundation::JsonReader::parse(reply);
        if (!value || value->operator[]("Table").size() != 5000)
            state.SkipWithError("the reply did not parse");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_JsonParseListReply)->Unit(benchmark::kMillisecond);

} // namespace
