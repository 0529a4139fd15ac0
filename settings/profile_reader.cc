#include "settings/profile_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "settings/profile_line.h"

namespace settings {
namespace {

constexpr const char* kWinIniPath = "win.ini";

// Opens the file, looks for the key and closes the file again. Returns ProfileFindKey's index, with
// the key's piece in `line`; 0 also when the file cannot be opened.
long FindKeyInFile(platform::FileSystem& fileSystem, std::string_view section, std::string_view key,
                   char (&line)[kProfilePieceBytes], const std::string& fileName) {
  std::unique_ptr<platform::File> file = fileSystem.Open(fileName, platform::OpenMode::kRead);
  if (!file) return 0;
  platform::DosTextReader reader(std::move(file));
  const long index = ProfileFindKey(section, key, line, kProfilePieceBytes, reader);
  (void)reader.Close();  // nothing was written, so a failing close loses nothing
  return index;
}

// The value after "=" as a string: a zero byte of the file ends it, as it ends the piece's text.
std::string_view TakeStringValue(const char* text) {
  std::string_view value(text);
  if (!value.empty() && value[0] == '"') {
    // A quoted value keeps both quotes, and a ';' inside them is part of it.
    const std::size_t closingQuote = value.find('"', 1);
    if (closingQuote != std::string_view::npos) value = value.substr(0, closingQuote + 1);
  } else {
    const std::size_t comment = value.find(';');
    if (comment != std::string_view::npos) value = value.substr(0, comment);
  }
  while (!value.empty() && IsProfileWhitespace(value.back())) value.remove_suffix(1);
  return value;
}

// The number rule: knows neither quotes nor comments, and gives 0 when no digit follows the sign.
std::int16_t TakeIntValue(const char* text) {
  while (IsProfileWhitespace(*text)) ++text;
  bool isNegative = false;
  if (*text == '+' || *text == '-') isNegative = *text++ == '-';
  // Unsigned, so that a long run of digits wraps around 32 bits instead of overflowing.
  std::uint32_t number = 0;
  for (; *text >= '0' && *text <= '9'; ++text) number = number * 10u + static_cast<std::uint32_t>(*text - '0');
  if (isNegative) number = 0u - number;
  const std::int32_t low = static_cast<std::int32_t>(number & 0xFFFFu);
  return static_cast<std::int16_t>(low >= 0x8000 ? low - 0x10000 : low);
}

}  // namespace

long ProfileFindKey(std::string_view section, std::string_view key, char* line, long lineSize,
                    platform::DosTextReader& file) {
  if (lineSize < 2) return 0;
  bool isInSection = false;
  for (;;) {
    const long length = file.ReadPiece(line, lineSize);
    if (length == 0) return 0;  // the end of the text, or a read error
    const std::string_view piece(line, static_cast<std::size_t>(length));
    if (!isInSection) {
      // Only the first header of the section counts: once inside, the search ends with it.
      isInSection = IsProfileSectionHeader(piece, section);
      continue;
    }
    if (StartsProfileSection(piece)) return 0;
    const long index = ProfileKeyValueIndex(piece, key);
    if (index != 0) return index;
  }
}

std::int16_t ProfileGetInt(platform::FileSystem& fileSystem, std::string_view section, std::string_view key,
                           std::int16_t defaultValue, const std::string& fileName) {
  char line[kProfilePieceBytes];
  const long index = FindKeyInFile(fileSystem, section, key, line, fileName);
  return index == 0 ? defaultValue : TakeIntValue(line + index);
}

long ProfileGetString(platform::FileSystem& fileSystem, std::string_view section, std::string_view key,
                      const char* defaultValue, char* output, long size, const std::string& fileName) {
  if (size <= 0) return 0;
  char line[kProfilePieceBytes];
  const long index = FindKeyInFile(fileSystem, section, key, line, fileName);
  const std::string_view value = index != 0                ? TakeStringValue(line + index)
                                 : defaultValue != nullptr ? std::string_view(defaultValue)
                                                           : std::string_view();
  const std::size_t length = std::min(value.size(), static_cast<std::size_t>(size - 1));
  // memmove: the default may be the output buffer itself.
  if (length > 0) std::memmove(output, value.data(), length);
  output[length] = '\0';
  return static_cast<long>(length);
}

std::int16_t ProfileGetIntWinIni(platform::FileSystem& fileSystem, std::string_view section, std::string_view key,
                                 std::int16_t defaultValue) {
  return ProfileGetInt(fileSystem, section, key, defaultValue, kWinIniPath);
}

long ProfileGetStringWinIni(platform::FileSystem& fileSystem, std::string_view section, std::string_view key,
                            const char* defaultValue, char* output, long size) {
  return ProfileGetString(fileSystem, section, key, defaultValue, output, size, kWinIniPath);
}

}  // namespace settings
