#ifndef CAPTURE_ALERT_MESSAGES_H_
#define CAPTURE_ALERT_MESSAGES_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "build_config.h"
#include "capture/capture_result.h"

namespace capture {

// The messages of the alert box by number, in CP437. Each failed capture shows the message of its
// own number (AlertMessageFor); the usage text ends the program with the exit code 1.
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

// The message that a failed capture shows before it ends.
constexpr AlertMessage AlertMessageFor(CaptureResult failure) {
  switch (failure) {
    case CaptureResult::kEditorNotShown:
      return AlertMessage::kEditorNotShown;
    case CaptureResult::kBodyNotOpened:
      return AlertMessage::kBodyNotOpened;
    case CaptureResult::kDateUnreadable:
      return AlertMessage::kDateUnreadable;
    case CaptureResult::kMemoNotOpened:
      return AlertMessage::kMemoNotOpened;
    case CaptureResult::kTableNotOpened:
      return AlertMessage::kTableNotOpened;
    case CaptureResult::kStored:  // shows no message: never asked
    case CaptureResult::kNotStored:
      break;
  }
  return AlertMessage::kNotStored;
}

// The title in the box's top border, a blank at each end.
constexpr std::string_view kAlertTitle = " SNAPMSG " ARCHIVE_VERSION " ";

}  // namespace capture

#endif  // CAPTURE_ALERT_MESSAGES_H_
