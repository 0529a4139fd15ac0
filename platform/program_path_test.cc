/*
 * Checks how the program directory is chosen and how file paths in it are formed. The environment,
 * the executable's path and the current directory are passed in as plain values, so the results
 * don't depend on the machine that runs the tests. The first test walks a table of ways to start a
 * program, the second varies only the home directory, and the last takes SiblingPath alone. The
 * table test also uses SiblingPath to cut the directory out of an expected path, so a change there
 * can fail both.
 */
#include "platform/program_path.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

constexpr char kInstall[] = "/usr/local/bin";  // the build's install directory
constexpr char kData[] = "/home/ana/.local/share/snapmsg";

TEST(ProgramPathTest, ChoosesOverrideThenStartingDirectoryThenDataDirectory) {
  const struct {
    const char* name;
    const char* argv0;
    // Null stands for an unset variable and "" for one set to nothing; both must lead on to the
    // starting directory.
    const char* snapmsgDir;
    const char* path;
    // Decides only for a bare argv0; "" means the executable's path is unknown, and a bare name
    // then counts as installed.
    const char* executable;
    const char* xdgDataHome;
    const char* expected;  // the program path
    bool inDataDirectory;
  } cases[] = {
      {"override", "/usr/local/bin/snapmsg", "/data", "/usr/bin", "/usr/local/bin/snapmsg", nullptr, "/data/snapmsg",
       false},
      {"override with a slash", "loadmsg", "/data/", "/usr/bin", "/usr/bin/loadmsg", nullptr, "/data/loadmsg", false},
      {"empty override is unset", "/opt/mail/loadmsg", "", "/usr/bin", "", nullptr, "/opt/mail/loadmsg", false},
      {"full path outside PATH", "/opt/mail/loadmsg", nullptr, "/usr/bin:/bin", "/opt/mail/loadmsg", nullptr,
       "/opt/mail/loadmsg", false},
      {"link in a data directory", "/home/ana/mail/snapmsg", nullptr, "/usr/bin", "/usr/local/bin/snapmsg", nullptr,
       "/home/ana/mail/snapmsg", false},
      {"relative path outside PATH", "./loadmsg", nullptr, "/usr/bin", "/src/build/import/loadmsg", nullptr,
       "./loadmsg", false},
      {"full path inside PATH", "/usr/bin/snapmsg", nullptr, "/usr/local/bin:/usr/bin/", "/usr/bin/snapmsg", nullptr,
       "/home/ana/.local/share/snapmsg/snapmsg", true},
      {"the install directory outside PATH", "/usr/local/bin/snapmsg", nullptr, "/usr/bin", "/usr/local/bin/snapmsg",
       nullptr, "/home/ana/.local/share/snapmsg/snapmsg", true},
      {"untidy install directory", "/usr//local/./bin/snapmsg", nullptr, "", "/usr/local/bin/snapmsg", nullptr,
       "/home/ana/.local/share/snapmsg/snapmsg", true},
      {"relative path into PATH", "./snapmsg", nullptr, "/usr/bin:/work/", "/work/snapmsg", nullptr,
       "/home/ana/.local/share/snapmsg/snapmsg", true},
      {"bare name found on PATH", "loadmsg", nullptr, "/usr/bin", "/usr/bin/loadmsg", nullptr,
       "/home/ana/.local/share/snapmsg/loadmsg", true},
      {"bare name, executable outside PATH", "loadmsg", nullptr, "/usr/bin", "/opt/mail/loadmsg", nullptr,
       "/opt/mail/loadmsg", false},
      {"bare name, executable unknown", "loadmsg", nullptr, "/usr/bin", "", nullptr,
       "/home/ana/.local/share/snapmsg/loadmsg", true},
      {"relative PATH entries name no directory", "./loadmsg", nullptr, ".::bin", "/work/loadmsg", nullptr, "./loadmsg",
       false},
      {"XDG_DATA_HOME", "loadmsg", nullptr, "/usr/bin", "/usr/bin/loadmsg", "/var/ana/data/",
       "/var/ana/data/snapmsg/loadmsg", true},
      {"relative XDG_DATA_HOME is ignored", "loadmsg", nullptr, "/usr/bin", "/usr/bin/loadmsg", "data",
       "/home/ana/.local/share/snapmsg/loadmsg", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramEnvironment environment;
    environment.snapmsgDir = c.snapmsgDir;
    environment.path = c.path;
    environment.xdgDataHome = c.xdgDataHome;
    environment.home = "/home/ana";
    // The current directory /work gives relative starts their meaning: "./snapmsg" stands in
    // /work, which the PATH entry "/work/" names once its slash is tidied away, so that row
    // expects the data directory.
    const ProgramLocation location = ChooseProgramLocation(c.argv0, environment, kInstall, c.executable, "/work");
    EXPECT_EQ(c.expected, location.programPath);
    EXPECT_EQ(c.inDataDirectory, location.inDataDirectory);
    if (c.inDataDirectory) {
      // An empty name leaves just the directory with its final '/', so dataDirectory itself must
      // come without one: "/home/ana/.local/share/snapmsg/" against
      // "/home/ana/.local/share/snapmsg" plus "/".
      EXPECT_EQ(SiblingPath(c.expected, ""), location.dataDirectory + "/");
    }
  }
}

TEST(ProgramPathTest, DataDirectoryNeedsAHome) {
  ProgramEnvironment environment;
  // The trailing slash must not show up doubled in the result, which is compared as exact text.
  environment.home = "/home/ana/";
  EXPECT_EQ(kData,
            ChooseProgramLocation("loadmsg", environment, kInstall, "/usr/local/bin/loadmsg", "/").dataDirectory);
  // With XDG_DATA_HOME unset as well, nothing is left to build a data directory from; the program
  // still counts as installed.
  environment.home = nullptr;
  const ProgramLocation homeless =
      ChooseProgramLocation("loadmsg", environment, kInstall, "/usr/local/bin/loadmsg", "/");
  EXPECT_TRUE(homeless.inDataDirectory);
  EXPECT_EQ("", homeless.dataDirectory);  // which cannot be made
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
