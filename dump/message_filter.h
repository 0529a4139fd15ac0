#ifndef DUMP_MESSAGE_FILTER_H_
#define DUMP_MESSAGE_FILTER_H_

#include <string>
#include <string_view>
#include <vector>

#include "msgdb/message_record.h"

namespace dump {

// Which messages are given: every condition set must hold. Texts are CP437 and are looked for
// anywhere in their field, without regard to case or accents (search_folding.h); the fields without
// the blanks that fill them out.
class MessageFilter {
 public:
  void AddArea(std::string_view text) { AddText(areas, text); }
  // In the sender's name or address.
  void AddSender(std::string_view text) { AddText(senders, text); }
  void AddRecipient(std::string_view text) { AddText(recipients, text); }
  void AddSubject(std::string_view text) { AddText(subjects, text); }
  void AddBodyText(std::string_view text) { AddText(bodyTexts, text); }
  // Bounds on DATE, as YYYYMMDD, both taken in; empty for none. A record whose DATE holds no eight
  // digits is outside any bound.
  void SetDates(const std::string& since, const std::string& until) {
    firstDate = since;
    lastDate = until;
    hasRecordConditions = hasRecordConditions || !since.empty() || !until.empty();
  }

  // Whether the record holds what is asked of its fields; with nothing asked, at once.
  bool MatchesRecord(const msgdb::MessageRecord& record) { return !hasRecordConditions || MatchesFields(record); }
  // Whether a body holds every text asked of the body; only for a record that matches.
  bool NeedsBody() const { return !bodyTexts.empty(); }
  bool MatchesBody(std::string_view body);

 private:
  void AddText(std::vector<std::string>& texts, std::string_view text);
  bool MatchesFields(const msgdb::MessageRecord& record);
  bool FieldHolds(const std::vector<std::string>& texts, std::string_view field);

  std::vector<std::string> areas, senders, recipients, subjects, bodyTexts;  // folded
  std::string firstDate, lastDate;
  bool hasRecordConditions = false;  // a condition on a field of the record
  std::string scratch;
};

}  // namespace dump

#endif  // DUMP_MESSAGE_FILTER_H_
