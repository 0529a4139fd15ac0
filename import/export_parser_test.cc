#include "import/export_parser.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor_header/top_line.h"
#include "testing/memory_file_system.h"

namespace import {
namespace {

// A top line with the area at the right: `width` line characters, the area ending at W-3.
std::string RightTopLine(const std::string& area, std::size_t width = 80, char line = '\xCD') {
  std::string text(width, line);
  text.replace(width - 3 - area.size(), area.size() + 2, " " + area + " ");
  return text;
}

// The header lines after the top line, the From line with the date at 64, and a bottom line.
std::string HeaderLines(const std::string& msgLine = " Msg  : 1 of 1") {
  std::string from = " From : Juan Perez";
  from.resize(44, ' ');
  from += "2:341/14";
  from.resize(64, ' ');
  from += "05 Ene 94";
  return msgLine + "\r\n" + from + "\r\n To   : Todos\r\n Subj : Hola\r\n" + std::string(80, '\xC4') + "\r\n";
}

// What the parser makes of an export: for each message its result, AREA, SUBJECT and body lines.
struct Parsed {
  HeaderResult result;
  std::string area, subject;
  std::vector<std::string> body;
};

class ExportParserTest : public ::testing::Test {
 protected:
  std::vector<Parsed> Parse(const std::string& text, long failReadsAfter = -1) {
    files.SetContents("export", text);
    if (failReadsAfter >= 0) files.FailReadsAfter("export", failReadsAfter);
    reader = std::make_unique<platform::Cp437TextReader>(files.Open("export", platform::OpenMode::kRead),
                                                         ExportParser::kChunkCharacters, &editor_header::IsTopLine);
    parser = std::make_unique<ExportParser>(*reader, settings);
    std::vector<Parsed> messages;
    for (;;) {
      msgdb::MessageRecord record;
      const std::optional<HeaderResult> header = parser->NextMessage(record);
      if (!header) break;
      const HeaderResult result = *header;
      Parsed parsed{result, Trimmed(record.Text(msgdb::kAreaField)), Trimmed(record.Text(msgdb::kSubjectField)), {}};
      std::string_view line;
      while (result == HeaderResult::kRead && parser->NextBodyLine(line)) parsed.body.emplace_back(line);
      messages.push_back(parsed);
      if (parser->ReadFailed()) break;
    }
    return messages;
  }

  static std::string Trimmed(std::string_view field) {
    return std::string(field.substr(0, field.find_last_not_of(' ') + 1));
  }

  platform::MemoryFileSystem files;
  settings::Settings settings;
  std::unique_ptr<platform::Cp437TextReader> reader;
  std::unique_ptr<ExportParser> parser;
};

// The classic form is read in pieces of 89 from its top line on, its header lines numbered by
// them: a Msg line of 100 characters puts its second piece where the From line should be. In any
// other form a header line counts once, whatever its length.
TEST_F(ExportParserTest, OnlyTheClassicFormCountsHeaderLinesByPieces) {
  const std::string longMsgLine = " Msg  : " + std::string(92, 'm');
  const auto classic = Parse(RightTopLine("NOTICIA") + "\r\n" + HeaderLines(longMsgLine) + "cuerpo\r\n");
  ASSERT_EQ(1u, classic.size());
  EXPECT_EQ(HeaderResult::kBadFrom, classic[0].result);

  const auto wide = Parse(RightTopLine("NOTICIA", 96) + "\r\n" + HeaderLines(longMsgLine) + "cuerpo\r\n");
  ASSERT_EQ(1u, wide.size());
  EXPECT_EQ(HeaderResult::kRead, wide[0].result);
  EXPECT_EQ("NOTICIA", wide[0].area);
  EXPECT_EQ("Hola", wide[0].subject);
  EXPECT_EQ((std::vector<std::string>{"cuerpo"}), wide[0].body);
}

// Bodies come in pieces of 89 in every form; a line of exactly 89 gives an empty piece behind it,
// and a line longer than a chunk breaks where 89 at a time would break it.
TEST_F(ExportParserTest, BodyLinesArePiecesOfEightyNine) {
  const std::string longLine(5000, 'a');
  for (const std::size_t width : {80, 79}) {
    SCOPED_TRACE(width);
    const auto parsed =
        Parse(RightTopLine("A", width) + "\r\n" + HeaderLines() + std::string(89, 'b') + "\r\n" + longLine + "\r\nc");
    ASSERT_EQ(1u, parsed.size());
    std::vector<std::string> expected = {std::string(89, 'b'), ""};
    for (std::size_t at = 0; at < longLine.size(); at += 89) expected.push_back(longLine.substr(at, 89));
    expected.push_back("c");
    EXPECT_EQ(expected, parsed[0].body);
  }
}

// The first top line fixes the family: later lines of another family are body lines.
TEST_F(ExportParserTest, FirstTopLineFixesTheFamily) {
  std::string template79 = "= OTRA (1:2/3) ";
  template79.resize(79, '=');
  const std::string equalsRight = RightTopLine("OTRA", 79, '=');
  const struct {
    const char* name;
    std::string first, other;
  } cases[] = {
      {"box lines, then '='", RightTopLine("A"), equalsRight},
      {"box lines, then the template", RightTopLine("A"), template79},
      {"the template, then box lines", template79, RightTopLine("A")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = Parse(c.first + "\r\n" + HeaderLines() + c.other + "\r\n" + c.first + "\r\n" + HeaderLines());
    ASSERT_EQ(2u, parsed.size());
    EXPECT_EQ((std::vector<std::string>{c.other}), parsed[0].body);
  }
}

TEST_F(ExportParserTest, TellsTextOutsideMessagesAndReadErrors) {
  auto outside = Parse("Listado\r\n\r\n" + RightTopLine("A") + "\r\n" + HeaderLines());
  EXPECT_EQ(1u, parser->MessagesFound());
  EXPECT_TRUE(parser->TextOutsideMessages());
  outside = Parse(" \t\r\n" + RightTopLine("A") + "\r\n" + HeaderLines());
  EXPECT_FALSE(parser->TextOutsideMessages());

  std::string big = RightTopLine("A") + "\r\n" + HeaderLines();
  while (big.size() < 300 * 1024) big += std::string(80, 'b') + "\r\n";
  const auto cut = Parse(big + RightTopLine("B") + "\r\n" + HeaderLines(), 200 * 1024);
  ASSERT_EQ(1u, cut.size());
  EXPECT_TRUE(parser->ReadFailed());
  EXPECT_GT(cut[0].body.size(), 1000u);  // the body up to the error, which the import does not store
}

}  // namespace
}  // namespace import
