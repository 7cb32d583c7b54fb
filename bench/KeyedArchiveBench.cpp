#include "AllocationCounter.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/JsonWriter.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

using namespace foundation;

namespace {

// Twenty list rows of eleven text and number fields, as a saved list of articles holds them.
Dictionary listRows()
{
    Array rows;
    for (int i = 0; i < 20; ++i) {
        rows.push_back(Dictionary {
            { "id", 10000 + i },
            { "title", "企业门户新闻标题第" + std::to_string(i) + "条：产品发布会圆满成功" },
            { "summary", "这是一段较长的新闻摘要，用于在列表中显示两行文字，内容包含中文和 English words." },
            { "picture", "http://example.com/upload/images/2014/01/" + std::to_string(i) + ".jpg" },
            { "time", "2014-01-0" + std::to_string(i % 9 + 1) + " 12:30:00" },
            { "author", "市场部" },
            { "price", 199.5 + i },
            { "count", i * 17 },
            { "collect", i % 3 == 0 },
            { "type", "news" },
            { "url", "http://example.com/news/detail?id=" + std::to_string(10000 + i) },
        });
    }
    return Dictionary { { "root", Dictionary { { "rows", rows }, { "page", 1 } } } };
}

std::filesystem::path benchFile()
{
    auto path = std::filesystem::temp_directory_path() / ("keyed-archive-bench-" + std::to_string(::getpid()));
    return path;
}

void keyedArchiveWrite(benchmark::State& state)
{
    auto roots = listRows();
    auto path = benchFile();
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyedArchive::write(roots, path));
    std::filesystem::remove(path);
}
BENCHMARK(keyedArchiveWrite)->Unit(benchmark::kMicrosecond);

void keyedArchiveRead(benchmark::State& state)
{
    auto path = benchFile();
    if (!KeyedArchive::write(listRows(), path)) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyedArchive::read(path));
    std::filesystem::remove(path);
}
BENCHMARK(keyedArchiveRead)->Unit(benchmark::kMicrosecond);

// The same work without the file system, whose flush dominates the write on slow disks.
void keyedArchiveEncode(benchmark::State& state)
{
    auto roots = listRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyedArchive::encode(roots));
}
BENCHMARK(keyedArchiveEncode)->Unit(benchmark::kMicrosecond);

void keyedArchiveDecode(benchmark::State& state)
{
    auto bytes = *KeyedArchive::encode(listRows());
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyedArchive::decode(bytes));
}
BENCHMARK(keyedArchiveDecode)->Unit(benchmark::kMicrosecond);

// A 10,000-row list cache as the content lists keep it, and the same rows as the server's JSON reply.
Dictionary tenThousandRows()
{
    Array rows;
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

void keyedArchiveDecodeTenThousandRows(benchmark::State& state)
{
    const auto bytes = *KeyedArchive::encode(tenThousandRows());
    for (auto _ : state) {
        auto roots = KeyedArchive::decode(bytes);
        if (!roots || (*roots)["collect1"].size() != 10000)
            state.SkipWithError("the archive did not decode");
        benchmark::DoNotOptimize(roots);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(keyedArchiveDecodeTenThousandRows)->Unit(benchmark::kMillisecond);

void jsonParseTenThousandRows(benchmark::State& state)
{
    const auto json = toJson(Value(Dictionary { { "Table", tenThousandRows()["collect1"] } }));
    for (auto _ : state) {
        auto value = JsonReader::parse(json);
        if (!value || (*value)["Table"].size() != 10000)
            state.SkipWithError("the JSON did not parse");
        benchmark::DoNotOptimize(value);
    }
    state.counters["bytes"] = static_cast<double>(json.size());
}
BENCHMARK(jsonParseTenThousandRows)->Unit(benchmark::kMillisecond);

// Peak is what encoding holds at most beyond the list itself, as a multiple of the list's own size.
void keyedArchiveEncodeTenThousandRows(benchmark::State& state)
{
    const std::size_t before = bench::AllocationCounter::current();
    const auto roots = tenThousandRows();
    const std::size_t listSize = bench::AllocationCounter::current() - before;
    std::size_t peakAbove = 0;
    for (auto _ : state) {
        const std::size_t start = bench::AllocationCounter::current();
        bench::AllocationCounter::resetPeak();
        auto bytes = KeyedArchive::encode(roots);
        peakAbove = std::max(peakAbove, bench::AllocationCounter::peak() - start);
        if (!bytes)
            state.SkipWithError("the rows did not encode");
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["listMiB"] = static_cast<double>(listSize) / (1 << 20);
    state.counters["peakPerList"] = static_cast<double>(peakAbove) / static_cast<double>(listSize);
}
BENCHMARK(keyedArchiveEncodeTenThousandRows)->Unit(benchmark::kMillisecond);

}
