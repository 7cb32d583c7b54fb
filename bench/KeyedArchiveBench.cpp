/*
 * Times the keyed archive that holds list caches: writing and reading a small file, encoding and
 * decoding the same data in memory, and decoding a 10,000-row cache beside parsing those rows as
 * JSON. Files go to one temporary path named after the process and are removed when a benchmark
 * ends. The last benchmark starts a helper process per iteration and takes only the time that
 * process reports for its first read, so the figures show a cold start rather than warm caches.
 */
#include "ListRows.h"
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/JsonWriter.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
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
    // The rows sit under root as rows beside a page number, so the archive holds a nested
    // dictionary rather than a bare array.
    return Dictionary { { "root", Dictionary { { "rows", rows }, { "page", 1 } } } };
}

std::filesystem::path benchFile()
{
    // The process id keeps concurrent runs of the binary apart; within one run the write and read
    // benchmarks reuse this path one after the other.
    auto path = std::filesystem::temp_directory_path() / ("keyed-archive-bench-" + std::to_string(::getpid()));
    return path;
}

void keyedArchiveWrite(benchmark::State& state)
{
    auto roots = listRows();
    auto path = benchFile();
    // Each iteration overwrites the same file, so the figure includes replacing an existing one.
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyedArchive::write(roots, path));
    std::filesystem::remove(path);
}
BENCHMARK(keyedArchiveWrite)->Unit(benchmark::kMicrosecond);

void keyedArchiveRead(benchmark::State& state)
{
    auto path = benchFile();
    // Written once, outside the timed loop; on failure the benchmark stops before the loop and
    // there is no file to remove.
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
    // Encoded once up front, so the loop times decoding only.
    auto bytes = *KeyedArchive::encode(listRows());
    for (auto _ : state)
        benchmark::DoNotOptimize(KeyedArchive::decode(bytes));
}
BENCHMARK(keyedArchiveDecode)->Unit(benchmark::kMicrosecond);

void keyedArchiveDecodeTenThousandRows(benchmark::State& state)
{
    const auto bytes = *KeyedArchive::encode(bench::tenThousandRows());
    for (auto _ : state) {
        auto roots = KeyedArchive::decode(bytes);
        if (!roots || (*roots)["collect1"].size() != 10000)
            state.SkipWithError("the archive did not decode");
        benchmark::DoNotOptimize(roots);
    }
    // The archive's size, to set beside the bytes counter of jsonParseTenThousandRows for the same
    // rows.
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(keyedArchiveDecodeTenThousandRows)->Unit(benchmark::kMillisecond);

void jsonParseTenThousandRows(benchmark::State& state)
{
    // The same rows under Table, the key a list reply carries them under, so both 10,000-row
    // figures work on one set of data.
    const auto json = toJson(Value(Dictionary { { "Table", bench::tenThousandRows()["collect1"] } }));
    for (auto _ : state) {
        auto value = JsonReader::parse(json);
        if (!value || (*value)["Table"].size() != 10000)
            state.SkipWithError("the JSON did not parse");
        benchmark::DoNotOptimize(value);
    }
    state.counters["bytes"] = static_cast<double>(json.size());
}
BENCHMARK(jsonParseTenThousandRows)->Unit(benchmark::kMillisecond);

// A fresh process each time, as a person reopening the application meets the list: the first read of the
// 10,000-row list cache from its file, beside the first parse of the same rows as the server's JSON reply.
void firstReadInFreshProcess(benchmark::State& state, const char* kind)
{
    const bool archive = std::string(kind) == "archive";
    auto path = benchFile();
    // The suffix keeps the two kinds apart on disk: the process path plus .plist or .json.
    path += archive ? ".plist" : ".json";
    const auto rows = bench::tenThousandRows();
    bool written = false;
    if (archive) {
        written = KeyedArchive::write(rows, path);
    } else {
        std::ofstream file(path, std::ios::binary);
        file << toJson(Value(Dictionary { { "Table", rows["collect1"] } }));
        written = file.good();
    }
    if (!written) {
        state.SkipWithError("cannot write the rows");
        return;
    }
    // PORTAL_FIRST_READ is a macro naming the helper program; the command passes it the kind and
    // the file, as in "<helper> archive <path>.plist".
    const std::string command = std::string(PORTAL_FIRST_READ) + " " + kind + " " + path.string();
    for (auto _ : state) {
        FILE* child = ::popen(command.c_str(), "r");
        std::array<char, 64> line {};
        const bool read = child && std::fgets(line.data(), line.size(), child);
        const int status = child ? ::pclose(child) : -1;
        double milliseconds = 0;
        std::size_t count = 0;
        // The helper prints one line of milliseconds and a row count, such as 12.5 10000; a failed
        // start, a non-zero exit, an unreadable line or a count other than 10,000 ends the run.
        if (!read || status != 0 || std::sscanf(line.data(), "%lf %zu", &milliseconds, &count) != 2 || count != 10000) {
            state.SkipWithError("the child did not read the rows");
            break;
        }
        // With manual time the reported figure is the helper's own measurement, so process
        // start-up and the pipe are left out.
        state.SetIterationTime(milliseconds / 1000);
    }
    std::filesystem::remove(path);
}
BENCHMARK_CAPTURE(firstReadInFreshProcess, Archive, "archive")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstReadInFreshProcess, Json, "json")->UseManualTime()->Unit(benchmark::kMillisecond);

}
