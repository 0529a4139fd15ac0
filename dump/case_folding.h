#ifndef DUMP_CASE_FOLDING_H_
#define DUMP_CASE_FOLDING_H_

#include <string>
#include <string_view>

namespace dump {

// CP437 text in one case, to match without regard to it: the ASCII capitals and the accented
// capitals of the code page (Ç Ü É Ä Å Æ Ö Ñ) become their small letters. Letters whose other case
// the code page lacks (á í ó ú...) stay as they are.
void AppendFolded(std::string& out, std::string_view text);

// Whether `text` holds `foldedNeedle`, which AppendFolded made, without regard to case. `scratch`
// is room for the folded text, kept between calls.
bool HoldsFolded(std::string_view text, std::string_view foldedNeedle, std::string& scratch);

}  // namespace dump

#endif  // DUMP_CASE_FOLDING_H_
