#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// A library of our own that the program loads when it first needs it rather than at its start. Opened modules are
// never closed: what they make (threads, globals, objects handed out) may outlive any caller. Any thread.
class LoadableModule {
public:
    struct Entry {
        // The symbol found, or nullptr; `error` then says why, naming every candidate that failed.
        void* symbol = nullptr;
        std::string error;
    };

    // `fileName` next to the program, then `builtPath` (where the build put it). A search by name alone would miss
    // it where a sanitizer's dlopen stands between the program and its run path.
    static std::vector<std::filesystem::path> candidates(std::string_view fileName, const std::filesystem::path& builtPath);
    // The first candidate that exists and opens, and `symbol` in it.
    static Entry open(const std::vector<std::filesystem::path>& candidates, const char* symbol);
};

}
