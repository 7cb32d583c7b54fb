// Reads a list of rows once, as a fresh process of the application first meets it, and prints the milliseconds
// that took and the row count: "archive PATH" reads the list cache (a keyed archive with the rows under
// "collect1") from its file; "json PATH" parses the same rows as the server's reply (rows under "Table"), whose
// text is read from the file first, untimed, since a reply arrives in memory.
#include "platform/foundation/JsonReader.h"
#include "platform/foundation/KeyedArchive.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string_view kind = argv[1];
    const std::filesystem::path path = argv[2];
    std::string text;
    if (kind == "json") {
        std::ifstream file(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (!file.good() && !file.eof())
            return 2;
    } else if (kind != "archive") {
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::size_t rows = 0;
    if (kind == "archive") {
        if (auto roots = foundation::KeyedArchive::read(path))
            rows = (*roots)["collect1"].size();
    } else if (auto value = foundation::JsonReader::parse(text)) {
        rows = (*value)["Table"].size();
    }
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f %zu\n", elapsed, rows);
    return rows > 0 ? 0 : 1;
}
