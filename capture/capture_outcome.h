#ifndef CAPTURE_CAPTURE_OUTCOME_H_
#define CAPTURE_CAPTURE_OUTCOME_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "build_config.h"

namespace capture {

// How a run of snapmsg ends. Up to kNotStored the value is the exit code itself, and
// MessageCapture::Capture gives one of those; ExitCodeFor gives the exit code of every value, and
// AlertMessageFor the box message that a failure shows before the run ends (kNoScreen shows
// kNoScreenText instead, as a line).
enum class [[nodiscard]] CaptureOutcome : std::uint8_t{
    kStored = 0,          // one record and its memo were stored; the success tones sounded
    kEditorNotShown = 1,  // no header on the screen, or no picture from its source: no file was opened
    kBodyNotOpened = 2,   // MSG.DBF was not touched
    kDateUnreadable = 3,  // nothing was stored; a missing MSG.DBF was created empty
    kMemoNotOpened = 4,   // MSG.DBT can be neither opened nor created, or is refused; nothing was stored
    kTableNotOpened = 5,  // no data directory, or MSG.DBF cannot be opened or created or is no message
                          // table; nothing written
    kNotStored = 6,       // reading the body, writing the memo or the record, or closing failed
    kUsage = 7,           // no body file was named: the usage text; exit code 1, as for kEditorNotShown
    kAnswered = 8,        // --help, -h or --version was answered on standard output; exit code 0
    kNoScreen = 9,        // no source of the editor's screen: no box, since the cells under it could
                          // not be put back; no file was opened; exit code 1, as for kEditorNotShown
};

constexpr int ExitCodeFor(CaptureOutcome outcome) {
  switch (outcome) {
    case CaptureOutcome::kStored:
    case CaptureOutcome::kAnswered:
      return 0;
    case CaptureOutcome::kEditorNotShown:
    case CaptureOutcome::kUsage:
    case CaptureOutcome::kNoScreen:
      return 1;
    case CaptureOutcome::kBodyNotOpened:
      return 2;
    case CaptureOutcome::kDateUnreadable:
      return 3;
    case CaptureOutcome::kMemoNotOpened:
      return 4;
    case CaptureOutcome::kTableNotOpened:
      return 5;
    case CaptureOutcome::kNotStored:
      break;
  }
  return 6;
}

// The messages of the alert box by number, in CP437: AlertBox::Show takes the number.
enum class AlertMessage : std::int16_t {
  kUsage = 0,
  kEditorNotShown = 1,
  kBodyNotOpened = 2,
  kDateUnreadable = 3,
  kMemoNotOpened = 4,
  kTableNotOpened = 5,
  kNotStored = 6,
};

constexpr int kAlertMessageCount = 7;

// The blanks at both ends of messages 1 and 3 belong to them.
constexpr std::array<std::string_view, kAlertMessageCount> alertMessages = {
    "Error en argumentos. Uso: SNAPMSG <fichero>",
    " Error: GoldEd no est\xA0 en pantalla ",  // está
    "Error abriendo el fichero de entrada",
    "     Error leyendo fecha     ",
    "Error abriendo el fichero de salida (MSG.DBT)",
    "Error abriendo el fichero de salida (MSG.DBF)",
    "Error grabando el mensaje en el fichero MSG.DBF",
};
static_assert(alertMessages[1].size() == 35 && alertMessages[3].size() == 29, "one and five blanks at each end");
static_assert(alertMessages[6].size() <= 79, "every message fits an 80-column screen with its frame");

// The message that the outcome shows in the box; none for a run that stored its message or answered
// a standard option, or that found no screen to draw on.
constexpr std::optional<AlertMessage> AlertMessageFor(CaptureOutcome outcome) {
  switch (outcome) {
    case CaptureOutcome::kStored:
    case CaptureOutcome::kAnswered:
    case CaptureOutcome::kNoScreen:
      return std::nullopt;
    case CaptureOutcome::kUsage:
      return AlertMessage::kUsage;
    case CaptureOutcome::kEditorNotShown:
      return AlertMessage::kEditorNotShown;
    case CaptureOutcome::kBodyNotOpened:
      return AlertMessage::kBodyNotOpened;
    case CaptureOutcome::kDateUnreadable:
      return AlertMessage::kDateUnreadable;
    case CaptureOutcome::kMemoNotOpened:
      return AlertMessage::kMemoNotOpened;
    case CaptureOutcome::kTableNotOpened:
      return AlertMessage::kTableNotOpened;
    case CaptureOutcome::kNotStored:
      break;
  }
  return AlertMessage::kNotStored;
}

// What kNoScreen writes on standard error after "snapmsg: ", with the error tone: where the program
// can read the editor's screen.
constexpr std::string_view kNoScreenText =
    "no se puede leer la pantalla: ejecute el editor dentro de tmux o en una consola de Linux";

// The title in the box's top border, a blank at each end.
constexpr std::string_view kAlertTitle = " SNAPMSG " ARCHIVE_VERSION " ";

}  // namespace capture

#endif  // CAPTURE_CAPTURE_OUTCOME_H_
