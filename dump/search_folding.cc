/*
 * Searches CP437 text by mapping each byte through a 256-entry table, built on first use from the
 * ASCII output's letters. HoldsFolded folds only the text it searches, so the needle must already
 * have passed through AppendFolded: a capital left in it would match nothing.
 */
#include "dump/search_folding.h"

#include <array>

#include "text/output_charset.h"

namespace dump {
namespace {

constexpr unsigned char kCapitalAe = 0x92;  // Æ
constexpr unsigned char kSmallAe = 0x91;    // æ

char SmallAsciiLetter(char letter) {
  return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The base letters are those of the ASCII output, where a user in the C locale reads "Perez" for
// "Pérez": what he sees there finds the message.
std::array<char, 256> MakeFoldTable() {
  const text::OutputCharset ascii = text::OutputCharset::Ascii();
  std::array<char, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view form = ascii.ProgramForm(static_cast<unsigned char>(byte));
    // 0x82 (é) has the form "e" and folds to it; a byte whose form is a sign or several characters
    // keeps its own value.
    const bool isLetter = form.size() == 1 && IsAsciiLetter(form[0]);
    table[byte] = SmallAsciiLetter(isLetter ? form[0] : static_cast<char>(byte));
  }
  // SmallAsciiLetter lowers only A to Z, so this pair needs its own entry, set after the loop,
  // which would overwrite it.
  table[kCapitalAe] = static_cast<char>(kSmallAe);
  return table;
}

const std::array<char, 256>& FoldTable() {
  static const std::array<char, 256> table = MakeFoldTable();
  return table;
}

}  // namespace

void AppendFolded(std::string& out, std::string_view text) {
  const std::array<char, 256>& folded = FoldTable();
  const std::size_t start = out.size();
  out.resize(start + text.size());
  for (std::size_t index = 0; index < text.size(); ++index) {
    // Where char is signed, 0x82 would index the table at -126 without the cast.
    out[start + index] = folded[static_cast<unsigned char>(text[index])];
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
