#include "dump/case_folding.h"

#include <array>

namespace dump {
namespace {

// The accented capitals of CP437 that have their small letters in it too.
constexpr struct {
  unsigned char capital, small;
} kAccentedPairs[] = {
    {0x80, 0x87},  // Ç ç
    {0x9A, 0x81},  // Ü ü
    {0x90, 0x82},  // É é
    {0x8E, 0x84},  // Ä ä
    {0x8F, 0x86},  // Å å
    {0x92, 0x91},  // Æ æ
    {0x99, 0x94},  // Ö ö
    {0xA5, 0xA4},  // Ñ ñ
};

std::array<char, 256> MakeFoldTable() {
  std::array<char, 256> table{};
  for (int byte = 0; byte < 256; ++byte) table[byte] = static_cast<char>(byte);
  for (int letter = 'A'; letter <= 'Z'; ++letter) table[letter] = static_cast<char>(letter - 'A' + 'a');
  for (const auto& pair : kAccentedPairs) table[pair.capital] = static_cast<char>(pair.small);
  return table;
}

const std::array<char, 256> kFolded = MakeFoldTable();

}  // namespace

void AppendFolded(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.resize(start + text.size());
  for (std::size_t index = 0; index < text.size(); ++index) {
    out[start + index] = kFolded[static_cast<unsigned char>(text[index])];
  }
}

bool HoldsFolded(std::string_view text, std::string_view foldedNeedle, std::string& scratch) {
  if (foldedNeedle.empty()) return true;
  if (text.size() < foldedNeedle.size()) return false;
  scratch.clear();
  AppendFolded(scratch, text);
  return scratch.find(foldedNeedle) != std::string::npos;
}

}  // namespace dump
