#include "platform/foundation/JsonReader.h"

#include <benchmark/benchmark.h>
#include <simdjson.h>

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
        // Room for the parser's padding behind the text, as a reply read into a padded buffer has.
        json.reserve(json.size() + simdjson::SIMDJSON_PADDING);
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

// Touches every key and value as the reader must, so that the parse cannot be cut short.
std::size_t walk(simdjson::dom::element element)
{
    using simdjson::dom::element_type;
    switch (element.type()) {
    case element_type::OBJECT: {
        const simdjson::dom::object object = element.get_object().value_unsafe();
        std::size_t sum = 0;
        for (const auto field : object)
            sum += field.key.size() + walk(field.value);
        return sum;
    }
    case element_type::ARRAY: {
        const simdjson::dom::array array = element.get_array().value_unsafe();
        std::size_t sum = 0;
        for (const auto item : array)
            sum += walk(item);
        return sum;
    }
    case element_type::STRING:
        return element.get_string().value_unsafe().size();
    case element_type::INT64:
        return static_cast<std::size_t>(element.get_int64().value_unsafe());
    case element_type::UINT64:
        return static_cast<std::size_t>(element.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return static_cast<std::size_t>(element.get_double().value_unsafe());
    case element_type::BOOL:
        return element.get_bool().value_unsafe() ? 1 : 0;
    case element_type::NULL_VALUE:
        return 0;
    }
    return 0;
}

// The bare library on the same reply: the reader's budget is a multiple of this.
void BM_JsonParseListReplySimdjson(benchmark::State& state)
{
    const std::string& reply = listReply();
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        simdjson::dom::array table;
        if (parser.parse(reply).get(root) || root["Table"].get(table) || table.size() != 5000)
            state.SkipWithError("the reply did not parse");
        benchmark::DoNotOptimize(walk(root));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_JsonParseListReplySimdjson)->Unit(benchmark::kMillisecond);

} // namespace
