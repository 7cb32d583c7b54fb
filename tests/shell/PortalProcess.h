#pragma once

#include "platform/foundation/Sandbox.h"
#include "TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace testing_shell {

// One run of the built `portal` program (found through PORTAL_BINARY_DIR, which CTest sets) with a script file.
struct PortalRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::filesystem::path portalProgram()
{
    const char* binaryDir = std::getenv("PORTAL_BINARY_DIR");
    return binaryDir ? std::filesystem::path(binaryDir) / "src" / "portal" : std::filesystem::path();
}

// `arguments` are passed through the shell as written; `script` becomes the file named by "SCRIPT" in them.
// The program finds the demo folder through PORTAL_SOURCE_DIR, as a build folder may lie anywhere.
inline PortalRun runPortal(const TemporaryFolder& folder, const std::string& arguments, const std::string& script = {})
{
    ::setenv("PORTAL_SOURCE_DIR", sourceDirectory().c_str(), 1);
    const auto scriptFile = folder.path() / "script.txt";
    foundation::Sandbox::writeFileAtomically(scriptFile, script);
    std::string line = arguments;
    if (const auto at = line.find("SCRIPT"); at != std::string::npos)
        line.replace(at, 6, scriptFile.string());
    const auto out = folder.path() / "out.txt";
    const auto err = folder.path() / "err.txt";
    const std::string command = portalProgram().string() + " " + line + " <" + scriptFile.string() + " >" + out.string() + " 2>" + err.string();
    const int raw = std::system(command.c_str());
    PortalRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = foundation::Sandbox::readTextFile(out).value_or("");
    run.err = foundation::Sandbox::readTextFile(err).value_or("");
    return run;
}

}
