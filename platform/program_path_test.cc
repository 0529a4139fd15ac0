#include "platform/program_path.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ProgramPathTest, ChoosesOverrideThenArgumentThenExecutable) {
  const struct {
    const char* argv0;
    const char* override;
    const char* expected;
  } cases[] = {
      {"/opt/mail/loadmsg", nullptr, "/opt/mail/loadmsg"},
      {"./loadmsg", nullptr, "./loadmsg"},       // a link in a data directory stays that directory
      {"loadmsg", nullptr, "/usr/bin/loadmsg"},  // found on PATH: the executable itself
      {"loadmsg", "", "/usr/bin/loadmsg"},       // an empty override counts as unset
      {"/opt/mail/loadmsg", "/data", "/data/loadmsg"},
      {"loadmsg", "/data/", "/data/loadmsg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.argv0) + " / " + (c.override ? c.override : "unset"));
    const std::string path = ChooseProgramPath(c.argv0, c.override, "/usr/bin/loadmsg");
    EXPECT_EQ(c.expected, path);
  }
}

TEST(ProgramPathTest, SiblingKeepsTheWholeDirectory) {
  EXPECT_EQ("/a/b/MSG.DBF", SiblingPath("/a/b/loadmsg", "MSG.DBF"));
  EXPECT_EQ("MSG.DBF", SiblingPath("loadmsg", "MSG.DBF"));
  EXPECT_EQ("/MSG.DBF", SiblingPath("/loadmsg", "MSG.DBF"));
  const std::string deep = "/" + std::string(300, 'd') + "/loadmsg";  // never cut short
  EXPECT_EQ("/" + std::string(300, 'd') + "/SNAPMSG.INI", SiblingPath(deep, "SNAPMSG.INI"));
}

}  // namespace
}  // namespace platform
