/*
 * Turns one script line into a Command. parse skips blank and comment lines and splits the rest
 * into words with split. It looks the first word up in CommandTable and lets that command's
 * definition read the remaining words into its arguments. Every failure comes back as error text
 * instead of a command.
 */
#include "shell/CommandParser.h"

#include "shell/CommandTable.h"

namespace shell {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}

std::optional<std::vector<std::string>> CommandParser::split(std::string_view line, std::string& error)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        // Trailing white space ends the loop here, so "a b " yields two words and no empty third
        // one.
        if (i == line.size())
            return words;
        std::string word;
        while (i < line.size() && !isSpace(line[i])) {
            const char c = line[i++];
            // Quotes can join text in the middle of a word: ab"c d"e gives the single word "abc
            // de".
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
    // Text that is not white space was found at `start`, so split returned at least one word and
    // front() is valid.
    const std::string& name = words->front();
    const ShellCommand* definition = CommandTable::find(name);
    if (!definition)
        return { std::nullopt, "unknown command: " + name };
    Command command { definition, {} };
    if (auto error = definition->read(std::span(*words).subspan(1), command.arguments))
        return { std::nullopt, std::move(error) };
    return { std::move(command), std::nullopt };
}

}
