#pragma once

#include "platform/foundation/Sandbox.h"
#include "SourceDirectory.h"
#include "support/TemporaryFolder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testing_shell {

using support::TemporaryFolder;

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

// Whether the program runs in the test's session and process group, or leads a session of its own, as a program
// started at a terminal leads the terminal's foreground process group.
enum class PortalSession { Shared, Own };

// The built `portal` program running beside the test, its standard input a pipe the test holds open until it
// closes it, its output in files of the test's folder. `environment` changes the inherited environment: a variable
// given an empty value is removed. Ended with SIGKILL if still running when destroyed.
class PortalChild {
public:
    PortalChild(const TemporaryFolder& folder, const std::vector<std::string>& arguments,
        const std::map<std::string, std::string>& environment = {}, PortalSession session = PortalSession::Shared)
        : m_out(folder.path() / "child-out.txt")
        , m_err(folder.path() / "child-err.txt")
        , m_session(session)
    {
        std::map<std::string, std::string> variables;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const auto equals = text.find('=');
            if (equals != std::string::npos)
                variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        variables["PORTAL_SOURCE_DIR"] = sourceDirectory().string();
        for (const auto& [name, value] : environment) {
            if (value.empty())
                variables.erase(name);
            else
                variables[name] = value;
        }
        std::vector<std::string> texts;
        for (const auto& [name, value] : variables)
            texts.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& text : texts)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        std::vector<std::string> argumentTexts { portalProgram().string() };
        argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& text : argumentTexts)
            argv.push_back(text.data());
        argv.push_back(nullptr);

        int input[2];
        if (::pipe2(input, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (session == PortalSession::Own)
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        if (::posix_spawn(&m_pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        m_input = input[1];
    }

    ~PortalChild()
    {
        closeInput();
        if (m_pid > 0 && !m_status) {
            ::kill(m_session == PortalSession::Own ? -m_pid : m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    PortalChild(const PortalChild&) = delete;
    PortalChild& operator=(const PortalChild&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    void write(const std::string& text)
    {
        if (m_input >= 0)
            [[maybe_unused]] auto written = ::write(m_input, text.data(), text.size());
    }

    void closeInput()
    {
        if (m_input >= 0)
            ::close(m_input);
        m_input = -1;
    }

    void signal(int number) { ::kill(m_pid, number); }
    // To every process of its group, as a terminal sends Ctrl-C's SIGINT or its SIGHUP (PortalSession::Own only).
    void signalGroup(int number) { ::kill(-m_pid, number); }

    // The raw wait status once the program has ended, or nothing if it still runs after `seconds`.
    std::optional<int> waitForEnd(double seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!m_status && m_pid > 0) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = status;
            else if (std::chrono::steady_clock::now() >= deadline)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return m_status;
    }

    std::string out() const { return foundation::Sandbox::readTextFile(m_out).value_or(""); }
    std::string err() const { return foundation::Sandbox::readTextFile(m_err).value_or(""); }

private:
    std::filesystem::path m_out;
    std::filesystem::path m_err;
    PortalSession m_session;
    pid_t m_pid = -1;
    int m_input = -1;
    std::optional<int> m_status;
};

}
