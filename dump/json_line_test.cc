#include "dump/json_line.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_record.h"

namespace dump {
namespace {

TEST(JsonLineTest, GivesTheFieldsAndTheBodyInUtf8WithEveryControlEscaped) {
  Fields fields;
  fields.subject = "Dijo \"hola\" \\ \x1B[2J\x7F \xC4\xE0";            // an escape sequence, DEL, ─ α
  const std::string memo = std::string("L\xA1nea 1\r\n\tsangr\xA1") +  // Línea, sangría
                           "a\r\nCR\rsolo\r\n" + std::string(1, '\0') + "fin";
  std::string line = "before ";
  AppendJsonLine(line, 7, RecordOf(fields), memo);
  EXPECT_EQ(
      "before "
      "{\"record\":7,"
      "\"area\":\"NOTICIAS.ES\","
      "\"from\":\"Juan P\xC3\xA9rez\","  // é
      "\"address\":\"2:341/14\","
      "\"date\":\"1994-01-05\","
      "\"to\":\"Todos\","
      "\"subject\":\"Dijo \\\"hola\\\" \\\\ \\u001b[2J\\u007f \xE2\x94\x80\xCE\xB1\","
      "\"body\":\"L\xC3\xADnea 1\\n\\tsangr\xC3\xAD"
      "a\\nCR\\rsolo\\n\\u0000fin\"}\n",  // CR LF a line end, a CR alone and a last line without one as they are
      line);
}

TEST(JsonLineTest, AMessageWithoutDateOrMemo) {
  Fields fields;
  fields.date = "1994 01";
  fields.address = "";
  fields.to = "Linea\r\nuno";  // a field's CR LF is no line end
  std::string line;
  AppendJsonLine(line, 4294967295u, RecordOf(fields), std::nullopt);
  EXPECT_EQ(
      "{\"record\":4294967295,\"area\":\"NOTICIAS.ES\",\"from\":\"Juan P\xC3\xA9rez\",\"address\":\"\","
      "\"date\":null,\"to\":\"Linea\\r\\nuno\",\"subject\":\"Reuni\xC3\xB3n de sysops\",\"body\":\"\"}\n",
      line);
}

}  // namespace
}  // namespace dump
