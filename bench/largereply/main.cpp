// Reads one list reply of about 50 MB, as a list page or change check may bring, and prints in KiB the process's
// resident size before it, at its peak and after the rows and the text were dropped, and its address space before
// and after, then the row count. "main" reads it on the main thread, as change checks and next pages are read;
// "thread" on a background thread, as a first load is, which is still alive when the sizes are taken.
#include "ListRows.h"

#include "platform/foundation/JsonReader.h"

#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace {

struct Sizes {
    long resident = 0;
    long peak = 0;
    long addressSpace = 0;
};

Sizes sizes()
{
    Sizes result;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        auto field = [&](std::string_view name, long& into) {
            if (line.starts_with(name))
                into = std::stol(line.substr(name.size()));
        };
        field("VmRSS:", result.resident);
        field("VmHWM:", result.peak);
        field("VmSize:", result.addressSpace);
    }
    return result;
}

}

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string_view where = argv[1];
    if (where != "main" && where != "thread")
        return 2;
    // The application has read small replies on this thread before.
    if (!foundation::JsonReader::parse(std::string_view("{\"Table\":[{\"id\":1}]}")))
        return 1;
    const Sizes before = sizes();
    std::size_t rows = 0;
    std::promise<void> measured;
    std::thread reader;
    {
        // About 50 MB.
        auto reply = std::make_unique<std::string>(bench::listReply(136000));
        std::optional<foundation::Value> value;
        if (where == "main") {
            value = foundation::JsonReader::parse(*reply);
        } else {
            std::promise<std::optional<foundation::Value>> parsed;
            auto result = parsed.get_future();
            reader = std::thread([&parsed, &reply, finished = measured.get_future()] {
                parsed.set_value(foundation::JsonReader::parse(*reply));
                finished.wait();
            });
            value = result.get();
        }
        rows = value ? (*value)["Table"].size() : 0;
    }
    const Sizes after = sizes();
    measured.set_value();
    if (reader.joinable())
        reader.join();
    std::printf("%ld %ld %ld %ld %ld %zu\n", before.resident, after.peak, after.resident, before.addressSpace,
        after.addressSpace, rows);
    return rows > 0 ? 0 : 1;
}
