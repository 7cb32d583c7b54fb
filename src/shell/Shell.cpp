/*
 * Runs the application headless and answers script or typed commands against it. run() goes
 * straight to runApplication() for any mode but Demo. In Demo mode it first finds the source tree,
 * starts the demo server and makes a temporary folder, then writes a bundle there before running.
 * The folder is removed when the run ends or a signal ends the process. runApplication() checks
 * the script, prepares the run loop, home, bundle and device, launches, and waits for a first
 * screen. It then hands each line to ScriptRunner, running pending run-loop work before each
 * command.
 */
#include "shell/Shell.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/EndingSignals.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Thread.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/WebEngineLoader.h"
#include "platform/ui/Window.h"
#include "shell/BundleWriter.h"
#include "shell/DemoContent.h"
#include "shell/DemoServer.h"
#include "shell/InputLines.h"
#include "shell/ProcessStart.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>

namespace shell {

namespace {

// ScreenOption::None breaks out of the switch and reaches the final return, as would any value
// outside the enum.
ui::ScreenMode screenMode(ScreenOption option)
{
    switch (option) {
    case ScreenOption::Tall:
        return ui::ScreenMode::Size640x1136;
    case ScreenOption::Short:
        return ui::ScreenMode::Size640x960;
    case ScreenOption::None:
        break;
    }
    return ui::ScreenMode::None;
}

std::shared_ptr<ui::Window> keyWindow()
{
    return ui::Application::sharedApplication().keyWindow();
}

// The frame, or the splash advert laid over the window before it.
bool firstScreenShown()
{
    const auto window = keyWindow();
    // A missing key window counts as nothing shown; otherwise either a root view controller or at
    // least one subview is enough.
    return window && (window->rootViewController() || !window->subviews().empty());
}


}

Shell::Shell(ShellOptions options, Launcher launch, std::chrono::steady_clock::time_point started, std::ostream& out, std::ostream& err)
    : m_options(std::move(options))
    , m_launch(std::move(launch))
    , m_started(started)
    , m_out(out)
    , m_err(err)
{
}

void Shell::fail(const std::string& message)
{
    m_err << "error: " << message << std::endl;
}

// Static, so the lambda in runApplication can call it without holding a Shell.
CommandOutcome Shell::execute(const Command& command)
{
    return command.run();
}

int Shell::run()
{
    if (m_options.mode != ShellMode::Demo)
        return runApplication();

    // Every demo set-up failure returns 2, the status for a run that could not start.
    const auto tree = SourceTree::find();
    if (!tree) {
        fail("cannot find the resources/ and demo/ folders (set PORTAL_SOURCE_DIR)");
        return 2;
    }
    DemoServer server(*tree / "demo");
    if (!server.start()) {
        fail(server.error());
        return 2;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "portal-demo-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, so `folder` must be a writable buffer and
    // holds the real folder name afterwards.
    if (!::mkdtemp(folder.data())) {
        fail("cannot make a temporary folder");
        return 2;
    }
    // Also on a signal: the folder goes on every end. The application's background work (a picture being stored)
    // and the engine's processes write into the home until they end, so they end first. A signal beside an orderly
    // end waits until the folder is gone.
    const auto removeFolder = [folder, removed = std::make_shared<std::once_flag>()] {
        // The once_flag is shared by every copy of the lambda, so the copy handed to EndingSignals
        // and the local one remove the folder once between them; call_once makes a second caller
        // wait until the first has finished.
        std::call_once(*removed, [&folder] {
            foundation::Thread::waitUntilNoneRuns(10);
            ui::WebEngineLoader::endProcesses();
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
    };
    foundation::EndingSignals::addCleanUp(removeFolder);
    // The bundle always goes into the temporary folder, but an explicit --home is kept, so that
    // home outlives the folder.
    m_options.bundle = folder + "/bundle";
    if (m_options.home.empty())
        m_options.home = folder + "/home";
    if (const auto failure = BundleWriter::write(*tree / "resources", m_options.bundle, DemoContent::placeholderHost, server.host())) {
        fail(*failure);
        removeFolder();
        return 2;
    }
    m_err << "demo server at " << server.baseUrl() << std::endl;
    // The folder is removed whatever status the application returns.
    const int status = runApplication();
    removeFolder();
    return status;
}

int Shell::runApplication()
{
    // A wrong script name is reported before anything starts.
    std::ifstream file;
    if (m_options.script) {
        file.open(*m_options.script);
        // A folder opens but fails its first read, which would otherwise read as an empty script.
        if (file)
            file.peek();
        // A missing or unreadable file is not open, and a folder is caught by bad() after the
        // peek; an empty file only sets eof, so it is accepted as a script with no lines.
        if (!file.is_open() || file.bad()) {
            fail("cannot read the script " + *m_options.script);
            return 2;
        }
    }
    foundation::RunLoop::adoptCurrentThread();
    foundation::RunLoop::main().setClockMode(m_options.clock);
    // A relative home or bundle is resolved against the current directory at this point.
    if (!foundation::Sandbox::setHome(std::filesystem::absolute(m_options.home))) {
        fail("cannot make the home folder " + m_options.home);
        return 2;
    }
    std::error_code error;
    // The error_code overload turns a failed lookup into the "no bundle folder" message instead of
    // an exception.
    if (!std::filesystem::is_directory(m_options.bundle, error)) {
        fail("no bundle folder at " + m_options.bundle);
        return 2;
    }
    foundation::Bundle::setMainBundlePath(std::filesystem::absolute(m_options.bundle));
    ui::Device& device = ui::Device::current();
    device.setSystemVersion(m_options.iosVersion);
    device.setAddressBookAuthorization(m_options.addressBookGranted ? ui::AddressBookAuthorization::Authorized : ui::AddressBookAuthorization::Denied);
    device.setScreenMode(screenMode(m_options.screen));

    m_launch();
    // A later launch shows the stored advert first and the frame 4 s later: a script sees the advert.
    if (!firstScreenShown())
        foundation::RunLoop::main().runUntil(firstScreenShown, 10);
    if (m_options.timing) {
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - m_started;
        const auto sinceStart = ProcessStart::untilNow();
        // snprintf cuts text that would pass the 160 bytes, for example a long process-start
        // source name.
        char figure[160];
        if (sinceStart) {
            std::snprintf(figure, sizeof figure, "launch: %.3f ms from main(), %.3f ms from process start (%s)", elapsed.count(),
                sinceStart->milliseconds, sinceStart->source.c_str());
        } else {
            std::snprintf(figure, sizeof figure, "launch: %.3f ms from main()", elapsed.count());
        }
        m_err << figure << (firstScreenShown() ? "" : " (nothing on screen)") << std::endl;
    }

    const auto execute = [](const Command& command) {
        // Timers and posted work that became due since the previous command take effect before
        // this command runs.
        foundation::RunLoop::main().runPending();
        return Shell::execute(command);
    };
    if (m_options.script) {
        const auto nextLine = [&]() -> std::optional<std::string> {
            std::string line;
            // End of file or a read error gives nullopt.
            if (!std::getline(file, line))
                return std::nullopt;
            return line;
        };
        return ScriptRunner::run(nextLine, execute, m_out, m_err, ScriptSource::File);
    }
    InputLines input(m_options.clock, std::cin);
    return ScriptRunner::run([&] { return input.next(); }, execute, m_out, m_err, ScriptSource::Interactive);
}

}
