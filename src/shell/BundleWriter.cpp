/*
 * Copies a bundle folder tree, rewriting host names in its XML, and finds the source tree that
 * holds the committed bundle. write walks the source recursively: it mirrors folders, copies
 * non-XML files unchanged, and rewrites each .xml file's text before writing it atomically. It
 * stops at the first failure and returns that failure's message. find checks a folder named by the
 * environment on its own, or else climbs upward from the program's folder.
 */
#include "shell/BundleWriter.h"

#include "platform/foundation/Sandbox.h"

#include <cstdlib>

namespace shell {

std::optional<std::string> BundleWriter::write(const std::filesystem::path& source, const std::filesystem::path& destination,
    std::string_view fromHost, std::string_view toHost)
{
    std::error_code error;
    if (!std::filesystem::is_directory(source, error))
        return "no bundle folder at " + source.string();
    std::filesystem::create_directories(destination, error);
    if (error)
        return "cannot make " + destination.string() + ": " + error.message();
    // Error-code overloads are used throughout: a listing failure ends the loop and is reported
    // after it.
    for (auto it = std::filesystem::recursive_directory_iterator(source, error); !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::filesystem::path target = destination / it->path().lexically_relative(source);
        if (it->is_directory(error)) {
            std::filesystem::create_directories(target, error);
            if (error)
                return "cannot make " + target.string() + ": " + error.message();
            continue;
        }
        if (it->path().extension() != ".xml") {
            std::filesystem::copy_file(it->path(), target, std::filesystem::copy_options::overwrite_existing, error);
            if (error)
                return "cannot copy " + it->path().string() + ": " + error.message();
            continue;
        }
        auto text = foundation::Sandbox::readTextFile(it->path());
        if (!text)
            return "cannot read " + it->path().string();
        // The search resumes past the inserted text, so a toHost that contains fromHost is not
        // rewritten again: from a.test to x.a.test, each occurrence gives exactly one replacement.
        // An empty fromHost changes nothing.
        for (std::size_t at = text->find(fromHost); !fromHost.empty() && at != std::string::npos; at = text->find(fromHost, at + toHost.size()))
            text->replace(at, fromHost.size(), toHost);
        if (!foundation::Sandbox::writeFileAtomically(target, *text))
            return "cannot write " + target.string();
    }
    if (error)
        return "cannot list " + source.string() + ": " + error.message();
    return std::nullopt;
}

std::optional<std::filesystem::path> SourceTree::find()
{
    const auto holdsBoth = [](const std::filesystem::path& folder) {
        std::error_code error;
        return std::filesystem::is_regular_file(folder / "resources" / "strings.xml", error)
            && std::filesystem::is_directory(folder / "demo" / "api", error);
    };
    // A named folder that lacks either part gives nullopt at once, with no search upward.
    if (const char* named = std::getenv("PORTAL_SOURCE_DIR"); named && *named) {
        if (holdsBoth(named))
            return std::filesystem::path(named);
        return std::nullopt;
    }
    std::error_code error;
    // Starts from the running program's folder; if that link cannot be read, the search starts in
    // the current directory instead.
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    if (error)
        folder = std::filesystem::current_path(error);
    for (; !folder.empty(); folder = folder.parent_path()) {
        if (holdsBoth(folder))
            return folder;
        // The root itself is checked once before the walk stops there.
        if (folder == folder.root_path())
            break;
    }
    return std::nullopt;
}

}
