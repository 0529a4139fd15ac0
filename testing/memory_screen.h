#ifndef TESTING_MEMORY_SCREEN_H_
#define TESTING_MEMORY_SCREEN_H_

#include <string>
#include <string_view>
#include <vector>

#include "terminal/text_screen.h"

namespace terminal {

// A text screen held in memory, for tests. Tests set its cells with Put, and can see every cell,
// the cursor shape, which cells were drawn, and any draw that reached past the screen's edge.
class MemoryScreen : public TextScreen {
 public:
  // Every cell a blank in light grey on black; the cursor normal.
  MemoryScreen(int columns, int rows);

  int Columns() const override { return columns; }
  int Rows() const override { return rows; }
  ScreenCell CellAt(int column, int row) const override;
  void DrawCells(int column, int row, const ScreenCell* cells, int count) override;
  void SetAttributes(int column, int row, unsigned char attribute, int count) override;
  void SetCursor(CursorShape shape) override { cursor = shape; }

  // Sets cells as the editor would have left them; not counted as drawing.
  void Put(int column, int row, std::string_view characters, unsigned char attribute = 0x07);
  // The characters of `count` cells from (column, row) on, along the row.
  std::string Characters(int column, int row, int count) const;
  const std::vector<ScreenCell>& Cells() const { return cells; }
  CursorShape Cursor() const { return cursor; }
  // Whether a draw or an attribute set the cell since the screen was made.
  bool WasDrawn(int column, int row) const;
  // Cells that draws tried to set outside the screen.
  int CellsDrawnOutside() const { return cellsDrawnOutside; }

 private:
  bool Contains(int column, int row) const { return column >= 0 && column < columns && row >= 0 && row < rows; }

  int columns;
  int rows;
  std::vector<ScreenCell> cells;
  std::vector<bool> drawn;
  CursorShape cursor = CursorShape::kNormal;
  int cellsDrawnOutside = 0;
};

}  // namespace terminal

#endif  // TESTING_MEMORY_SCREEN_H_
