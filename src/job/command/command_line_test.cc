#include "job/command/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace tagsmith {
namespace {

CommandLine read(std::vector<const char*> arguments) {
  return readCommandLine(arguments);
}

TEST(CommandLineTest, ExactNamesOnlyTakenFromLeftToRight) {
  using Action = CommandLine::Action;
  const struct {
    std::vector<const char*> arguments;
    Action action;
    bool batch;
    bool dryRun;
    const char* refused;
  } cases[] = {
      {{}, Action::run, false, false, ""},
      {{"--batch"}, Action::run, true, false, ""},
      {{"--dry-run", "--batch"}, Action::run, true, true, ""},
      {{"--batch", "--batch"}, Action::run, true, false, ""},
      {{"--help"}, Action::help, false, false, ""},
      {{"-h"}, Action::help, false, false, ""},
      {{"--version"}, Action::version, false, false, ""},
      {{"-V"}, Action::version, false, false, ""},
      {{"--batch", "--help", "--bogus"}, Action::help, true, false, ""},
      {{"--bogus", "--help"}, Action::refuse, false, false, "--bogus"},
      {{"--bat"}, Action::refuse, false, false, "--bat"},
      {{"--dry"}, Action::refuse, false, false, "--dry"},
      {{"-hV"}, Action::refuse, false, false, "-hV"},
      {{"--help=yes"}, Action::refuse, false, false, "--help=yes"},
      {{"-v"}, Action::refuse, false, false, "-v"},
      {{"--"}, Action::refuse, false, false, "--"},
      {{""}, Action::refuse, false, false, ""},
      {{"ul.log"}, Action::refuse, false, false, "ul.log"},
  };
  for (const auto& c : cases) {
    const CommandLine line = read(c.arguments);
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.batch, c.batch) << shown;
    EXPECT_EQ(line.dryRun, c.dryRun) << shown;
    EXPECT_EQ(line.refused, c.refused) << shown;
  }
}

TEST(CommandLineTest, ARefusedArgumentIsShownSafely) {
  EXPECT_EQ(refusalText("--bogus"),
            "tagsmith: unknown argument '--bogus'\nTry 'tagsmith --help'.\n");
  EXPECT_EQ(refusalText("\x1b[2J"),
            "tagsmith: unknown argument '\\x1b[2J'\nTry 'tagsmith --help'.\n");
}

}  // namespace
}  // namespace tagsmith
