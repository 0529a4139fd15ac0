/*
 * Runs the profile writer against prepared files and compares the resulting contents byte for
 * byte. Most tests use an in-memory file system on which a chosen step can be made to fail for a
 * chosen path; they then check where the old contents are and that no copy remains. A randomised
 * test feeds the writer's output to ProfileGetString, so that both sides must agree on what a
 * section and a key line are. The last fixture repeats the swap, and the case of an unreadable
 * file, in a real directory.
 */
#include "settings/profile_writer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/posix_file_system.h"
#include "settings/profile_reader.h"
#include "testing/memory_file_system.h"

namespace settings {
namespace {

using namespace std::string_literals;

constexpr const char* kPath = "SNAPMSG.INI";
// Written out by hand, not computed: if the naming rule changes, the failures set on these names
// miss their target and updates succeed where kNotRewritten is expected.
constexpr const char* kTemporaryPath = "SNAPMSG.IN$";
constexpr const char* kBackupPath = "SNAPMSG.I$$";

// gtest builds a new fixture object per test, so files and injected failures do not carry over
// from one test to the next.
class ProfileWriterTest : public ::testing::Test {
 protected:
  ProfileWriteResult SetMarco(const std::string& path = kPath) {
    return ProfileWriteString(files, "snapmsg", "Marco", "31", path);
  }
  // Neither the copy nor the backup is left, and no file is open.
  void ExpectNoLeftovers(const std::string& path = kPath) {
    EXPECT_FALSE(files.Exists(ProfileTemporaryPath(path))) << "copy left behind";
    EXPECT_FALSE(files.Exists(ProfileBackupPath(path))) << "backup left behind";
    EXPECT_EQ(0, files.OpenCount(path));
  }

