#include "import/export_parser.h"

#include <cassert>
#include <cstring>

#include "editor_header/header_fields.h"

namespace import {
namespace {

bool IsBlankText(std::string_view text) {
  for (const char c : text) {
    if (c != ' ' && (c < '\t' || c > '\r')) return false;
  }
  return true;
}

}  // namespace

ExportParser::ExportParser(platform::Cp437TextReader& exportText, const settings::Settings& programSettings)
    : text(exportText), settings(programSettings) {}

bool ExportParser::ReadChunk() {
  for (;;) {
    // The piece goes straight to `rest`, which a piece passed over leaves to the next one.
    if (!text.NextPiece(rest, restEndsLine)) {
      chunkOpen = false;
      rest = {};
      return false;
    }
    const bool startsLine = atLineStart;
    atLineStart = restEndsLine;
    if (passingOverLine) {
      passingOverLine = !restEndsLine;
      continue;
    }
    chunkOpen = true;
    chunkStartsLine = startsLine;
    return true;
  }
}

bool ExportParser::KeepTopLine() {
  editor_header::TopLine top;
  if (!editor_header::ReadTopLine(rest, family, top)) return false;
  if (family == editor_header::TopLineFamily::kAny) family = top.family;
  static_assert(sizeof pendingArea == editor_header::kAreaLongest, "room for the longest area");
  std::memcpy(pendingArea, top.area.data(), top.area.size());
  pendingTopLine = top;
  pendingTopLine.area = std::string_view(pendingArea, top.area.size());
  hasPendingTopLine = true;
  chunkOpen = false;
  rest = {};
  return true;
}

ExportParser::Met ExportParser::NextWholeLine(std::string_view& line) {
  assert(!chunkOpen && "whole lines follow whole lines");
  if (!ReadChunk()) return Met::kEnd;
  if (TakeTopLine()) return Met::kTopLine;
  line = rest;
  passingOverLine = !restEndsLine;  // the next read passes over the rest of it
  chunkOpen = false;
  rest = {};
  return Met::kLine;
}

bool ExportParser::FindTopLine() {
  if (hasPendingTopLine) {
    hasPendingTopLine = false;
    return true;
  }
  // What is left of a rejected message is passed over.
  while (ReadChunk()) {
    if (TakeTopLine()) {
      hasPendingTopLine = false;
      return true;
    }
    if (!IsBlankText(rest)) textOutsideMessages = true;
  }
  return false;
}

std::optional<HeaderResult> ExportParser::NextMessage(msgdb::MessageRecord& record) {
  messageEnded = true;
  linesJustTaken = false;
  if (!FindTopLine()) return std::nullopt;
  ++messagesFound;
  messageEnded = false;

  // Nothing of the previous message may reach this one.
  record.Blank();
  editor_header::TakeArea(pendingTopLine.area, record);
  const bool classic = pendingTopLine.IsClassic();
  const bool searchDate = settings::SearchesDate(settings, classic);

  for (int row = editor_header::kMessageRow; row <= editor_header::kBottomRow; ++row) {
    std::string_view line;
    if ((classic ? NextPiece(line) : NextWholeLine(line)) != Met::kLine) {
      messageEnded = true;
      if (ReadFailed()) return std::nullopt;
      // A message cut short keeps the error of the first header line it lacks; one that has its
      // subject is stored with an empty body.
      switch (row) {
        case editor_header::kMessageRow:
        case editor_header::kFromRow:
          return HeaderResult::kBadFrom;
        case editor_header::kToRow:
          return HeaderResult::kBadTo;
        case editor_header::kSubjectRow:
          return HeaderResult::kBadSubject;
        default:
          return HeaderResult::kRead;
      }
    }
    switch (row) {
      case editor_header::kFromRow:
        switch (editor_header::ReadFromLine(line, settings, searchDate, record)) {
          case editor_header::FromLineResult::kRead:
            break;
          case editor_header::FromLineResult::kNoMark:
            return HeaderResult::kBadFrom;
          case editor_header::FromLineResult::kDateUnreadable:
            return HeaderResult::kBadDate;
        }
        break;
      case editor_header::kToRow:
        if (!editor_header::ReadToLine(line, record)) return HeaderResult::kBadTo;
        break;
      case editor_header::kSubjectRow:
        if (!editor_header::ReadSubjectLine(line, record)) return HeaderResult::kBadSubject;
        break;
      default:
        break;  // the Msg line and the bottom line are not read
    }
  }
  return HeaderResult::kRead;
}

}  // namespace import
