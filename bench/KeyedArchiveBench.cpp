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

}
