/*
 * Folds each search text once as it is added, then tests a record's date and fields and, in a call
 * of its own, a body, stopping at the first condition that fails.
 */
#include "dump/message_filter.h"

#include "dump/field_text.h"
#include "dump/search_folding.h"

namespace dump {
namespace {

bool IsDate(std::string_view date) {
  for (const char c : date) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

// The list is told apart by its address: a body text leaves hasRecordConditions as it is, so a
// search of bodies alone skips MatchesFields.
void MessageFilter::AddText(std::vector<std::string>& texts, std::string_view text) {
  std::string folded;
  AppendFolded(folded, text);
  texts.push_back(folded);
  hasRecordConditions = hasRecordConditions || &texts != &bodyTexts;
}

bool MessageFilter::FieldHolds(const std::vector<std::string>& texts, std::string_view field) {
  for (const std::string& text : texts) {
    if (!HoldsFolded(field, text, scratch)) return false;
  }
  return true;
}

bool MessageFilter::MatchesFields(const msgdb::MessageRecord& record) {
  if (!firstDate.empty() || !lastDate.empty()) {
    const std::string_view date = record.Text(msgdb::kDateField);
    // Text order is day order only among digits; a blank DATE sorts below "19940212" and would
    // pass a last date set alone.
    if (!IsDate(date)) return false;
    if (!firstDate.empty() && date < firstDate) return false;
    if (!lastDate.empty() && date > lastDate) return false;
  }
  if (!FieldHolds(areas, WithoutFill(record.Text(msgdb::kAreaField)))) return false;
  const std::string_view name = WithoutFill(record.Text(msgdb::kFromField));
  const std::string_view address = WithoutFill(record.Text(msgdb::kFromAddressField));
  // Each text may be in either field: "ib" in the name and "2:343" in the address match together,
  // which FieldHolds on one field would refuse.
  for (const std::string& text : senders) {
    if (!HoldsFolded(name, text, scratch) && !HoldsFolded(address, text, scratch)) return false;
  }
  return FieldHolds(recipients, WithoutFill(record.Text(msgdb::kToField))) &&
         FieldHolds(subjects, WithoutFill(record.Text(msgdb::kSubjectField)));
}

bool MessageFilter::MatchesBody(std::string_view body) { return FieldHolds(bodyTexts, body); }

}  // namespace dump
