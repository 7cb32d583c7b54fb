/*
 * Holds the shell's command list. makeCommands builds each entry from a name, its parameters, a
 * help line and a lambda. The lambda reads the parsed arguments, calls DeviceDriver and turns the
 * driver's result into a CommandOutcome. commands() builds the list once on first use and returns
 * the same vector after that, so the pointers find returns stay valid for the program's life. help
 * and markdown render the same entries in table order, one for the terminal and one as a Markdown
 * table.
 */
#include "shell/CommandTable.h"

#include "platform/driver/DeviceDriver.h"
#include "platform/ui/Device.h"

#include <algorithm>

namespace shell {

namespace {

using namespace parameter;
using driver::DeviceDriver;
using Arguments = CommandArguments;

// To add a command, add one entry here, beside its kin: name, parameters, a one-line description, and what it
// does (usually one call of driver::DeviceDriver, so that tests drive the device with the same verb). Then
// `PORTAL_REWRITE_GOLDEN=1 ctest --preset default -R CommandTable` writes the new list into the README.
std::vector<ShellCommand> makeCommands()
{
    // The entries are grouped by kind (inspection, input, waiting, pickers and alerts, device
    // events, state dumps), and their order here is the order that help and markdown print.
    return {
        { "tree", { flag("--all") }, "one line of JSON: the key window's view tree, the alerts and action sheets on screen as its last nodes; --all keeps hidden views",
            [](const Arguments& a) {
                // Without --all, flag() returns false and hidden views are omitted.
                return CommandOutcome::answer(DeviceDriver::tree(a.flag("--all") ? ui::HiddenViews::Include : ui::HiddenViews::Omit));
            } },
        { "screen", {}, "what the screen shows of the same tree, as an indented outline for people: views outside the window or under an opaque view or picture are left out",
            [](const Arguments&) { return CommandOutcome::answer(DeviceDriver::screen()); } },

        { "tap", { number("X"), number("Y") }, "a touch down and up at a window point",
            [](const Arguments& a) { return CommandOutcome::of(DeviceDriver::tap(a.point("X", "Y"))); } },
        { "tap-text", { text("TEXT") }, "a tap at the centre of the front-most visible view showing TEXT that a finger there would reach",
            [](const Arguments& a) { return CommandOutcome::of(DeviceDriver::tapText(a.text("TEXT"))); } },
        { "tap-tag", { integer("TAG") }, "a tap at the centre of the front-most visible view having TAG that a finger there would reach",
            [](const Arguments& a) { return CommandOutcome::of(DeviceDriver::tapTag(a.integer("TAG"))); } },
        { "type", { text("TEXT") }, "types into the first responder",
            [](const Arguments& a) { return CommandOutcome::of(DeviceDriver::type(a.text("TEXT"))); } },
        { "drag", { number("X1"), number("Y1"), number("X2"), number("Y2"), optional(seconds("SECONDS")) },
            "a touch moved from one window point to another (default 0.3 s)",
            [](const Arguments& a) {
                // SECONDS is optional, so numberOr supplies 0.3 when the line ends after Y2. For
                // example, `drag 10 20 30 40` moves from (10,20) to (30,40) over 0.3 s.
                return CommandOutcome::of(DeviceDriver::drag(a.point("X1", "Y1"), a.point("X2", "Y2"), a.numberOr("SECONDS", 0.3)));
            } },
        { "long-press", { number("X"), number("Y"), seconds("SECONDS") }, "a touch held at a window point",
            [](const Arguments& a) { return CommandOutcome::of(DeviceDriver::longPress(a.point("X", "Y"), a.number("SECONDS"))); } },
        { "pull-down", {}, "pulls the rows of the front-most pull-to-refresh table (or scroll view with a refresh header, such as a web view's) down: a refresh",
            [](const Arguments&) { return CommandOutcome::of(DeviceDriver::pullDown()); } },
        { "pull-up", {}, "pulls the rows of the front-most pull-to-refresh table up: the next page",
            [](const Arguments&) { return CommandOutcome::of(DeviceDriver::pullUp()); } },
        { "web-eval", { text("JS") }, "prints the value of the script JS in the front-most visible web view",
            [](const Arguments& a) {
                // webEval reports success in its result and hands the script's value back through
                // `value`. The value is printed only on success; otherwise the failure reason is
                // passed on.
                std::string value;
                auto result = DeviceDriver::webEval(a.text("JS"), value);
                return result ? CommandOutcome::answer(value) : CommandOutcome::of(result);
            } },
        { "web-wait-load", { optional(seconds("SECONDS")) },
            "runs the main run loop until the front-most visible web view has no load under way (default 10 s)",
            [](const Arguments& a) { return CommandOutcome::of(DeviceDriver::webWaitLoad(a.numberOr("SECONDS", 10))); } },
        { "scroll-to", { index("ROW") }, "scrolls the front-most table until row ROW shows whole",
            [](const Arguments& a) { return CommandOutcome::of(DeviceDriver::scrollTo(a.integer("ROW"))); } },

        { "wait", { seconds("SECONDS") }, "runs the main run loop that long (virtual clock: at once)",
            [](const Arguments& a) {
                // wait returns nothing to check, so this command succeeds with nothing to print.
                DeviceDriver::wait(a.number("SECONDS"));
                return CommandOutcome {};
            } },
        { "settle", {}, "waits for background work, the main queue and running view animations (a screen sliding in or away), at most 10 s",
            [](const Arguments&) {
                // settle gives only a truth value, so the failure text is written here and not
                // taken from the driver.
                return DeviceDriver::settle() ? CommandOutcome {} : CommandOutcome::failure("background work or animations did not finish within 10 s");
            } },
        { "wait-for", { text("TEXT"), optional(seconds("SECONDS")) },
            "runs the main run loop until a view showing TEXT is one a finger could reach, as tap-text chooses, or an alert shows it (default 7 s); fails when it never does",
            [](const Arguments& a) { return CommandOutcome::of(DeviceDriver::waitFor(a.text("TEXT"), a.numberOr("SECONDS", 7))); } },

        { "alerts", {}, "JSON array of the alerts and action sheets on screen: title, message, buttons, tag",
            [](const Arguments&) { return CommandOutcome::answer(DeviceDriver::alertsJson()); } },
        { "alert-tap", { text("TEXT") }, "taps that button of the front-most alert or sheet, once no screen slides in or away",
            [](const Arguments& a) { return CommandOutcome::of(DeviceDriver::alertTap(a.text("TEXT"))); } },
        { "pick-image", { text("FILE") }, "answers the image picker on screen with a PNG or JPEG file, once it has slid in",
            [](const Arguments& a) { return CommandOutcome::of(DeviceDriver::pickImage(a.text("FILE"))); } },
        { "pick-cancel", {}, "cancels the image picker on screen",
            [](const Arguments&) { return CommandOutcome::of(DeviceDriver::pickCancel()); } },
        { "scan-image", { text("FILE") }, "shows a PNG or JPEG file to the code reader on screen, once it has slid in; a code in it is read",
            [](const Arguments& a) { return CommandOutcome::of(DeviceDriver::scanImage(a.text("FILE"))); } },
        { "scan-cancel", {}, "cancels the code reader on screen",
            [](const Arguments&) { return CommandOutcome::of(DeviceDriver::scanCancel()); } },

        { "rotate", { text("DIRECTION") },
            "turns the phone on its left or right side, or back upright (left, right or portrait)",
            [](const Arguments& a) {
                // The parameter is plain text, so the three words are checked by hand. For
                // example, `rotate up` fails with "rotate takes left, right or portrait, not up"
                // before the driver is called.
                const std::string& direction = a.text("DIRECTION");
                if (direction != "left" && direction != "right" && direction != "portrait")
                    return CommandOutcome::failure("rotate takes left, right or portrait, not " + direction);
                // Only the three accepted words get past the check, so anything that is not left
                // or right means portrait.
                DeviceDriver::rotate(direction == "left" ? ui::DeviceOrientation::LandscapeLeft
                        : direction == "right"          ? ui::DeviceOrientation::LandscapeRight
                                                        : ui::DeviceOrientation::Portrait);
                return CommandOutcome {};
            } },
        { "location", { number("LAT"), number("LON") }, "where the location service finds the phone from now on",
            [](const Arguments& a) {
                // LAT and LON fill the fix in that order. location-off clears the fix by passing
                // nullopt to the same setter.
                DeviceDriver::setLocation(ui::LocationFix { a.number("LAT"), a.number("LON") });
                return CommandOutcome {};
            } },
        { "location-off", {}, "the location service finds the phone no more",
            [](const Arguments&) {
                DeviceDriver::setLocation(std::nullopt);
                return CommandOutcome {};
            } },
        { "memory-warning", {}, "the system's low-memory warning to the application and its screens",
            [](const Arguments&) {
                DeviceDriver::memoryWarning();
                return CommandOutcome {};
            } },
        { "background", {}, "the application leaves for the background (the home button)",
            [](const Arguments&) {
                // background, foreground and the other event commands here only trigger the event,
                // so they succeed with empty output.
                DeviceDriver::background();
                return CommandOutcome {};
            } },
        { "foreground", {}, "the application comes back to the front",
            [](const Arguments&) {
                DeviceDriver::foreground();
                return CommandOutcome {};
            } },
        { "apns-token", { text("HEX") }, "the push registration answers with a device token in hexadecimal digits",
            [](const Arguments& a) { return CommandOutcome::of(DeviceDriver::apnsToken(a.text("HEX"))); } },
        { "apns-fail", {}, "the push registration fails",
            [](const Arguments&) {
                DeviceDriver::apnsFail();
                return CommandOutcome {};
            } },
        { "remote-notification", { text("JSON") }, "a remote notification (a JSON object) reaches the running application",
            [](const Arguments& a) { return CommandOutcome::of(DeviceDriver::remoteNotification(a.text("JSON"))); } },
        { "push-register", { text("CLIENTID") }, "the push service registers the running push client under CLIENTID",
            [](const Arguments& a) { return CommandOutcome::of(DeviceDriver::pushRegister(a.text("CLIENTID"))); } },
        { "push-message", { text("ID"), text("PAYLOAD-JSON") },
            "the push service delivers a message to the running push client (quote the payload)",
            [](const Arguments& a) { return CommandOutcome::of(DeviceDriver::pushMessage(a.text("ID"), a.text("PAYLOAD-JSON"))); } },

        { "opened", {}, "JSON array of every address the application asked the system to open",
            [](const Arguments&) { return CommandOutcome::answer(DeviceDriver::openedJson()); } },
        { "contacts", {}, "JSON array of the address book's contacts: names, phones and e-mails with their labels",
            [](const Arguments&) { return CommandOutcome::answer(DeviceDriver::contactsJson()); } },
        { "defaults", {}, "the user defaults as JSON",
            [](const Arguments&) { return CommandOutcome::answer(DeviceDriver::defaultsJson()); } },
        { "pasteboard", {}, "the pasteboard as JSON: its text and the address copied beside it",
            [](const Arguments&) { return CommandOutcome::answer(DeviceDriver::pasteboardJson()); } },
        { "quit", {}, "ends the run", [](const Arguments&) { return CommandOutcome::ending(); } },
    };
}

}

const std::vector<ShellCommand>& CommandTable::commands()
{
    // C++ guarantees that a function-local static is initialised exactly once, even when the first
    // calls are concurrent. The vector is const afterwards, so pointers into it stay valid.
    static const std::vector<ShellCommand> table = makeCommands();
    return table;
}

const ShellCommand* CommandTable::find(std::string_view name)
{
    const auto& table = commands();
    // A linear scan in table order; if two entries shared a name, the earlier one would be
    // returned.
    const auto found = std::find_if(table.begin(), table.end(), [&](const ShellCommand& command) { return command.name == name; });
    // &*found turns the iterator into a pointer into the static table.
    return found == table.end() ? nullptr : &*found;
}

std::string CommandTable::help()
{
    // The first pass finds the longest usage so that the second can pad each usage to that width
    // plus two spaces, which lines the help texts up in one column.
    std::size_t width = 0;
    for (const auto& command : commands())
        width = std::max(width, command.usage().size());
    std::string text;
    for (const auto& command : commands()) {
        const std::string usage = command.usage();
        // width is the largest usage length, so width + 2 - usage.size() is at least 2 and cannot
        // wrap. For example, with width 20 a 12-character usage gets 10 spaces and the longest
        // usage gets exactly 2.
        text += "  " + usage + std::string(width + 2 - usage.size(), ' ') + command.help + "\n";
    }
    return text;
}

std::string CommandTable::markdown()
{
    std::string text = "| command | effect |\n|---|---|\n";
    for (const auto& command : commands()) {
        std::string help;
        // A bare '|' in a help text would split the Markdown cell, so each one becomes \|. The
        // usage sits in a code span and is written unchanged.
        for (const char c : command.help)
            help += c == '|' ? std::string("\\|") : std::string(1, c);
        text += "| `" + command.usage() + "` | " + help + " |\n";
    }
    return text;
}

}
