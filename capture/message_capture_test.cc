#include "capture/message_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/failure_reason.h"
#include "testing/fixed_clock.h"
#include "testing/memory_file_system.h"
#include "testing/test_archive.h"
#include "testing/twin_terminal.h"

namespace capture {
namespace {

const std::string kProgram = "/archive/snapmsg";
const std::string kTable = "/archive/MSG.DBF";
const std::string kMemo = "/archive/MSG.DBT";
const std::string kBody = "/home/ana/mensaje.txt";

// MSG.DBF: a 258-byte header whose bytes 4 to 7 count the records, then records of 209 bytes.
constexpr std::size_t kHeaderBytes = 258;
constexpr std::size_t kRecordBytes = 209;
constexpr std::size_t kMemoBlockBytes = 512;

std::uint32_t RecordCount(const std::string& table) {
  if (table.size() < 8) return 0;
  std::uint32_t count = 0;
  for (int index = 7; index >= 4; --index) count = count * 256 + static_cast<unsigned char>(table[index]);
  return count;
}

std::string Record(const std::string& table, std::size_t number) {
  return table.substr(kHeaderBytes + (number - 1) * kRecordBytes, kRecordBytes);
}

// The memo that starts at the block, up to and without its end bytes 1A 1A.
std::string MemoAt(const std::string& memoFile, std::size_t block) {
  if (memoFile.size() < block * kMemoBlockBytes) return "(no such block)";
  const std::string rest = memoFile.substr(block * kMemoBlockBytes);
  const auto end = rest.find("\x1A\x1A");
  return end == std::string::npos ? "(no end)" : rest.substr(0, end);
}

class MessageCaptureTest : public ::testing::Test {
 public:  // the cases' damage functions reach in
  MessageCaptureTest() { Reset(); }

  // The editor showing its header, a body file, an empty disk otherwise, nothing played.
  void Reset() {
    files = platform::MemoryFileSystem();
    files.SetContents(kBody, "Hola a todos.\r\nHasta luego.\r\n");
    screen = terminal::MemoryScreen(80, 25);
    screen.Put(0, 0, std::string(71, ' ') + "NOTICIA");
    screen.Put(0, 1, "      :");
    screen.Put(0, 2, " De   : Juan P\x82rez");  // Pérez
    screen.Put(44, 2, "2:341/14");
    screen.Put(64, 2, "05 Ene 94");
    screen.Put(0, 3, " Para : Todos");
    screen.Put(0, 4, " Tema : Reuni\xA2n");  // Reunión
    twin.speaker = terminal::RecordingSpeaker();
  }

  // A capture; `failure` then names the file it could not open, as "path: reason", or is empty.
  CaptureOutcome Capture() {
    MessageCapture capture(files, clock, screen, twin.speaker, settings);
    const CaptureOutcome outcome = capture.Capture(kBody, kProgram);
    failure = capture.fileFailure ? capture.fileFailure->path + ": " + capture.fileFailure->reason : "";
    return outcome;
  }

  // An empty MSG.DBF and MSG.DBT, as a run that stored nothing leaves them.
  void MakeEmptyTable() {
    msgdb::MessageTable table(files, clock, msgdb::WriterThread::kNone);
    table.path = kTable;
    ASSERT_TRUE(table.Open().result.IsOk());
    ASSERT_TRUE(table.Close().IsOk());
  }

  bool MemoFileHoldsNoMemo() const { return files.Contents(kMemo).size() <= kMemoBlockBytes; }

