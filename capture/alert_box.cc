#include "capture/alert_box.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "capture/capture_outcome.h"
#include "text/console_text.h"

namespace capture {
namespace {

// The frame in CP437.
constexpr unsigned char kTopLeft = 0xDA;      // ┌
constexpr unsigned char kTopRight = 0xBF;     // ┐
constexpr unsigned char kBottomLeft = 0xC0;   // └
constexpr unsigned char kBottomRight = 0xD9;  // ┘
constexpr unsigned char kHorizontal = 0xC4;   // ─
constexpr unsigned char kVertical = 0xB3;     // │

// A box is the message with a blank and a border on each side, and two columns of shadow.
constexpr int kBoxExtraColumns = 5;
constexpr int kFrameRows = 3;
constexpr int kMessageOffset = 2;  // from the left border to the message
constexpr int kShadowColumns = 2;
// The title's column on an 80-column screen, where the top border of every box holds it whole.
constexpr int kTitleColumn = 26;

constexpr int kErrorToneHz = 300;
constexpr int kErrorToneMs = 300;

unsigned char Attribute(std::int16_t colour) { return static_cast<unsigned char>(colour & 0xFF); }

// Draws cells along a row from `column` on, leaving out those outside the screen and, when given,
// outside the columns from `firstAllowed` to `lastAllowed`.
void DrawClipped(terminal::TextScreen& screen, int column, int row, const std::vector<terminal::ScreenCell>& cells,
                 int firstAllowed = 0, int lastAllowed = -1) {
  if (row < 0 || row >= screen.Rows()) return;
  if (lastAllowed < 0) lastAllowed = screen.Columns() - 1;
  const int first = std::max({0, firstAllowed, column});
  const int last = std::min({screen.Columns() - 1, lastAllowed, column + static_cast<int>(cells.size()) - 1});
  if (first > last) return;
  screen.DrawCells(first, row, cells.data() + (first - column), last - first + 1);
}

// Gives the cells from `fromColumn` to `toColumn` of a row the attribute, keeping their characters.
void Shade(terminal::TextScreen& screen, int fromColumn, int toColumn, int row, unsigned char attribute) {
  if (row < 0 || row >= screen.Rows()) return;
  const int first = std::max(0, fromColumn);
  const int last = std::min(screen.Columns() - 1, toColumn);
  if (first <= last) screen.SetAttributes(first, row, attribute, last - first + 1);
}

std::vector<terminal::ScreenCell> Line(unsigned char leftCharacter, unsigned char fill, unsigned char rightCharacter,
                                       int innerCount, unsigned char borderAttribute, unsigned char fillAttribute) {
  std::vector<terminal::ScreenCell> cells;
  cells.push_back({leftCharacter, borderAttribute});
  for (int index = 0; index < innerCount; ++index) cells.push_back({fill, fillAttribute});
  cells.push_back({rightCharacter, borderAttribute});
  return cells;
}

std::vector<terminal::ScreenCell> Text(std::string_view text, unsigned char attribute) {
  std::vector<terminal::ScreenCell> cells;
  for (char c : text) cells.push_back({static_cast<unsigned char>(c), attribute});
  return cells;
}

}  // namespace

BoxGeometry::BoxGeometry(int messageLength, int columns, int rows) {
  const int width = messageLength + kBoxExtraColumns;
  // Integer division truncates toward zero, also for a screen narrower than the box.
  left = (columns - width) / 2;
  top = (rows - kFrameRows) / 2;
  right = left + width - kShadowColumns;
  bottom = top + kFrameRows - 1;
  saveRight = right + kShadowColumns;
  saveBottom = bottom + 1;
  // Column 26 only while the whole title lies between the corners; else centred between them, so
  // that the title never lands outside the cells that are put back.
  const int titleLength = static_cast<int>(kAlertTitle.size());
  const int borderLength = right - left - 1;
  if (kTitleColumn > left && kTitleColumn + titleLength - 1 < right) {
    titleColumn = kTitleColumn;
  } else {
    titleColumn = left + 1 + std::max(0, (borderLength - titleLength) / 2);
  }
}

void DrawFrame(terminal::TextScreen& screen, const settings::Settings& settings, std::int16_t left, std::int16_t top,
               std::int16_t right, std::int16_t bottom) {
  const unsigned char frame = Attribute(settings.frameColour);
  const unsigned char interior = Attribute(settings.interiorColour);
  const unsigned char shadow = Attribute(settings.shadowColour);
  const int inner = right - left - 1;
  DrawClipped(screen, left, top, Line(kTopLeft, kHorizontal, kTopRight, inner, frame, frame));
  for (int row = top + 1; row < bottom; ++row) {
    DrawClipped(screen, left, row, Line(kVertical, ' ', kVertical, inner, frame, interior));
    Shade(screen, right + 1, right + kShadowColumns, row, shadow);
  }
  DrawClipped(screen, left, bottom, Line(kBottomLeft, kHorizontal, kBottomRight, inner, frame, frame));
  Shade(screen, right + 1, right + kShadowColumns, bottom, shadow);
  Shade(screen, left + kShadowColumns, right + kShadowColumns, bottom + 1, shadow);
}

AlertBox::AlertBox(terminal::Terminal* userTerminal, bool screenSourceFound, platform::Console& errorConsole,
                   const settings::Settings& boxSettings)
    : terminal(userTerminal), hasScreenSource(screenSourceFound), errors(errorConsole), settings(boxSettings) {}

void AlertBox::SoundError() {
  if (terminal == nullptr || !settings.soundError) return;
  terminal->speaker.Tone(kErrorToneHz, kErrorToneMs);
  terminal->speaker.Silence();
}

void AlertBox::ShowLine(std::string_view text) {
  platform::Print(errors, "snapmsg: %s\n", {text::ProgramText(text)});
  SoundError();
}

void AlertBox::Show(std::int16_t index) {
  if (index < 0 || index >= kAlertMessageCount) return;
  const std::string_view message = alertMessages[static_cast<std::size_t>(index)];
  if (terminal == nullptr || !hasScreenSource) {
    // A line of its own: the blanks that pad the message inside the box do not belong to it.
    const auto first = message.find_first_not_of(' ');
    ShowLine(first == std::string_view::npos ? std::string_view()
                                             : message.substr(first, message.find_last_not_of(' ') - first + 1));
    return;
  }
  terminal::TextScreen& screen = terminal->screen;
  const BoxGeometry box(static_cast<int>(message.size()), screen.Columns(), screen.Rows());

  std::vector<std::vector<terminal::ScreenCell>> saved;
  for (int row = box.top; row <= box.saveBottom; ++row) {
    saved.emplace_back();
    for (int column = box.left; column <= box.saveRight; ++column) saved.back().push_back(screen.CellAt(column, row));
  }

  DrawFrame(screen, settings, static_cast<std::int16_t>(box.left), static_cast<std::int16_t>(box.top),
            static_cast<std::int16_t>(box.right), static_cast<std::int16_t>(box.bottom));
  DrawClipped(screen, box.titleColumn, box.top, Text(kAlertTitle, Attribute(settings.frameColour)), box.left + 1,
              box.right - 1);
  DrawClipped(screen, box.left + kMessageOffset, box.top + 1, Text(message, Attribute(settings.interiorColour)));

  SoundError();
  screen.SetCursor(terminal::CursorShape::kHidden);
  (void)terminal->keyboard.ReadKey();  // any key will do, and no key at all must not keep the box up
  screen.SetCursor(terminal::CursorShape::kNormal);

  for (int row = box.top; row <= box.saveBottom; ++row) {
    DrawClipped(screen, box.left, row, saved[static_cast<std::size_t>(row - box.top)]);
  }
}

}  // namespace capture
