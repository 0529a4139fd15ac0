#ifndef SETTINGS_PROFILE_LINE_H_
#define SETTINGS_PROFILE_LINE_H_

#include <string_view>

namespace settings {

// A profile file is read in pieces of at most 255 characters: a line longer than that comes as
// several pieces, and each piece is judged as if it were a line of its own.
constexpr long kProfilePieceBytes = 256;  // 255 characters and the zero byte after them

// The letters a to z as A to Z; every other byte, CP437 letters included, as it is. Names in profile
// files match by it, and the date order is upper-cased by it.
inline char UpperAsciiLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Blank, tab, newline, vertical tab, form feed and CR. No byte from 0x80 up counts.
bool IsProfileWhitespace(char c);

// The piece is the header of `section`: "[" at its start, then the name (ASCII letters in either
// case), then "]" at once. Whatever follows the "]" is ignored.
bool IsProfileSectionHeader(std::string_view piece, std::string_view section);

// Whether the piece begins a section at all, and so ends the one being searched.
inline bool StartsProfileSection(std::string_view piece) { return !piece.empty() && piece[0] == '['; }

// The index at which the value of `key` begins when the piece is that key's line (the name at the
// piece's start, letters in either case, and "=" right after it): the key's length + 1. Else 0.
long ProfileKeyValueIndex(std::string_view piece, std::string_view key);

}  // namespace settings

#endif  // SETTINGS_PROFILE_LINE_H_
