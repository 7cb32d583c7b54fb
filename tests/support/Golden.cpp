/*
 * Compares a text with its golden file or rewrites that file, chosen by an environment switch. On
 * a mismatch it reports the first differing line of each side and appends the whole actual text,
 * so a new golden can be taken from the failure output.
 */
#include "support/Golden.h"

#include "platform/foundation/Sandbox.h"

#include <cstdlib>
#include <sstream>

namespace support {

namespace {

constexpr const char* rewriteSwitch = "PORTAL_REWRITE_GOLDEN";

std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const auto end = text.find('\n');
        result.push_back(text.substr(0, end));
        // A trailing newline adds no empty last line, so "a\nb\n" and "a\nb" both split into "a"
        // and "b".
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return result;
}

}

std::filesystem::path Golden::folder()
{
    return std::filesystem::path(PORTAL_SOURCE_DIR) / "tests" / "golden";
}

Golden::Mode Golden::modeFromEnvironment()
{
    const char* value = std::getenv(rewriteSwitch);
    // Only the exact value "1" rewrites; "true" or "0" compare.
    return value && std::string_view(value) == "1" ? Mode::Rewrite : Mode::Compare;
}

testing::AssertionResult Golden::compare(std::string_view actual, const std::string& name)
{
    return compareWithFile(actual, folder() / (name + ".txt"), modeFromEnvironment());
}

testing::AssertionResult Golden::compareWithFile(std::string_view actual, const std::filesystem::path& file, Mode mode)
{
    if (mode == Mode::Rewrite) {
        std::error_code error;
        // Missing folders are created first, and the error code keeps create_directories from
        // throwing.
        std::filesystem::create_directories(file.parent_path(), error);
        if (error || !foundation::Sandbox::writeFileAtomically(file, actual))
            return testing::AssertionFailure() << "cannot write " << file;
        return testing::AssertionSuccess() << "rewrote " << file;
    }
    const auto expected = foundation::Sandbox::readTextFile(file);
    if (!expected) {
        return testing::AssertionFailure() << "no golden file " << file << " (" << rewriteSwitch
                                           << "=1 writes it); the text is:\n" << actual;
    }
    if (*expected == actual)
        return testing::AssertionSuccess();
    const auto want = lines(*expected);
    const auto got = lines(actual);
    std::size_t line = 0;
    while (line < want.size() && line < got.size() && want[line] == got[line])
        ++line;
    std::ostringstream message;
    message << "differs from " << file << " at line " << line + 1 << ":\n"
            << "  golden: " << (line < want.size() ? want[line] : "(end of file)") << "\n"
            << "  actual: " << (line < got.size() ? got[line] : "(end of text)") << "\n"
            << "(" << rewriteSwitch << "=1 rewrites the file) the whole text is:\n" << actual;
    return testing::AssertionFailure() << message.str();
}

}
