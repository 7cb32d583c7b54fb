#include "app/PortalApplication.h"
#include "platform/ui/WebEngineLoader.h"
#include "shell/CommandTable.h"
#include "shell/PictureSet.h"
#include "shell/Shell.h"
#include "shell/ShellOptions.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv)
{
    const auto started = std::chrono::steady_clock::now();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto parsed = shell::ShellOptions::parse(arguments);
    if (!parsed.options) {
        std::fprintf(stderr, "error: %s\n%s", parsed.error->c_str(), shell::ShellOptions::usage());
        return 2;
    }
    const shell::ShellOptions& options = *parsed.options;
    if (options.mode == shell::ShellMode::Help) {
        std::printf("%s\nCommands, one a line, from the script or standard input:\n%s", shell::ShellOptions::usage(),
            shell::CommandTable::help().c_str());
        return 0;
    }
    if (options.mode == shell::ShellMode::Pictures) {
        const auto failed = shell::PictureSet::writeAll(options.root);
        for (const auto& path : failed)
            std::fprintf(stderr, "error: cannot write %s\n", path.c_str());
        return failed.empty() ? 0 : 1;
    }

    const int status = shell::Shell(options, [&options] { app::launchApplication(options.launchOptions); }, started).run();
    ui::WebEngineLoader::shutdown();
    // Detached background work of the application may still run: leave without tearing down what it uses.
    // Only the output streams are flushed: the input reader holds standard input's lock while it waits for a line.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    // _Exit skips the leak check the sanitizer runs at exit; it ends the process itself when it finds leaks.
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}
