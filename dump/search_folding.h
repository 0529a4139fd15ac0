#ifndef DUMP_SEARCH_FOLDING_H_
#define DUMP_SEARCH_FOLDING_H_

#include <string>
#include <string_view>

namespace dump {

// CP437 text as a search compares it, without regard to case or accents: the ASCII capitals become
// their small letters, and every accented letter of the code page its base letter, in small (É and
// é become e, Ñ and ñ n, Ç and ç c): the letter that the output in ASCII shows for it. Æ becomes æ;
// every other byte (ß, ª, box lines) stays itself. Each byte gives one byte.
void AppendFolded(std::string& out, std::string_view text);

// Whether `text` holds `foldedNeedle`, which AppendFolded made, without regard to case or accents.
// `scratch` is room for the folded text, kept between calls.
bool HoldsFolded(std::string_view text, std::string_view foldedNeedle, std::string& scratch);

}  // namespace dump

#endif  // DUMP_SEARCH_FOLDING_H_