  platform::MemoryFileSystem files;
};

// DerivedPath on its own, no file system needed. SNAPMSG.IN$ with its last character replaced
// would be the path again, so a '$' is appended. In d/a the last two characters include the '/',
// so the backup is made by appending "$$".
TEST(ProfilePathsTest, CopyAndBackupNamesNeverEqualThePath) {
  const struct {
    const char* path;
    const char* temporary;
    const char* backup;
  } cases[] = {
      {"SNAPMSG.INI", "SNAPMSG.IN$", "SNAPMSG.I$$"},
      {"/opt/mail/SNAPMSG.INI", "/opt/mail/SNAPMSG.IN$", "/opt/mail/SNAPMSG.I$$"},
      {"SNAPMSG.IN$", "SNAPMSG.IN$$", "SNAPMSG.I$$"},
      {"SNAPMSG.I$$", "SNAPMSG.I$$$", "SNAPMSG.I$$$$"},
      {"SNAPMSG.I$X", "SNAPMSG.I$$", "SNAPMSG.I$X$$"},  // replacing would give one name for both
      {"A", "$", "A$$"},
      {"$", "$$", "$$$"},
      {"d/a", "d/$", "d/a$$"},  // the backup stays in the directory
      {"", "$", "$$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.temporary, ProfileTemporaryPath(c.path));
    EXPECT_EQ(c.backup, ProfileBackupPath(c.path));
  }
}

// Each case expects kRewritten, even where only a section is appended: the result tells that the
// new file was swapped in, not that a key was found. An empty file counts as existing and takes
// the same route.
TEST_F(ProfileWriterTest, RewritesAddsOrAppendsTheKeyAndCopiesTheRest) {
  // x300 stands for an old value too long for one piece, which makes RewriteKeyLine join further
  // pieces before it looks for the ';'. x600 is a line that is only copied, and it must gain no
  // line end where two pieces meet.
  const std::string x600(600, 'x'), x300(300, 'x');
  // The quotes case traced: in Marco="a;b" ;c the value starts at index 6 and the first ';' is at
  // 8. The character before it is 'a', no whitespace, so the comment part is ;b" ;c and goes
  // unchanged behind Marco=31.
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"value replaced, other lines kept", "A=1\r\n[snapmsg]\r\nSombra=7\r\nMarco=79\r\nInterior=2\r\n",
       "A=1\r\n[snapmsg]\r\nSombra=7\r\nMarco=31\r\nInterior=2\r\n"},
      {"blanks and comment carried over", "[snapmsg]\r\nMarco=79   ;rojo\r\n", "[snapmsg]\r\nMarco=31   ;rojo\r\n"},
      {"tab before the comment", "[snapmsg]\r\nMarco=79\t ;x\r\nB=2\r\n", "[snapmsg]\r\nMarco=31\t ;x\r\nB=2\r\n"},
      {"comment after an empty value", "[snapmsg]\r\nMarco= ;x\r\n", "[snapmsg]\r\nMarco=31 ;x\r\n"},
      {"comment on a last line without line end", "[snapmsg]\r\nMarco=79 ;rojo", "[snapmsg]\r\nMarco=31 ;rojo\r\n"},
      {"last key line without line end gets one", "[snapmsg]\r\nMarco=79", "[snapmsg]\r\nMarco=31\r\n"},
      {"';' inside old quotes starts the comment", "[snapmsg]\r\nMarco=\"a;b\" ;c\r\n",
       "[snapmsg]\r\nMarco=31;b\" ;c\r\n"},
      {"key written as the caller spells it", "[SNAPMSG]\r\nmarco=79\r\n", "[SNAPMSG]\r\nMarco=31\r\n"},
      {"only the first key line in the first section", "[snapmsg]\r\nMarco=1\r\nMarco=2\r\n[snapmsg]\r\nMarco=3\r\n",
       "[snapmsg]\r\nMarco=31\r\nMarco=2\r\n[snapmsg]\r\nMarco=3\r\n"},
      {"key lines before and outside the section untouched", "Marco=1\r\n[Otra]\r\nMarco=2\r\n[snapmsg]\r\nMarco=3\r\n",
       "Marco=1\r\n[Otra]\r\nMarco=2\r\n[snapmsg]\r\nMarco=31\r\n"},
      {"key added before the next section, after blank and comment lines",
       "[snapmsg]\r\nSombra=7\r\n\r\n;fin\r\n[Otra]\r\nB=2\r\n",
       "[snapmsg]\r\nSombra=7\r\n\r\n;fin\r\nMarco=31\r\n[Otra]\r\nB=2\r\n"},
      {"longer key is another key", "[snapmsg]\r\nMarco10=1\r\n", "[snapmsg]\r\nMarco10=1\r\nMarco=31\r\n"},
      {"key added at the end of the last section", "[snapmsg]\r\nSombra=7\r\n",
       "[snapmsg]\r\nSombra=7\r\nMarco=31\r\n"},
      {"last line without line end is ended first", "[snapmsg]\r\nSombra=7", "[snapmsg]\r\nSombra=7\r\nMarco=31\r\n"},
      {"header alone without line end", "[snapmsg]", "[snapmsg]\r\nMarco=31\r\n"},
      {"section appended", "[Otra]\r\nA=1\r\n", "[Otra]\r\nA=1\r\n[snapmsg]\r\nMarco=31\r\n"},
      {"section appended after a line without line end", "[Otra]\r\nA=1", "[Otra]\r\nA=1\r\n[snapmsg]\r\nMarco=31\r\n"},
      {"empty file", "", "[snapmsg]\r\nMarco=31\r\n"},
      {"bare LF lines written as CR LF", "[snapmsg]\nA=1\n", "[snapmsg]\r\nA=1\r\nMarco=31\r\n"},
      {"text after 0x1A is gone", "[snapmsg]\r\nMarco=79\r\n\x1Ajunk", "[snapmsg]\r\nMarco=31\r\n"},
      {"zero bytes copied", "[snapmsg]\r\nA=\0b\r\nMarco=79\r\n"s, "[snapmsg]\r\nA=\0b\r\nMarco=31\r\n"s},
      {"long lines pass through whole", "[snapmsg]\r\n" + x600 + "\r\nMarco=79\r\n" + x600,
       "[snapmsg]\r\n" + x600 + "\r\nMarco=31\r\n" + x600},
      {"old value longer than a piece replaced whole", "[snapmsg]\r\nMarco=" + x300 + "\r\nB=2\r\n",
       "[snapmsg]\r\nMarco=31\r\nB=2\r\n"},
      {"comment beyond the first piece carried over", "[snapmsg]\r\nMarco=" + x300 + " ;c\r\nB=2\r\n",
       "[snapmsg]\r\nMarco=31 ;c\r\nB=2\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the result of the case before, so the cases can share one file system in whatever
    // order they stand.
    files.SetContents(kPath, c.before);
    EXPECT_EQ(ProfileWriteResult::kRewritten, SetMarco());
    EXPECT_EQ(c.after, files.Contents(kPath));
    // Checked in each round, because a backup left here would also stop the next case's update.
    ExpectNoLeftovers();
  }
}

// Calls ProfileCopyWithKey without the loop that ProfileWriteString runs after it, so the copy
// ends where the function stops. In the second case Sombra=7 is therefore absent. In the third the
// copy ends with [Otra]: that header had to be read to learn that the section was over, and it
// must be passed on or it would be lost.
TEST_F(ProfileWriterTest, CopyReportsWhetherTheSectionWasThere) {
  const struct {
    const char* name;
    std::string before;
    ProfileCopyResult result;
    std::string copy;  // the rest is copied by the caller
  } cases[] = {
      {"section added", "[Otra]\r\nA=1\r\n", ProfileCopyResult::kSectionAdded,
       "[Otra]\r\nA=1\r\n[snapmsg]\r\nMarco=31\r\n"},
      {"key rewritten, rest unread", "[snapmsg]\r\nMarco=79\r\nSombra=7\r\n", ProfileCopyResult::kSectionFound,
       "[snapmsg]\r\nMarco=31\r\n"},
      {"key added, next header copied", "[snapmsg]\r\n[Otra]\r\nB=2\r\n", ProfileCopyResult::kSectionFound,
       "[snapmsg]\r\nMarco=31\r\n[Otra]\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    files.SetContents("OLD", c.before);
    platform::DosTextReader oldFile(files.Open("OLD", platform::OpenMode::kRead));
    ProfileTextWriter copy(files.Open("COPY", platform::OpenMode::kCreate));
    EXPECT_EQ(c.result, ProfileCopyWithKey("snapmsg", "Marco", "31", oldFile, copy));
    // Needed besides the result above, which says nothing about failed writes.
    EXPECT_TRUE(copy.Finish());
    EXPECT_EQ(c.copy, files.Contents("COPY"));
  }
}

// Creating the file also gives kNotRewritten, so only the contents show that it worked.
TEST_F(ProfileWriterTest, MissingFileIsCreatedWithSectionAndKey) {
  EXPECT_EQ(ProfileWriteResult::kNotRewritten, SetMarco());
  EXPECT_EQ("[snapmsg]\r\nMarco=31\r\n", files.Contents(kPath));
  ExpectNoLeftovers();
}

TEST_F(ProfileWriterTest, MissingFileThatCannotBeWrittenIsNotLeftHalfMade) {
  files.FailCreate(kPath);
  EXPECT_EQ(ProfileWriteResult::kNotRewritten, SetMarco());
  EXPECT_FALSE(files.Exists(kPath));

  platform::MemoryFileSystem fullDisk;
  // The header goes out as one write of 11 bytes, [snapmsg] and CR LF, so a limit of 5 makes it
  // fail. WriteNewSection then skips the key line and CreateProfile removes the file.
  fullDisk.FailWritesAfter(kPath, 5);
  EXPECT_EQ(ProfileWriteResult::kNotRewritten, ProfileWriteString(fullDisk, "snapmsg", "Marco", "31", kPath));
  EXPECT_FALSE(fullDisk.Exists(kPath));

  platform::MemoryFileSystem failingClose;
  // Here the bytes are written and only the close fails. Finish reports that like a failed write,
  // and the file is removed as well.
  failingClose.FailClose(kPath);
  EXPECT_EQ(ProfileWriteResult::kNotRewritten, ProfileWriteString(failingClose, "snapmsg", "Marco", "31", kPath));
  EXPECT_FALSE(failingClose.Exists(kPath));
}

// The cases follow the order of steps in ProfileWriteString. A file that cannot be opened takes
// the branch for a missing one, and survives because CreateProfile opens with kCreateNew. The last
// case gets furthest: the old file already bears the backup name when the second rename fails, and
// has to be renamed back.
TEST_F(ProfileWriterTest, EveryFailingStepLeavesTheFileAsItWas) {
  const std::string before = "[Fecha]\r\nComienzo=64\r\n[snapmsg]\r\nMarco=79 ;rojo\r\nSombra=7\r\n";
  const struct {
    const char* name;
    std::function<void(platform::MemoryFileSystem&)> damage;
  } cases[] = {
      {"unreadable file", [](platform::MemoryFileSystem& f) { f.FailOpen(kPath); }},
      {"directory without write permission", [](platform::MemoryFileSystem& f) { f.FailCreate(kTemporaryPath); }},
      {"copy cannot be synced", [](platform::MemoryFileSystem& f) { f.FailSync(kTemporaryPath); }},
      {"copy cannot be closed", [](platform::MemoryFileSystem& f) { f.FailClose(kTemporaryPath); }},
      {"file cannot take the backup name", [](platform::MemoryFileSystem& f) { f.FailRename(kPath); }},
      {"copy cannot take the file's name", [](platform::MemoryFileSystem& f) { f.FailRename(kTemporaryPath); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryFileSystem damaged;
    damaged.SetContents(kPath, before);
    c.damage(damaged);
    EXPECT_EQ(ProfileWriteResult::kNotRewritten, ProfileWriteString(damaged, "snapmsg", "Marco", "31", kPath));
    EXPECT_EQ(before, damaged.Contents(kPath));
    EXPECT_FALSE(damaged.Exists(kTemporaryPath)) << "copy left behind";
    EXPECT_FALSE(damaged.Exists(kBackupPath)) << "backup left behind";
  }
}

TEST_F(ProfileWriterTest, FullDiskAtAnyByteOfTheCopyLeavesTheFileAsItWas) {
  const std::string before = "[Fecha]\r\nComienzo=64\r\n[snapmsg]\r\nMarco=79 ;rojo\r\nSombra=7\r\n";
  const long copyBytes = static_cast<long>(before.size());  // 79 becomes 31: the same length
  // The old file has 59 bytes, and the key's line takes bytes 33 to 48. Limits 0 to 32 therefore
  // stop the search for the section, 33 to 48 the write in RewriteKeyLine, and 49 to 58 the loop
  // in ProfileWriteString that copies the rest. None of these may lead to the renames.
  for (long bytes = 0; bytes < copyBytes; ++bytes) {
    SCOPED_TRACE(bytes);
    platform::MemoryFileSystem damaged;
    damaged.SetContents(kPath, before);
    damaged.FailWritesAfter(kTemporaryPath, bytes);
    EXPECT_EQ(ProfileWriteResult::kNotRewritten, ProfileWriteString(damaged, "snapmsg", "Marco", "31", kPath));
    EXPECT_EQ(before, damaged.Contents(kPath));
    EXPECT_FALSE(damaged.Exists(kTemporaryPath));
  }
  // The counter-check: with room for exactly the 59 bytes the update succeeds, so it was the limit
  // that stopped the others.
  platform::MemoryFileSystem roomy;
  roomy.SetContents(kPath, before);
  roomy.FailWritesAfter(kTemporaryPath, copyBytes);
  EXPECT_EQ(ProfileWriteResult::kRewritten, ProfileWriteString(roomy, "snapmsg", "Marco", "31", kPath));
}

// The refusal comes late, at the first rename, when the copy is already finished; that copy must
// be removed again. The second call names another section to show that the stop does not depend on
// the key.
TEST_F(ProfileWriterTest, BackupLeftByAnEarlierRunStopsEveryUpdate) {
  files.SetContents(kPath, "[snapmsg]\r\nMarco=79\r\n");
  files.SetContents(kBackupPath, "earlier");
  EXPECT_EQ(ProfileWriteResult::kNotRewritten, SetMarco());
  EXPECT_EQ(ProfileWriteResult::kNotRewritten, ProfileWriteString(files, "Fecha", "Comienzo", "10", kPath));
  EXPECT_EQ("[snapmsg]\r\nMarco=79\r\n", files.Contents(kPath));
  EXPECT_EQ("earlier", files.Contents(kBackupPath));
  EXPECT_FALSE(files.Exists(kTemporaryPath));
}

TEST_F(ProfileWriterTest, CopyLeftByAnEarlierRunIsOverwritten) {
  files.SetContents(kPath, "[snapmsg]\r\nMarco=79\r\n");
  // These 37 characters are more than the 21 bytes of the new copy. If opening with kCreate kept
  // the old contents, 16 stale bytes would follow the key line and end up in the profile.
  files.SetContents(kTemporaryPath, "earlier copy, longer than the new one");
  EXPECT_EQ(ProfileWriteResult::kRewritten, SetMarco());
  EXPECT_EQ("[snapmsg]\r\nMarco=31\r\n", files.Contents(kPath));
  ExpectNoLeftovers();
}

// The first rename, from kPath, works. The second, from the copy's name, fails, and so does the
// way back from the backup name. The old contents then exist under kBackupPath alone, which is why
// a later update must not replace a file of that name.
TEST_F(ProfileWriterTest, OldFileSurvivesUnderTheBackupNameWhenItCannotGoBack) {
  files.SetContents(kPath, "[snapmsg]\r\nMarco=79\r\n");
  files.FailRename(kTemporaryPath);
  files.FailRename(kBackupPath);
  EXPECT_EQ(ProfileWriteResult::kNotRewritten, SetMarco());
  EXPECT_EQ("[snapmsg]\r\nMarco=79\r\n", files.Contents(kBackupPath));
  EXPECT_FALSE(files.Exists(kTemporaryPath));
}

// For each of these paths at least one of the two names is made by appending. If a derived name
// equalled the path, creating the copy would wipe the old file while it is still to be read.
TEST_F(ProfileWriterTest, PathsEndingInDollarOrOfOneCharacterAreRewritten) {
  for (const char* path : {"SNAPMSG.IN$", "SNAPMSG.I$$", "A", "$", "d/a"}) {
    SCOPED_TRACE(path);
    files.SetContents(path, "[snapmsg]\r\nMarco=79\r\n");
    // The old file must not be opened for writing before the swap: a write to it would fail here.
    files.FailWritesAfter(path, 0);
    EXPECT_EQ(ProfileWriteResult::kRewritten, SetMarco(path));
    EXPECT_EQ("[snapmsg]\r\nMarco=31\r\n", files.Contents(path));
    ExpectNoLeftovers(path);
  }
}

// The first call creates the file and so reports kNotRewritten; the second rewrites it. The backup
// name of win.ini is win.i$$, and even an empty file there stops the third call, so Beep stays at
// no.
TEST_F(ProfileWriterTest, WinIniIsWrittenInTheCurrentDirectory) {
  EXPECT_EQ(ProfileWriteResult::kNotRewritten, ProfileWriteStringWinIni(files, "windows", "Beep", "yes"));
  EXPECT_EQ(ProfileWriteResult::kRewritten, ProfileWriteStringWinIni(files, "windows", "Beep", "no"));
  EXPECT_EQ("[windows]\r\nBeep=no\r\n", files.Contents("win.ini"));
  files.SetContents("win.i$$", "");
  EXPECT_EQ(ProfileWriteResult::kNotRewritten, ProfileWriteStringWinIni(files, "windows", "Beep", "yes"));
  EXPECT_EQ("[windows]\r\nBeep=no\r\n", files.Contents("win.ini"));
}

// Files put together from lines that test the matching rules, with every kind of line end. After a
// successful update the reader must find the new value, and after a failed one the file is unchanged.
TEST_F(ProfileWriterTest, ReaderFindsWhatTheWriterWroteInMixedFiles) {
  // The entries with 255 leading x's put a header or key text deep inside a long line, where code
  // that reads in pieces could mistake it for the start of a line.
  const std::vector<std::string> lines = {"[Fecha]",
                                          "[fecha] x",
                                          "[Otra]",
                                          "[Fecha ]",
                                          "Mes1=Ene",
                                          "mes1=\"a;b\"  ;c",
                                          "Mes10=Oct",
                                          "Mes1 =x",
                                          " Mes1=y",
                                          ";Mes1=z",
                                          "",
                                          std::string(300, 'x'),
                                          std::string(255, 'x') + "[Fecha]",
                                          std::string(255, 'x') + "Mes1=w",
                                          "Mes1=7;\0;"s,
                                          "\x1A",
                                          "Mes1=" + std::string(280, 'v') + ";c"};
  // The empty end joins a line to the one after it, which yields lines the list does not hold,
  // such as [Fecha]Mes1=Ene.
  const std::vector<std::string> ends = {"\r\n", "\n", "\r", ""};
  // The seed is fixed and the numbers are reduced with %, because the C++ standard lays down the
  // output of mt19937 but not that of the distributions. A failing round can thus be repeated with
  // another library.
  std::mt19937 random(20240305);
  for (int round = 0; round < 2000; ++round) {
    std::string contents;
    // From 0 to 7 lines; 0 gives an empty file, to which the section is added.
    const int lineCount = static_cast<int>(random() % 8);
    for (int i = 0; i < lineCount; ++i) {
      contents += lines[random() % lines.size()];
      contents += ends[random() % ends.size()];
    }
    SCOPED_TRACE(testing::PrintToString(contents));
    platform::MemoryFileSystem mixed;
    mixed.SetContents(kPath, contents);
    // About one round in four gets a write limit between 0 and the old file's size. The copy can
    // turn out shorter than that, for instance when text after 0x1A is dropped, so a limit need
    // not cause a failure. The result therefore selects the check below, and a failure is accepted
    // only where a limit was set.
    const bool failCopy = random() % 4 == 0;
    if (failCopy) mixed.FailWritesAfter(kTemporaryPath, static_cast<long>(random() % (contents.size() + 1)));
    const ProfileWriteResult result = ProfileWriteString(mixed, "Fecha", "Mes1", "Marzo", kPath);
    if (result == ProfileWriteResult::kNotRewritten) {
      EXPECT_TRUE(failCopy);
      EXPECT_EQ(contents, mixed.Contents(kPath));
    } else {
      char value[256];
      // Marzo is neither the default nor a value in the list, so reading it back proves that the
      // reader chose the line just written.
      ProfileGetString(mixed, "Fecha", "Mes1", "<default>", value, sizeof value, kPath);
      EXPECT_STREQ("Marzo", value);
    }
    EXPECT_FALSE(mixed.Exists(kTemporaryPath));
    EXPECT_FALSE(mixed.Exists(kBackupPath));
  }
}

class ProfileWriterOnDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to the literal, because mkdtemp writes the name it chose over the
    // X's.
    char pattern[] = "/tmp/profile_writer_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    directory = pattern;
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + directory + "'";
    (void)std::system(command.c_str());  // only a leftover directory in /tmp if this fails
  }
  std::string PathOf(const char* name) const { return directory + "/" + name; }
  // Returns void because the ASSERT macros require it. A failed one leaves this helper only, and
  // the calling test goes on.
  void Write(const std::string& path, const std::string& bytes) {
    auto file = disk.Open(path, platform::OpenMode::kCreate);
    ASSERT_TRUE(file);
    ASSERT_EQ(static_cast<long>(bytes.size()), file->Write(bytes.data(), static_cast<long>(bytes.size())));
    ASSERT_TRUE(file->Close());
  }
  std::string Read(const std::string& path) {
    auto file = disk.Open(path, platform::OpenMode::kRead);
    if (!file) return "<missing>";
    // One read of at most 4096 bytes, more than the files here need; the string is then cut to
    // what arrived.
    std::string bytes(4096, '\0');
    bytes.resize(static_cast<std::size_t>(file->Read(&bytes[0], 4096)));
    return bytes;
  }

  platform::PosixFileSystem disk;
  std::string directory;
};

// POSIX rename() by itself replaces an existing target, so the second half checks on a real disk
// that the writer's rename refuses. It starts from the first half's result: 31 has to survive the
// attempt to set 15.
TEST_F(ProfileWriterOnDiskTest, RewritesARealFileAndRefusesOverAnExistingBackup) {
  const std::string path = PathOf("SNAPMSG.INI");
  Write(path, "[snapmsg]\r\nMarco=79 ;rojo\r\nSombra=7\r\n");
  EXPECT_EQ(ProfileWriteResult::kRewritten, ProfileWriteString(disk, "snapmsg", "Marco", "31", path));
  EXPECT_EQ("[snapmsg]\r\nMarco=31 ;rojo\r\nSombra=7\r\n", Read(path));
  EXPECT_FALSE(disk.Exists(PathOf("SNAPMSG.IN$")));
  EXPECT_FALSE(disk.Exists(PathOf("SNAPMSG.I$$")));

  Write(PathOf("SNAPMSG.I$$"), "earlier");
  EXPECT_EQ(ProfileWriteResult::kNotRewritten, ProfileWriteString(disk, "snapmsg", "Marco", "15", path));
  EXPECT_EQ("[snapmsg]\r\nMarco=31 ;rojo\r\nSombra=7\r\n", Read(path));
  EXPECT_EQ("earlier", Read(PathOf("SNAPMSG.I$$")));
  EXPECT_FALSE(disk.Exists(PathOf("SNAPMSG.IN$")));
}

TEST_F(ProfileWriterOnDiskTest, FileThatCannotBeReadIsNeverTakenForMissing) {
  const std::string path = PathOf("SNAPMSG.INI");
  Write(path, "[snapmsg]\r\nMarco=79\r\n");
  ASSERT_EQ(0, chmod(path.c_str(), 0222));  // writable, not readable
  if (geteuid() != 0) {
    EXPECT_EQ(ProfileWriteResult::kNotRewritten, ProfileWriteString(disk, "snapmsg", "Marco", "31", path));
  } else {
    // Root reads any file: the update runs in a child that has given up root.
    ASSERT_EQ(0, chmod(directory.c_str(), 0777));
    // The directory's mode was widened first because mkdtemp creates it with 0700. The child,
    // running as another user, could not enter it, and its update would fail without ever reaching
    // the file's own mode.
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
      // The group has to change first: once setuid has given up root, setgid would be refused.
      const bool dropped = setgid(65534) == 0 && setuid(65534) == 0;
      // Leaves by _exit so that the child does not run the rest of the test and the TearDown that
      // deletes the shared directory. Its verdict travels in the exit status, as gtest failures
      // recorded in the child would not reach the parent.
      _exit(dropped && ProfileWriteString(disk, "snapmsg", "Marco", "31", path) == ProfileWriteResult::kNotRewritten
                ? 0
                : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Gives back the read permission that Read needs, once the update is over.
  ASSERT_EQ(0, chmod(path.c_str(), 0600));
  EXPECT_EQ("[snapmsg]\r\nMarco=79\r\n", Read(path));
}

}  // namespace
}  // namespace settings
