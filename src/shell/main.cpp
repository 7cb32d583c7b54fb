#include "shell/PictureSet.h"
#include "shell/ShellOptions.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto parsed = shell::ShellOptions::parse(arguments);
    if (!parsed.options) {
        std::fprintf(stderr, "error: %s\n%s", parsed.error->c_str(), shell::ShellOptions::usage());
        return 2;
    }
    const shell::ShellOptions& options = *parsed.options;
    if (options.mode == shell::ShellMode::Pictures) {
        const auto failed = shell::PictureSet::writeAll(options.root);
        for (const auto& path : failed)
            std::fprintf(stderr, "error: cannot write %s\n", path.c_str());
        return failed.empty() ? 0 : 1;
    }
    std::fprintf(stderr, "error: the application is not built yet\n");
    return 1;
}
