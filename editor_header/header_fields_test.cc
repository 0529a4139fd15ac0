#include "editor_header/header_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace editor_header {
namespace {

std::string Padded(std::string text, std::size_t width) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

// A From line: the label, ':' at 6, the name from 8, the address from `addressColumn`, the date
// from `dateColumn`.
std::string FromLine(const std::string& name, const std::string& address, std::size_t addressColumn,
                     const std::string& date, std::size_t dateColumn) {
  return Padded(Padded(" From : " + name, addressColumn) + address, dateColumn) + date;
}

struct Read {
  FromLineResult result;
  std::string from, address, date;
};

// Reads `line` from a block of memory of its own size, so that a sanitizer sees any read past it.
Read ReadFrom(const std::string& line, bool search, const settings::Settings& settings = settings::Settings()) {
  const std::unique_ptr<char[]> exact(new char[line.size()]);
  std::memcpy(exact.get(), line.data(), line.size());
  msgdb::MessageRecord record;
  const FromLineResult result = ReadFromLine(std::string_view(exact.get(), line.size()), settings, search, record);
  return {result, std::string(record.Text(msgdb::kFromField)), std::string(record.Text(msgdb::kFromAddressField)),
          std::string(record.Text(msgdb::kDateField))};
}

TEST(HeaderFieldsTest, FidoAddressesAreTakenWhole) {
  const struct {
    const char* text;
    int length;
  } cases[] = {
      {"2:341/14", 8},
      {"2:341/14 (Madrid)", 8},
      {"341/14", 6},
      {"2:5020/23.4", 11},
      {"2:5020/23.4@fidonet", 19},
      {"1:2/3@fido-net.org x", 18},
      {"2:341/14x", 0},  // a word that only begins like one
      {"2:341", 0},      // no node
      {"2:/14", 0},
      {":341/14", 0},
      {"2:341/14.", 0},  // a point without its number
      {"2:341/14@", 0},
      {"NODO-ABCD", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.length, FidoAddressLength(c.text));
  }
}

TEST(HeaderFieldsTest, AddressBeginsWhereTheEditorPutsIt) {
  const struct {
    const char* name;
    std::string line;
    std::string from, address;
  } cases[] = {
      {"at 44", FromLine("Juan Perez", "2:341/14", 44, "05 Ene 94", 64), "Juan Perez", "2:341/14"},
      {"at 36, after a name field of 28", FromLine("Ivan Petrov", "2:5020/23", 36, "05 Ene 94", 64), "Ivan Petrov",
       "2:5020/23"},
      {"at 40, a name of four accented letters aligned by bytes",
       FromLine("Jos\x82 Mu\xA4oz \xA0\xA1", "2:341/14.7", 40, "05 Ene 94", 56), "Jos\x82 Mu\xA4oz \xA0\xA1",
       "2:341/14.7"},
      {"a name that runs up to an early address stops before it",
       FromLine(std::string(27, 'n'), "2:5020/23", 36, "05 Ene 94", 64), std::string(27, 'n'), "2:5020/23"},
      {"no FidoNet address: from 44", FromLine("Juan Perez", "NODO-ABCD", 44, "05 Ene 94", 64), "Juan Perez",
       "NODO-ABCD"},
      {"a number without a blank before it is part of the name",
       FromLine("Grupo 2:34/5", "NODO-ABCD", 44, "05 Ene 94", 64), "Grupo 2:34/5", "NODO-ABCD"},
      {"an address at 45 is too far: from 44", FromLine("Juan", " 2:341/14", 44, "05 Ene 94", 64), "Juan", " 2:341/14"},
      {"a number after a blank that is no address, before one that is",
       FromLine(std::string(27, 'n') + " 7 x", "2:341/14", 40, "05 Ene 94", 64), std::string(27, 'n') + " 7 x",
       "2:341/14"},
      {"at 36 on a line that ends at 45", FromLine("Ivan Petrov", "2:5020/23", 36, "", 0), "Ivan Petrov", "2:5020/23"},
      {"at 42 on a line that ends at 50", FromLine("Juan Perez", "2:341/56", 42, "", 0), "Juan Perez", "2:341/56"},
      {"at 43 on a line that ends at 51", FromLine("Juan Perez", "2:341/56", 43, "", 0), "Juan Perez", "2:341/56"},
      {"a line that ends before 44", " From : Ana", "Ana", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read read = ReadFrom(c.line, true);
    EXPECT_EQ(Padded(c.from, 35), read.from);
    EXPECT_EQ(Padded(c.address, 15), read.address);
  }
}

// The date at its column as the settings say, and where the editor's versions put it when the
// search is on: with a weekday (the day at 64), without one (at 61, as 12 Jan 98 21:05:32), at 60
// with seconds; English names beside the settings' Spanish ones.
TEST(HeaderFieldsTest, DateReadsAtItsColumnOrWhereItStands) {
  const struct {
    const char* name;
    std::string date;
    std::size_t column;
    const char* withoutSearch;
    const char* withSearch;
  } cases[] = {
      {"Spanish at 64", "05 Ene 94", 64, "19940105", "19940105"},
      {"English at 64", "23 Jan 92", 64, "        ", "19920123"},
      {"a weekday, the day at 64", "Thu 23 Jan 92 21:46", 60, "        ", "19920123"},
      {"no weekday, at 61, seconds", "12 Jan 98 21:05:32", 61, "        ", "19980112"},
      {"at 60, two blanks before the time", "13 Apr 96  17:56:00", 60, "        ", "19960413"},
      {"Spanish at 60", "13 Abr 96", 60, "        ", "19960413"},
      {"a time alone is no date", "21:46:00", 60, "        ", "        "},
      {"a day that does not exist", "31 Apr 96", 60, "        ", "        "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = FromLine("Juan Perez", "2:341/14", 44, c.date, c.column);
    const Read off = ReadFrom(line, false);
    EXPECT_EQ(c.withoutSearch, off.date);
    EXPECT_EQ(c.withoutSearch[0] == ' ' ? FromLineResult::kDateUnreadable : FromLineResult::kRead, off.result);
    EXPECT_EQ(c.withSearch, ReadFrom(line, true).date);
  }
}

TEST(HeaderFieldsTest, SearchBeginsAfterTheAddress) {
  // The address itself never reads as a date, and a number in the name is never looked at.
  const std::string line = FromLine("Sala 12 Jan 98", "2:341/14", 44, "03 Feb 99", 64);
  EXPECT_EQ("19990203", ReadFrom(line, true).date);
  EXPECT_EQ(52, DateSearchStart(line, 44));
  EXPECT_EQ(44, DateSearchStart(FromLine("Juan", "", 44, "", 44), 44));  // no address: 44
  EXPECT_EQ(45, DateSearchStart(FromLine("Ivan", "2:5020/23", 36, "", 60), 36));
}

TEST(HeaderFieldsTest, LinesWithoutTheirColonTakeNothing) {
  msgdb::MessageRecord record;
  record.bytes.fill('#');
  const settings::Settings settings;
  EXPECT_EQ(FromLineResult::kNoMark, ReadFromLine(" From - Juan", settings, true, record));
  EXPECT_FALSE(ReadToLine(" To   - Maria", record));
  EXPECT_FALSE(ReadSubjectLine(" Sub", record));
  EXPECT_EQ(std::string(209, '#'), std::string(record.bytes.data(), 209));

  ASSERT_TRUE(ReadToLine(" To   : Maria Lopez", record));
  EXPECT_EQ(Padded("Maria Lopez", 35), record.Text(msgdb::kToField));
  ASSERT_TRUE(ReadSubjectLine(" Subj : " + std::string(80, 's'), record));
  EXPECT_EQ(std::string(75, 's'), record.Text(msgdb::kSubjectField));
}

TEST(HeaderFieldsTest, FieldsEndAtThreeBlanksAZeroByteOrTheirWidth) {
  const struct {
    const char* name;
    std::string line;
    int start, width;
    std::string field;  // TO afterwards, 35 characters
  } cases[] = {
      {"two blanks stay", "Dos  blancos   y tres", 0, 35, Padded("Dos  blancos", 35)},
      {"a zero byte", std::string("ab\0cd", 5), 0, 35, Padded("ab", 35)},
      {"the width", std::string(40, 'x'), 0, 20, Padded(std::string(20, 'x'), 35)},
      {"the field's own width at most", std::string(40, 'x'), 0, 50, std::string(35, 'x')},
      {"from past the line", "abc", 3, 35, std::string(35, ' ')},
      {"from a negative column", "abc", -1, 35, std::string(35, ' ')},
      // Sixteen bytes are looked at together: stops on either side of their edges, and the line's
      // last bytes, which no three blanks fit behind.
      {"three blanks from the 15th", std::string(15, 'a') + "   b", 0, 35, Padded(std::string(15, 'a'), 35)},
      {"three blanks from the 16th", std::string(16, 'a') + "   b", 0, 35, Padded(std::string(16, 'a'), 35)},
      {"three blanks from the 17th", std::string(17, 'a') + "   b", 0, 35, Padded(std::string(17, 'a'), 35)},
      {"a zero byte 17th", std::string(16, 'a') + std::string("\0b", 2), 0, 35, Padded(std::string(16, 'a'), 35)},
      {"two blanks last", std::string(20, 'a') + "  ", 0, 35, Padded(std::string(20, 'a'), 35)},
      {"three blanks last", std::string(20, 'a') + "   ", 0, 35, Padded(std::string(20, 'a'), 35)},
      {"a zero byte next to last", std::string(20, 'a') + std::string("\0b", 2), 0, 35,
       Padded(std::string(20, 'a'), 35)},
      {"a zero byte last", std::string(21, 'a') + std::string("\0", 1), 0, 35, Padded(std::string(21, 'a'), 35)},
      {"blanks in pairs", "a  b  c  d  e  f  g  h  i   j", 0, 35, Padded("a  b  c  d  e  f  g  h  i", 35)},
      {"from a column past 16", std::string(18, '-') + "Juan  Perez    x", 18, 35, Padded("Juan  Perez", 35)},
      {"three blanks past the width", std::string(30, 'a') + "   ", 0, 30, Padded(std::string(30, 'a'), 35)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    msgdb::MessageRecord record;
    record.bytes.fill('#');
    CopyField(c.line, c.start, msgdb::kToField, c.width, record);
    EXPECT_EQ(c.field, record.Text(msgdb::kToField));
  }
}

// The value as the rule has it, a character at a time: up to the line's end, a zero byte, three
// blanks in a row in the line or `width` characters, then blanks up to `fieldWidth`.
std::string ValueByRule(const std::string& line, std::size_t start, std::size_t width, std::size_t fieldWidth) {
  std::string value;
  for (std::size_t at = start; at < line.size() && value.size() < width; ++at) {
    if (line[at] == '\0' || line.compare(at, 3, "   ") == 0) break;
    value += line[at];
  }
  return Padded(value, fieldWidth);
}

// Every line length, and a stop (or what only looks like one) at every place of it: around the
// blocks that are looked at together, the line's last bytes and the widths of the fields. Each line
// has a block of memory of its own size, so that a sanitizer sees any read past it. The bytes
// around the field stay as they were.
TEST(HeaderFieldsTest, FieldsEndByTheRuleAtEveryLengthAndPlace) {
  const msgdb::RecordField fields[] = {msgdb::kFromAddressField, msgdb::kToField, msgdb::kSubjectField};
  const std::string marks[] = {std::string("\0", 1), "   ", "  ", " "};
  const std::string letters = "Juan P\xA4rez-2:341/14.";
  int failures = 0;
  for (const msgdb::RecordField& field : fields) {
    for (const int width : {field.width, 10}) {
      for (const std::size_t start : {0, 8, 44}) {
        for (std::size_t size = 1; size <= 100; ++size) {
          std::string plain(size, ' ');
          for (std::size_t at = 0; at < size; ++at) plain[at] = letters[at % letters.size()];
          for (const std::string& mark : marks) {
            for (std::size_t place = start; place <= size; ++place) {
              std::string line = plain;
              line.replace(place, mark.size(), mark);
              line.resize(size);
              const std::unique_ptr<char[]> exact(new char[size]);
              std::memcpy(exact.get(), line.data(), size);
              msgdb::MessageRecord record;
              record.bytes.fill('#');
              CopyField(std::string_view(exact.get(), size), static_cast<int>(start), field, width, record);
              const std::string expected = start < size ? ValueByRule(line, start, static_cast<std::size_t>(width),
                                                                      static_cast<std::size_t>(field.width))
                                                        : std::string(static_cast<std::size_t>(field.width), ' ');
              const bool aroundKept = record.bytes[static_cast<std::size_t>(field.offset - 1)] == '#' &&
                                      (field.offset + field.width == msgdb::kMessageRecordBytes ||
                                       record.bytes[static_cast<std::size_t>(field.offset + field.width)] == '#');
              if (record.Text(field) != expected || !aroundKept) {
                ADD_FAILURE() << "field at " << field.offset << ", width " << width << ", from " << start
                              << ", line of " << size << ", mark of " << mark.size() << " at " << place << ": \""
                              << record.Text(field) << "\" instead of \"" << expected << "\"";
                if (++failures == 10) return;
              }
            }
          }
        }
      }
    }
  }
}

TEST(HeaderFieldsTest, AreaTakesUpToThirtyCharactersAndBlanks) {
  for (std::size_t length = 0; length <= 33; ++length) {
    SCOPED_TRACE(length);
    std::string area(length, ' ');
    for (std::size_t at = 0; at < length; ++at) area[at] = static_cast<char>('A' + at % 26);
    msgdb::MessageRecord record;
    record.bytes.fill('#');
    TakeArea(area, record);
    EXPECT_EQ(Padded(area.substr(0, 30), 30), record.Text(msgdb::kAreaField));
    EXPECT_EQ('#', record.bytes[0]);
    EXPECT_EQ('#', record.bytes[31]);
  }
}

}  // namespace
}  // namespace editor_header
