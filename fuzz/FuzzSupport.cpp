/*
 * Helpers shared by the fuzz targets: a failure report that aborts, a view over the input bytes,
 * an ICU check for well-formed UTF-8, a per-process scratch folder removed at exit, whole-file
 * writes, and a recursive search for NaN in a Value.
 */
#include "FuzzSupport.h"

#include "platform/foundation/Value.h"

#include <algorithm>
#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unicode/ustring.h>
#include <unistd.h>

void fuzzFailure(const char* condition, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, condition);
    std::abort();
}

std::string_view bytesOf(const std::uint8_t* data, std::size_t size)
{
    // A zero size gives an empty view without reading data.
    return size ? std::string_view(reinterpret_cast<const char*>(data), size) : std::string_view();
}

bool isWellFormedUtf8(std::string_view text)
{
    // Empty text is well-formed and never reaches ICU.
    if (text.empty())
        return true;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // Preflighting: only the length is asked for, so a well-formed text ends in a buffer overflow.
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    // Any other status is an error from ill-formed bytes, so the text is judged not well-formed.
    return status == U_ZERO_ERROR || status == U_BUFFER_OVERFLOW_ERROR || status == U_STRING_NOT_TERMINATED_WARNING;
}

const std::filesystem::path& fuzzScratchFolder()
{
    // A function-local static is built once, on the first call, even with several threads.
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "portal-fuzz-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so pattern then holds the made folder's path.
        if (!mkdtemp(pattern.data()))
            fuzzFailure("mkdtemp", __FILE__, __LINE__);
        std::atexit([] {
            std::error_code ignored;
            // By exit the static is built, so this call only returns it.
            std::filesystem::remove_all(fuzzScratchFolder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void writeFuzzFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream is tested after close so that a failed write or a failed flush both abort.
    if (!out)
        fuzzFailure("writing the input file", __FILE__, __LINE__);
}

bool holdsNaN(const foundation::Value& value)
{
    if (value.isNumber())
        return std::isnan(value.doubleValue());
    // A date counts through its interval; arrays and dictionaries are searched element by element,
    // recursively.
    if (auto date = value.asDate())
        return std::isnan(date->timeIntervalSince1970);
    if (const auto* array = value.array())
        return std::any_of(array->begin(), array->end(), holdsNaN);
    if (const auto* dictionary = value.dictionary())
        return std::any_of(dictionary->begin(), dictionary->end(), [](const auto& entry) { return holdsNaN(entry.second); });
    return false;
}
