/*
 * Checks the filter's field conditions against one sample record and its body texts against whole
 * memos. A table pairs each set of conditions with the expected answer, and two further tests take
 * a blank DATE and the body, which is matched by a call of its own. Special letters are written as
 * CP437 bytes, the form in which the filter takes its texts.
 */
#include "dump/message_filter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testing/test_record.h"

namespace dump {
namespace {

msgdb::MessageRecord Record() {
  Fields fields;
  // The literal is broken before "ez" because a hex escape takes every hex digit that follows: the
  // e would be read as part of the number, which then no longer fits a byte.
  fields.from =
      "Andr\x82s Ib\xA0\xA4"
      "ez";  // Andrés Ibáñez
  fields.address = "2:343/108";
  fields.date = "19940212";
  fields.to =
      "\x80"
      "esar \x99"
      "rtiz";  // Çesar Örtiz
  fields.subject = "Reuni\xA2n en Madrid";
  return RecordOf(fields);
}

TEST(MessageFilterTest, EveryConditionMustHold) {
  const struct {
    const char* name;
    // Puts the conditions on a fresh filter. The area cases rest on the area that Fields has by
    // default, as Record sets none.
    std::function<void(MessageFilter&)> set;
    bool matches;
  } cases[] = {
      {"no condition", [](MessageFilter&) {}, true},
      {"area anywhere, any case", [](MessageFilter& f) { f.AddArea("cias.e"); }, true},
      {"area not there", [](MessageFilter& f) { f.AddArea("LINUX"); }, false},
      {"the blanks that fill a field are no text", [](MessageFilter& f) { f.AddArea("ES "); }, false},
      {"sender's name, accented capital", [](MessageFilter& f) { f.AddSender("ANDR\x90S"); }, true},  // ANDRÉS
      {"sender's address", [](MessageFilter& f) { f.AddSender("343/108"); }, true},
      {"name and address both searched, neither holds it", [](MessageFilter& f) { f.AddSender("Juan"); }, false},
      {"two senders' texts, one in each field",
       [](MessageFilter& f) {
         f.AddSender("ib\xA0\xA5");  // ibáÑ: both letters fold to their base letters
         f.AddSender("2:343");
       },
       true},
      {"accents do not count, ñ is n", [](MessageFilter& f) { f.AddSender("ANDRES IBANEZ"); }, true},
      {"nor in the field's text", [](MessageFilter& f) { f.AddRecipient("cesar ortiz"); }, true},
      {"recipient, capitals Ç and Ö",
       [](MessageFilter& f) {
         f.AddRecipient(
             "\x87"
             "esar \x94");
       },
       true},
      {"subject", [](MessageFilter& f) { f.AddSubject("REUNI\xA2N"); }, true},
      {"subject and area, one fails",
       [](MessageFilter& f) {
         f.AddSubject("Madrid");
         f.AddArea("HUMOR");
       },
       false},
      {"an empty text holds everywhere", [](MessageFilter& f) { f.AddSubject(""); }, true},
      {"on the first day", [](MessageFilter& f) { f.SetDates("19940212", ""); }, true},
      {"on the last day", [](MessageFilter& f) { f.SetDates("", "19940212"); }, true},
      {"before the range", [](MessageFilter& f) { f.SetDates("19940213", "20241231"); }, false},
      {"after the range", [](MessageFilter& f) { f.SetDates("19900101", "19940211"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Texts can only be added, so a filter kept from case to case would still ask for the earlier
    // ones.
    MessageFilter filter;
    c.set(filter);
    EXPECT_EQ(c.matches, filter.MatchesRecord(Record()));
    EXPECT_FALSE(filter.NeedsBody());
  }
}

TEST(MessageFilterTest, ARecordWithoutADateIsOutsideEveryBound) {
  msgdb::MessageRecord record = Record();
  record.BlankField(msgdb::kDateField);
  MessageFilter filter;
  EXPECT_TRUE(filter.MatchesRecord(record));
  // Only the last date is set: a first date would turn the blanks down by mere order, and the test
  // would pass without the check for digits.
  filter.SetDates("", "99991231");
  EXPECT_FALSE(filter.MatchesRecord(record));  // blanks would sort before every date
}

TEST(MessageFilterTest, BodyTextsAreLookedForInTheWholeMemo) {
  MessageFilter filter;
  filter.AddBodyText(
      "PR\xA2XIMO S\xA0"
      "BADO");  // PRóXIMO SáBADO
  filter.AddBodyText("nodo");
  ASSERT_TRUE(filter.NeedsBody());
  EXPECT_TRUE(
      filter.MatchesBody("Hola\r\nEl pr\xA2ximo s\xA0"
                         "bado, en el NODO.\r\n"));
  // The text has a blank where this body has CR LF, and a line end does not count as a blank.
  EXPECT_FALSE(
      filter.MatchesBody("El pr\xA2ximo\r\ns\xA0"
                         "bado en el nodo\r\n"));  // not across a line end
  // The first text is there but "nodo" is not, and one missing text is enough.
  EXPECT_FALSE(
      filter.MatchesBody("El pr\xA2ximo s\xA0"
                         "bado\r\n"));
}

}  // namespace
}  // namespace dump
