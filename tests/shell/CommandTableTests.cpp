#include "PortalProcess.h"
#include "platform/foundation/Sandbox.h"
#include "shell/CommandParser.h"
#include "shell/CommandTable.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <set>

using shell::CommandTable;
using shell::ParameterKind;
using testing_shell::sourceDirectory;

// What a new entry could get wrong: a name taken twice, a value that can never be given after an optional one,
// a command without its description or its action.
TEST(CommandTableTests, EveryEntryIsReachableAndDescribed)
{
    std::set<std::string> names;
    for (const auto& command : CommandTable::commands()) {
        SCOPED_TRACE(command.name);
        EXPECT_TRUE(names.insert(command.name).second) << "name given twice";
        EXPECT_EQ(command.name.find_first_of(" \t\"'#"), std::string::npos);
        EXPECT_FALSE(command.help.empty());
        EXPECT_NE(command.run, nullptr);
        EXPECT_EQ(CommandTable::find(command.name), &command);
        bool optionalSeen = false;
        for (const auto& parameter : command.parameters) {
            if (parameter.kind == ParameterKind::Flag)
                continue;
            EXPECT_FALSE(optionalSeen && !parameter.optional) << parameter.name << " follows an optional value";
            optionalSeen = optionalSeen || parameter.optional;
        }
        // The usage line itself, with a sample word for each value, is a line the parser takes.
        std::string line = command.name;
        for (const auto& parameter : command.parameters)
            line += " " + (parameter.kind == ParameterKind::Flag ? parameter.name : std::string("1"));
        const auto parsed = shell::CommandParser::parse(line);
        EXPECT_TRUE(parsed.command) << line << ": " << parsed.error.value_or("");
    }
    EXPECT_EQ(CommandTable::find("Tap"), nullptr);
}

// The README's list is the table's: an entry added without it (or a list edited by hand) fails here, and
// PORTAL_REWRITE_GOLDEN=1 writes the list from the table.
TEST(CommandTableTests, TheReadmeListsEveryCommand)
{
    const auto readme = sourceDirectory() / "README.md";
    const auto text = foundation::Sandbox::readTextFile(readme);
    ASSERT_TRUE(text) << readme;
    const std::string open = "<!-- generated from src/shell/CommandTable.cpp";
    const std::string close = "<!-- end of the generated list -->";
    const auto start = text->find('\n', text->find(open));
    const auto end = text->find(close);
    ASSERT_NE(text->find(open), std::string::npos) << "README has no generated command list";
    ASSERT_TRUE(start != std::string::npos && end != std::string::npos && start < end);
    const std::string listed = text->substr(start + 1, end - start - 1);
    const std::string wanted = CommandTable::markdown();
    if (support::Golden::modeFromEnvironment() == support::Golden::Mode::Rewrite) {
        const std::string rewritten = text->substr(0, start + 1) + wanted + text->substr(end);
        ASSERT_TRUE(foundation::Sandbox::writeFileAtomically(readme, rewritten));
        return;
    }
    EXPECT_EQ(listed, wanted) << "PORTAL_REWRITE_GOLDEN=1 rewrites the README's list";
}

TEST(CommandTableTests, PortalHelpListsEveryCommandWithItsUsage)
{
    testing_shell::TemporaryFolder folder("help");
    const auto run = testing_shell::runPortal(folder, "help");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.starts_with("usage: portal run")) << run.out;
    for (const auto& command : CommandTable::commands())
        EXPECT_NE(run.out.find("\n  " + command.usage() + "  "), std::string::npos) << command.usage() << "\n" << run.out;
}
