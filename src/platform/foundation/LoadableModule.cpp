/*
 * Finds a shared library and a symbol in it at run time. candidates lists the copy next to the
 * running executable, when that executable's path can be read, followed by the build location.
 * open tries each existing path in turn with dlopen and returns the first symbol it finds,
 * otherwise one message collecting every failure.
 */
#include "platform/foundation/LoadableModule.h"

#include <dlfcn.h>

namespace foundation {

std::vector<std::filesystem::path> LoadableModule::candidates(std::string_view fileName, const std::filesystem::path& builtPath)
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // /proc/self/exe links to the running executable; when the link cannot be read, only the build
    // path is offered.
    if (const auto program = std::filesystem::read_symlink("/proc/self/exe", error); !error)
        found.push_back(program.parent_path() / fileName);
    found.push_back(builtPath);
    return found;
}

LoadableModule::Entry LoadableModule::open(const std::vector<std::filesystem::path>& candidates, const char* symbol)
{
    std::string reasons;
    const auto addReason = [&](const std::string& reason) { reasons += (reasons.empty() ? "" : "; ") + reason; };
    for (const auto& candidate : candidates) {
        std::error_code missing;
        // Paths that do not exist are skipped without adding a reason.
        if (candidate.empty() || !std::filesystem::exists(candidate, missing))
            continue;
        // RTLD_NOW resolves every symbol at load, so missing dependencies fail here rather than at
        // the first call. RTLD_LOCAL keeps the module's symbols out of later lookups.
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* reason = ::dlerror();
            addReason(reason ? reason : candidate.string() + " does not open");
            continue;
        }
        if (void* found = ::dlsym(module, symbol))
            return { found, {} };
        addReason(candidate.string() + " has no " + symbol);
    }
    // When no candidate existed at all, the error names only the last candidate's file name.
    if (reasons.empty())
        reasons = (candidates.empty() ? std::string("no module") : candidates.back().filename().string()) + " not found";
    return { nullptr, reasons };
}

}