  platform::MemoryFileSystem files;
  platform::FixedClock clock{{2024, 3, 5}};
  terminal::TwinTerminal twin;
  terminal::MemoryScreen& screen = twin.screen;
  settings::Settings settings;
  std::string failure;
};

TEST_F(MessageCaptureTest, StoresTheHeaderAndTheBody) {
  EXPECT_EQ(CaptureOutcome::kStored, Capture());
  const std::string table = files.Contents(kTable);
  ASSERT_EQ(1u, RecordCount(table));
  EXPECT_EQ(std::string(" ") +                            // live
                "NOTICIA" + std::string(23, ' ') +        // AREA
                "Juan P\x82rez" + std::string(25, ' ') +  // FROM
                "2:341/14" + std::string(7, ' ') +        // FROMAD
                "19940105" +                              // DATE
                "Todos" + std::string(30, ' ') +          // TO
                "Reuni\xA2n" + std::string(68, ' ') +     // SUBJECT
                "         1",                             // TEXT: the memo's block
            Record(table, 1));
  EXPECT_EQ("Hola a todos.\r\nHasta luego.\r\n", MemoAt(files.Contents(kMemo), 1));
  EXPECT_EQ("100/75 900/100 off", twin.speaker.Played());
  EXPECT_EQ(0, files.OpenCount(kTable));
  EXPECT_EQ(0, files.OpenCount(kBody));
}

TEST_F(MessageCaptureTest, SecondRunPointsToTheNextBlock) {
  ASSERT_EQ(CaptureOutcome::kStored, Capture());
  files.SetContents(kBody, "Otro mensaje\r\n");
  ASSERT_EQ(CaptureOutcome::kStored, Capture());
  const std::string table = files.Contents(kTable);
  ASSERT_EQ(2u, RecordCount(table));
  EXPECT_EQ("         2", Record(table, 2).substr(199));
  EXPECT_EQ("Otro mensaje\r\n", MemoAt(files.Contents(kMemo), 2));
}

TEST_F(MessageCaptureTest, NoSuccessTonesWhenSwitchedOff) {
  settings.soundOk = false;
  EXPECT_EQ(CaptureOutcome::kStored, Capture());
  EXPECT_EQ(1u, RecordCount(files.Contents(kTable)));
  EXPECT_EQ("", twin.speaker.Played());
}

TEST_F(MessageCaptureTest, BodyIsCopiedLineByLineInPiecesOf89) {
  const std::string a88(88, 'a'), b89(89, 'b'), c100(100, 'c');
  const struct {
    const char* why;
    std::string body;
    std::string memo;
  } cases[] = {
      {"88 characters", a88 + "\n", a88 + "\r\n"},
      {"89 characters and the newline alone", b89 + "\n", b89 + "\r\n\r\n"},
      {"100 characters", c100 + "\n", c100.substr(0, 89) + "\r\n" + c100.substr(89) + "\r\n"},
      {"CR LF line ends", "uno\r\ndos\r\n", "uno\r\ndos\r\n"},
      {"a lone CR is dropped", "u\rno\n", "uno\r\n"},
      {"CR CR LF line ends", "uno\r\r\ndos\r\r\n", "uno\r\ndos\r\n"},
      {"0x1A ends the text", "uno\r\ndos\x1Atres\r\n", "uno\r\ndos\r\n"},
      {"no newline at the end", "uno\ndos", "uno\r\ndos\r\n"},
      {"an empty body", "", ""},
      {"a zero byte is kept", std::string("ab\0cd\nef\n", 9), std::string("ab\0cd\r\nef\r\n", 11)},
      // The editor writes the body in the terminal's character set: a body in UTF-8 (a byte-order
      // mark, or a character of several bytes in its first 64 KiB) is stored as the same body in
      // CP437, '?' for what CP437 lacks; anything else is taken as CP437.
      {"UTF-8", "Jos\xC3\xA9 Mu\xC3\xB1oz\r\n\xE2\x94\x80\xE2\x94\x80 5 \xE2\x82\xAC\r\n",
       "Jos\x82 Mu\xA4oz\r\n\xC4\xC4 5 ?\r\n"},
      {"UTF-8 with a byte-order mark, ASCII only", "\xEF\xBB\xBFHola\n", "Hola\r\n"},
      {"89 characters of UTF-8, in one piece", std::string("\xC3\xB1") + std::string(88, 'n') + "x\n",
       "\xA4" + std::string(88, 'n') + "\r\nx\r\n"},
      {"CP437 that is no UTF-8", "Jos\x82 Mu\xA4oz\r\n", "Jos\x82 Mu\xA4oz\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Reset();
    files.SetContents(kBody, c.body);
    ASSERT_EQ(CaptureOutcome::kStored, Capture());
    EXPECT_EQ(c.memo, MemoAt(files.Contents(kMemo), 1));
    EXPECT_EQ(1u, RecordCount(files.Contents(kTable)));
  }
}

// Each failure to open a file names the file with the system's reason, or, when the file is not
// there, the directory it could not be made in.
TEST_F(MessageCaptureTest, EachFailureGivesItsOutcomeAndStoresNothing) {
  const struct {
    const char* why;
    std::function<void(MessageCaptureTest&)> damage;
    CaptureOutcome outcome;
    bool tableMade;       // MSG.DBF exists afterwards, without records
    const char* failure;  // the file failure, "path: reason"
  } cases[] = {
      {"no header on the screen, and no body file either",
       [](MessageCaptureTest& t) {
         t.screen.Put(6, 1, " ");
         (void)t.files.Remove(kBody);
       },
       CaptureOutcome::kEditorNotShown, false, ""},
      {"no body file", [](MessageCaptureTest& t) { (void)t.files.Remove(kBody); }, CaptureOutcome::kBodyNotOpened,
       false, "/home/ana/mensaje.txt: No such file or directory"},
      {"a body file that is a directory",
       [](MessageCaptureTest& t) {
         (void)t.files.Remove(kBody);
         t.files.AddDirectory(kBody);
       },
       CaptureOutcome::kBodyNotOpened, false, "/home/ana/mensaje.txt: Is a directory"},
      {"a date that is no date", [](MessageCaptureTest& t) { t.screen.Put(64, 2, "32 Ene 94"); },
       CaptureOutcome::kDateUnreadable, true, ""},
      {"MSG.DBT can be neither opened nor created",
       [](MessageCaptureTest& t) {
         t.MakeEmptyTable();
         t.files.FailOpen(kMemo);
       },
       CaptureOutcome::kMemoNotOpened, true, "/archive/MSG.DBT: Permission denied"},
      {"MSG.DBT missing in a directory that takes no new file",
       [](MessageCaptureTest& t) {
         t.MakeEmptyTable();
         (void)t.files.Remove(kMemo);
         t.files.FailCreate(kMemo);
       },
       CaptureOutcome::kMemoNotOpened, true, "/archive: Permission denied"},
      {"MSG.DBF cannot be created", [](MessageCaptureTest& t) { t.files.FailCreate(kTable); },
       CaptureOutcome::kTableNotOpened, false, "/archive: Permission denied"},
      {"MSG.DBF held by another program",
       [](MessageCaptureTest& t) {
         t.MakeEmptyTable();
         t.files.HoldLockElsewhere(kTable);
       },
       CaptureOutcome::kTableNotOpened, true, "/archive/MSG.DBF: Resource temporarily unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Reset();
    c.damage(*this);
    EXPECT_EQ(c.outcome, Capture());
    EXPECT_EQ(c.failure, failure);
    EXPECT_EQ("", twin.speaker.Played());  // no success tones; the program sounds the error tone with the box
    EXPECT_EQ(c.tableMade, files.Exists(kTable));
    EXPECT_EQ(0u, RecordCount(files.Contents(kTable)));
    EXPECT_TRUE(MemoFileHoldsNoMemo());
    EXPECT_EQ(0, files.OpenCount(kTable));
    EXPECT_EQ(0, files.OpenCount(kMemo));
    EXPECT_EQ(0, files.OpenCount(kBody));
  }
}

TEST_F(MessageCaptureTest, ForeignTableIsLeftAsItWas) {
  files.SetContents(kTable, "not a table of messages");
  EXPECT_EQ(CaptureOutcome::kTableNotOpened, Capture());
  EXPECT_EQ("", failure);  // the system reported nothing: what it holds was refused
  EXPECT_EQ("not a table of messages", files.Contents(kTable));
  EXPECT_FALSE(files.Exists(kMemo));
  EXPECT_EQ("", twin.speaker.Played());
}

TEST_F(MessageCaptureTest, FailedWritesAreNotStoredAndSoundNoTones) {
  const struct {
    const char* why;
    std::function<void(MessageCaptureTest&)> damage;
    std::uint32_t records;  // in MSG.DBF afterwards
  } cases[] = {
      {"the memo cannot be written", [](MessageCaptureTest& t) { t.files.FailWritesAfter(kMemo, 0); }, 0},
      {"the record cannot be written", [](MessageCaptureTest& t) { t.files.FailWritesAfter(kTable, 0); }, 0},
      // A record whose bytes or memo may not be on disk is not counted.
      {"MSG.DBF cannot be made durable", [](MessageCaptureTest& t) { t.files.FailSync(kTable); }, 0},
      {"MSG.DBT cannot be made durable", [](MessageCaptureTest& t) { t.files.FailSync(kMemo); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Reset();
    MakeEmptyTable();
    c.damage(*this);
    EXPECT_EQ(CaptureOutcome::kNotStored, Capture());
    EXPECT_EQ("", twin.speaker.Played());
    EXPECT_EQ(c.records, RecordCount(files.Contents(kTable)));
    EXPECT_EQ(0, files.OpenCount(kTable));
    EXPECT_EQ(0, files.OpenCount(kBody));
  }
}

TEST_F(MessageCaptureTest, PairThatDoesNotBelongTogetherIsRefusedUntouched) {
  const struct {
    const char* why;
    std::function<void(MessageCaptureTest&)> damage;
    CaptureOutcome outcome;
  } cases[] = {
      {"MSG.DBT missing while MSG.DBF counts records", [](MessageCaptureTest& t) { (void)t.files.Remove(kMemo); },
       CaptureOutcome::kMemoNotOpened},
      {"MSG.DBT a directory",
       [](MessageCaptureTest& t) {
         (void)t.files.Remove(kMemo);
         t.files.AddDirectory(kMemo);
       },
       CaptureOutcome::kMemoNotOpened},
      {"MSG.DBT another file", [](MessageCaptureTest& t) { t.files.SetContents(kMemo, std::string(5000, 'x')); },
       CaptureOutcome::kMemoNotOpened},
      {"MSG.DBT cut short", [](MessageCaptureTest& t) { t.files.Truncate(kMemo, 300); },
       CaptureOutcome::kMemoNotOpened},
      {"MSG.DBF of another layout",
       [](MessageCaptureTest& t) {
         t.files.SetContents(kTable, std::string(t.files.Contents(kTable)).replace(10, 1, "\xD2"));
       },
       CaptureOutcome::kTableNotOpened},
  };
  ASSERT_EQ(CaptureOutcome::kStored, Capture());  // one message in the archive
  const std::string table0 = files.Contents(kTable), memo0 = files.Contents(kMemo);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Reset();
    files.SetContents(kTable, table0);
    files.SetContents(kMemo, memo0);
    c.damage(*this);
    const std::string table = files.Contents(kTable), memo = files.Contents(kMemo);
    platform::NoteFailureReason("Input/output error");  // left by an earlier failure
    EXPECT_EQ(c.outcome, Capture());
    EXPECT_EQ("", failure);  // refused for what they hold, not for a failure the system reported
    EXPECT_EQ(table, files.Contents(kTable));
    EXPECT_EQ(memo, files.Contents(kMemo));
  }
}

// A power cut at every operation of a capture into an archive of one message: the disk holds that
// message alone, or both, each with its own body; and the next capture works.
TEST_F(MessageCaptureTest, PowerCutAnywhereLeavesAWholeArchive) {
  ASSERT_EQ(CaptureOutcome::kStored, Capture());
  const std::string table0 = files.Contents(kTable), memo0 = files.Contents(kMemo);
  bool ranToTheEnd = false;
  for (int cut = 0; !ranToTheEnd; ++cut) {
    for (bool keepAll : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "power cut at operation " << cut << (keepAll ? ", all kept" : ""));
      Reset();
      files.SetContents(kTable, table0);
      files.SetContents(kMemo, memo0);
      files.SetContents(kBody, "Segundo\r\n");
      files.CutPowerAt(cut);
      (void)Capture();  // whatever the disk let it do
      ranToTheEnd = !files.PowerIsOff();
      files.RestorePower([keepAll](int) { return keepAll; });
      const msgdb::ArchiveReading reading = msgdb::ReadArchive(files.Contents(kTable), files.Contents(kMemo));
      ASSERT_TRUE(reading.IsSound()) << reading.problem;
      ASSERT_TRUE(reading.count == 1 || reading.count == 2) << reading.count;
      EXPECT_EQ("Hola a todos.\r\nHasta luego.\r\n", reading.memos[0]);
      if (reading.count == 2) {
        EXPECT_EQ("Segundo\r\n", reading.memos[1]);
      }
      files.SetContents(kBody, "Tercero\r\n");
      ASSERT_EQ(CaptureOutcome::kStored, Capture());
      const msgdb::ArchiveReading after = msgdb::ReadArchive(files.Contents(kTable), files.Contents(kMemo));
      ASSERT_TRUE(after.IsSound()) << after.problem;
      EXPECT_TRUE(after.endsCleanly);
      EXPECT_EQ(reading.count + 1, after.count);
      EXPECT_EQ("Tercero\r\n", after.memos.back());
    }
  }
}

// The same on a disk that writes a page of 4 KiB at a time and may keep any page of what was not
// made durable, for a capture into an archive of 18 messages: its record and its memo cross pages.
// python3-dbf and our programs, which go by the count, and python3-dbfread, which reads records up
// to the 0x1A whatever the count, each find the 18 or all 19, whole.
TEST_F(MessageCaptureTest, PowerCutWithTornPagesLeavesWholeRecordsForEveryReader) {
  std::string body;
  for (int line = 0; line < 40; ++line) body += std::string(60, 'a' + line % 26) + "\r\n";
  for (int index = 0; index < 18; ++index) ASSERT_EQ(CaptureOutcome::kStored, Capture());
  const std::string table0 = files.Contents(kTable), memo0 = files.Contents(kMemo);
  files.SetContents(kBody, body);
  ASSERT_EQ(CaptureOutcome::kStored, Capture());
  const msgdb::ArchiveReading complete = msgdb::ReadArchive(files.Contents(kTable), files.Contents(kMemo));
  ASSERT_EQ(19u, complete.count);
  bool ranToTheEnd = false;
  for (int cut = 0; !ranToTheEnd; ++cut) {
    for (int pattern = 0; pattern < 3; ++pattern) {
      SCOPED_TRACE(::testing::Message() << "power cut at operation " << cut << ", pattern " << pattern);
      Reset();
      files.SetContents(kTable, table0);
      files.SetContents(kMemo, memo0);
      files.SetContents(kBody, body);
      files.TearWritesInto(4096);
      files.CutPowerAt(cut);
      (void)Capture();  // whatever the disk let it do
      ranToTheEnd = !files.PowerIsOff();
      files.RestorePower([pattern](int piece) { return pattern == 1 || (pattern == 2 && piece % 2 == 0); });
      const std::string table = files.Contents(kTable), memo = files.Contents(kMemo);
      const msgdb::ArchiveReading reading = msgdb::ReadArchive(table, memo);
      ASSERT_TRUE(reading.IsSound()) << reading.problem;
      ASSERT_TRUE(reading.count == 18 || reading.count == 19) << reading.count;
      const msgdb::EndByteReading scanned = msgdb::ReadToEndByte(table, memo);
      ASSERT_TRUE(scanned.problem.empty()) << scanned.problem;
      ASSERT_TRUE(scanned.records.size() == 18 || scanned.records.size() == 19) << scanned.records.size();
      for (std::size_t index = 0; index < scanned.records.size(); ++index) {
        EXPECT_EQ(complete.records[index], scanned.records[index]) << index;
        EXPECT_EQ(complete.memos[index], scanned.memos[index]) << index;
      }
    }
  }
}

}  // namespace
}  // namespace capture
