/*
 * Appends a record as one line of JSON, member by member, straight to the caller's string. CP437
 * text is turned byte by byte through a table of 256 finished forms, UTF-8 or escape, built once
 * on first use. Fields lose their fill before that; the memo keeps its blanks.
 */
#include "dump/json_line.h"

#include <array>

#include "dump/field_text.h"
#include "text/cp437.h"

namespace dump {
namespace {

// The form of each CP437 byte inside a JSON string.
std::array<std::string, 256> MakeJsonForms() {
  constexpr char kHexDigits[] = "0123456789abcdef";
  std::array<std::string, 256> forms;
  // An int, since an unsigned char could never reach 256 and the loop would not end.
  for (int index = 0; index < 256; ++index) {
    const auto byte = static_cast<unsigned char>(index);
    if (byte < 0x20 || byte == 0x7F) {
      forms[byte] = std::string("\\u00") + kHexDigits[byte >> 4] + kHexDigits[byte & 0xF];
    } else {
      forms[byte] = std::string(text::Cp437ToUtf8(byte));
    }
  }
  forms['"'] = "\\\"";
  forms['\\'] = "\\\\";
  forms['\b'] = "\\b";
  forms['\t'] = "\\t";
  forms['\n'] = "\\n";
  forms['\f'] = "\\f";
  forms['\r'] = "\\r";
  return forms;
}

const std::array<std::string, 256>& JsonForms() {
  static const std::array<std::string, 256> forms = MakeJsonForms();
  return forms;
}

// A member of the object with its CP437 text as a string; in a memo, CR LF ends a line.
void AppendMember(std::string& out, const char* name, std::string_view cp437, bool isMemo = false) {
  const std::array<std::string, 256>& forms = JsonForms();
  // The comma comes first, so a member must already stand in the object; `name` goes in unescaped.
  out += ",\"";
  out += name;
  out += "\":\"";
  for (std::size_t at = 0; at < cp437.size(); ++at) {
    // The pair gives a single \n; a CR alone, even as the memo's last byte, falls through to its
    // own \r.
    if (isMemo && cp437[at] == '\r' && at + 1 < cp437.size() && cp437[at + 1] == '\n') {
      out += "\\n";
      ++at;
      continue;
    }
    // Where char is signed, a byte from 0x80 on would be a negative index without the cast.
    out += forms[static_cast<unsigned char>(cp437[at])];
  }
  out += '"';
}

// Tests digits, not the calendar: 19941399 passes.
bool IsEightDigits(std::string_view date) {
  if (date.size() != 8) return false;
  for (const char c : date) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

void AppendJsonLine(std::string& out, std::uint32_t number, const msgdb::MessageRecord& record,
                    std::optional<std::string_view> memo) {
  out += "{\"record\":";
  out += std::to_string(number);
  AppendMember(out, "area", WithoutFill(record.Text(msgdb::kAreaField)));
  AppendMember(out, "from", WithoutFill(record.Text(msgdb::kFromField)));
  AppendMember(out, "address", WithoutFill(record.Text(msgdb::kFromAddressField)));
  const std::string_view date = record.Text(msgdb::kDateField);
  static_assert(msgdb::kDateField.width == 8, "YYYYMMDD");
  if (IsEightDigits(date)) {
    out += ",\"date\":\"";
    out.append(date.substr(0, 4)).append("-").append(date.substr(4, 2)).append("-").append(date.substr(6, 2));
    out += '"';
  } else {
    out += ",\"date\":null";
  }
  AppendMember(out, "to", WithoutFill(record.Text(msgdb::kToField)));
  AppendMember(out, "subject", WithoutFill(record.Text(msgdb::kSubjectField)));
  AppendMember(out, "body", memo.value_or(std::string_view()), true);
  out += "}\n";
}

}  // namespace dump
