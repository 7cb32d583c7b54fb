#include "shell/CommandParser.h"

#include <charconv>
#include <cmath>
#include <map>

namespace shell {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::optional<double> number(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || rest != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> integer(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || rest != end)
        return std::nullopt;
    return value;
}

struct Syntax {
    CommandKind kind;
    const char* usage;
};

const std::map<std::string, Syntax, std::less<>>& syntaxes()
{
    static const std::map<std::string, Syntax, std::less<>> table = {
        { "tree", { CommandKind::Tree, "tree [--all]" } },
        { "screen", { CommandKind::Screen, "screen" } },
        { "tap", { CommandKind::Tap, "tap X Y" } },
        { "tap-text", { CommandKind::TapText, "tap-text TEXT" } },
        { "tap-tag", { CommandKind::TapTag, "tap-tag TAG" } },
        { "type", { CommandKind::Type, "type TEXT" } },
        { "drag", { CommandKind::Drag, "drag X1 Y1 X2 Y2 [SECONDS]" } },
        { "long-press", { CommandKind::LongPress, "long-press X Y SECONDS" } },
        { "wait", { CommandKind::Wait, "wait SECONDS" } },
        { "settle", { CommandKind::Settle, "settle" } },
        { "wait-for", { CommandKind::WaitFor, "wait-for TEXT [SECONDS]" } },
        { "alerts", { CommandKind::Alerts, "alerts" } },
        { "alert-tap", { CommandKind::AlertTap, "alert-tap TEXT" } },
        { "opened", { CommandKind::Opened, "opened" } },
        { "defaults", { CommandKind::Defaults, "defaults" } },
        { "pull-down", { CommandKind::PullDown, "pull-down" } },
        { "pull-up", { CommandKind::PullUp, "pull-up" } },
        { "scroll-to", { CommandKind::ScrollTo, "scroll-to ROW" } },
        { "pick-image", { CommandKind::PickImage, "pick-image FILE" } },
        { "pick-cancel", { CommandKind::PickCancel, "pick-cancel" } },
        { "quit", { CommandKind::Quit, "quit" } },
    };
    return table;
}

// Reads the arguments of one command into `command`; an error text when they do not fit.
class ArgumentReader {
public:
    ArgumentReader(const std::vector<std::string>& arguments, const Syntax& syntax)
        : m_arguments(arguments)
        , m_syntax(syntax)
    {
    }

    bool countIn(std::size_t least, std::size_t most)
    {
        if (m_arguments.size() >= least && m_arguments.size() <= most)
            return true;
        fail(std::string("usage: ") + m_syntax.usage);
        return false;
    }

    bool coordinate(std::size_t index, double& out)
    {
        const auto value = number(m_arguments[index]);
        if (!value)
            return fail("not a number: " + m_arguments[index]);
        out = *value;
        return true;
    }

    bool seconds(std::size_t index, std::optional<double>& out)
    {
        const auto value = number(m_arguments[index]);
        if (!value || *value < 0)
            return fail("not a number of seconds: " + m_arguments[index]);
        out = value;
        return true;
    }

    bool tag(std::size_t index, int& out)
    {
        const auto value = integer(m_arguments[index]);
        if (!value)
            return fail("not a tag: " + m_arguments[index]);
        out = *value;
        return true;
    }

    bool row(std::size_t index, int& out)
    {
        const auto value = integer(m_arguments[index]);
        if (!value || *value < 0)
            return fail("not a row: " + m_arguments[index]);
        out = *value;
        return true;
    }

    bool fail(std::string message)
    {
        if (!m_error)
            m_error = std::move(message);
        return false;
    }

    const std::optional<std::string>& error() const { return m_error; }

private:
    const std::vector<std::string>& m_arguments;
    const Syntax& m_syntax;
    std::optional<std::string> m_error;
};

}

std::optional<std::vector<std::string>> CommandParser::split(std::string_view line, std::string& error)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        if (i == line.size())
            return words;
        std::string word;
        while (i < line.size() && !isSpace(line[i])) {
            const char c = line[i++];
            if (c != '"' && c != '\'') {
                word += c;
                continue;
            }
            const char quote = c;
            bool closed = false;
            while (i < line.size()) {
                const char inner = line[i++];
                if (inner == quote) {
                    closed = true;
                    break;
                }
                if (quote == '"' && inner == '\\' && i < line.size())
                    word += line[i++];
                else
                    word += inner;
            }
            if (!closed) {
                error = std::string("unclosed quote ") + quote;
                return std::nullopt;
            }
        }
        words.push_back(std::move(word));
    }
}

CommandParser::Result CommandParser::parse(std::string_view line)
{
    std::size_t start = 0;
    while (start < line.size() && isSpace(line[start]))
        ++start;
    if (start == line.size() || line[start] == '#')
        return {};

    std::string splitError;
    auto words = split(line, splitError);
    if (!words)
        return { std::nullopt, splitError };
    const std::string name = words->front();
    const auto found = syntaxes().find(name);
    if (found == syntaxes().end())
        return { std::nullopt, "unknown command: " + name };
    const Syntax& syntax = found->second;
    const std::vector<std::string> arguments(words->begin() + 1, words->end());

    Command command;
    command.kind = syntax.kind;
    ArgumentReader read(arguments, syntax);
    switch (syntax.kind) {
    case CommandKind::Tree:
        if (read.countIn(0, 1) && arguments.size() == 1) {
            if (arguments[0] == "--all")
                command.includeHidden = true;
            else
                read.fail(std::string("usage: ") + syntax.usage);
        }
        break;
    case CommandKind::Screen:
    case CommandKind::Settle:
    case CommandKind::Alerts:
    case CommandKind::Opened:
    case CommandKind::Defaults:
    case CommandKind::PullDown:
    case CommandKind::PullUp:
    case CommandKind::PickCancel:
    case CommandKind::Quit:
        read.countIn(0, 0);
        break;
    case CommandKind::Tap:
        read.countIn(2, 2) && read.coordinate(0, command.point.x) && read.coordinate(1, command.point.y);
        break;
    case CommandKind::TapText:
    case CommandKind::Type:
    case CommandKind::AlertTap:
    case CommandKind::PickImage:
        if (read.countIn(1, 1))
            command.text = arguments[0];
        break;
    case CommandKind::TapTag:
        read.countIn(1, 1) && read.tag(0, command.tag);
        break;
    case CommandKind::Drag:
        read.countIn(4, 5) && read.coordinate(0, command.point.x) && read.coordinate(1, command.point.y)
            && read.coordinate(2, command.endPoint.x) && read.coordinate(3, command.endPoint.y)
            && (arguments.size() == 4 || read.seconds(4, command.seconds));
        break;
    case CommandKind::LongPress:
        read.countIn(3, 3) && read.coordinate(0, command.point.x) && read.coordinate(1, command.point.y)
            && read.seconds(2, command.seconds);
        break;
    case CommandKind::ScrollTo:
        read.countIn(1, 1) && read.row(0, command.row);
        break;
    case CommandKind::Wait:
        read.countIn(1, 1) && read.seconds(0, command.seconds);
        break;
    case CommandKind::WaitFor:
        if (read.countIn(1, 2)) {
            command.text = arguments[0];
            if (arguments.size() == 2)
                read.seconds(1, command.seconds);
        }
        break;
    }
    if (read.error())
        return { std::nullopt, read.error() };
    return { command, std::nullopt };
}

}
