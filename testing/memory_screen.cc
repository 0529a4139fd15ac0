/*
 * Holds the screen row by row in one vector, with a drawn flag at the same index of a second.
 * DrawCells and SetAttributes update both and count cells outside the screen; Put changes cells
 * alone. Contains comes before any indexing, since a column past the right edge would land in the
 * next row.
 */
#include "testing/memory_screen.h"

#include <cstddef>

namespace terminal {

// The flags take their size from cells, so cells must stay declared before drawn.
MemoryScreen::MemoryScreen(int screenColumns, int screenRows)
    : columns(screenColumns),
      rows(screenRows),
      cells(static_cast<std::size_t>(screenColumns * screenRows)),
      drawn(cells.size(), false) {}

ScreenCell MemoryScreen::CellAt(int column, int row) const {
  // Characters relies on this: positions outside give NULs, so its result keeps the length asked
  // for.
  if (!Contains(column, row)) return ScreenCell{0, 0};
  return cells[static_cast<std::size_t>(row * columns + column)];
}

void MemoryScreen::DrawCells(int column, int row, const ScreenCell* newCells, int count) {
  for (int index = 0; index < count; ++index) {
    // Tested per cell, so a run over the edge is clipped: with 80 columns, 4 cells from column 78
    // set two and count two.
    if (!Contains(column + index, row)) {
      ++cellsDrawnOutside;
      continue;
    }
    const auto at = static_cast<std::size_t>(row * columns + column + index);
    cells[at] = newCells[index];
    drawn[at] = true;
  }
}

void MemoryScreen::SetAttributes(int column, int row, unsigned char attribute, int count) {
  for (int index = 0; index < count; ++index) {
    if (!Contains(column + index, row)) {
      ++cellsDrawnOutside;
      continue;
    }
    const auto at = static_cast<std::size_t>(row * columns + column + index);
    cells[at].attribute = attribute;
    drawn[at] = true;
  }
}

void MemoryScreen::Put(int column, int row, std::string_view characters, unsigned char attribute) {
  for (std::size_t index = 0; index < characters.size(); ++index) {
    const int at = column + static_cast<int>(index);
    if (!Contains(at, row)) continue;
    cells[static_cast<std::size_t>(row * columns + at)] = {static_cast<unsigned char>(characters[index]), attribute};
  }
}

std::string MemoryScreen::Characters(int column, int row, int count) const {
  std::string text;
  for (int index = 0; index < count; ++index) text += static_cast<char>(CellAt(column + index, row).character);
  return text;
}

bool MemoryScreen::WasDrawn(int column, int row) const {
  return Contains(column, row) && drawn[static_cast<std::size_t>(row * columns + column)];
}

}  // namespace terminal
