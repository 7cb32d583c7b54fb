#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// A property that must hold for every input; a broken one aborts so that libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) \
            fuzzFailure(#condition, __FILE__, __LINE__); \
    } while (false)

[[noreturn]] void fuzzFailure(const char* condition, const char* file, int line);

std::string_view bytesOf(const std::uint8_t* data, std::size_t size);

// Well-formed UTF-8 as ICU judges it (no overlong forms, surrogates or code points past U+10FFFF), a judge of its
// own apart from the readers' checks.
bool isWellFormedUtf8(std::string_view text);

namespace foundation {
class Value;
}

// NaN (a number or a date) anywhere inside: such a value is equal to nothing, not even itself, though containers
// compare equal to themselves without looking inside.
bool holdsNaN(const foundation::Value& value);

// A folder of this process's own, made on first use, for readers that only take files.
const std::filesystem::path& fuzzScratchFolder();
// Replaces the file's contents with the bytes.
void writeFuzzFile(const std::filesystem::path& path, std::string_view bytes);
