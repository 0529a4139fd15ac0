#include "settings/profile_line.h"

namespace settings {
namespace {

// `name` stands at `offset` of the piece, compared over the name's length, with `end` right after it.
bool NameStandsAt(std::string_view piece, std::size_t offset, std::string_view name, char end) {
  if (piece.size() < offset + name.size() + 1) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Only the ASCII letters fold; every other byte, CP437 letters included, must match exactly.
    if (UpperAsciiLetter(piece[offset + i]) != UpperAsciiLetter(name[i])) return false;
  }
  return piece[offset + name.size()] == end;
}

}  // namespace

bool IsProfileWhitespace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsProfileSectionHeader(std::string_view piece, std::string_view section) {
  return StartsProfileSection(piece) && NameStandsAt(piece, 1, section, ']');
}

long ProfileKeyValueIndex(std::string_view piece, std::string_view key) {
  return NameStandsAt(piece, 0, key, '=') ? static_cast<long>(key.size()) + 1 : 0;
}

}  // namespace settings
