#ifndef CAPTURE_CAPTURE_PROGRAM_H_
#define CAPTURE_CAPTURE_PROGRAM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "capture/alert_box.h"
#include "capture/message_capture.h"
#include "platform/file_system.h"
#include "settings/settings.h"

namespace capture {

// Exit codes of snapmsg. Each failure has shown the alert message of the same number first.
enum class ExitCode : std::uint8_t {
  kStored = 0,
  kUsage = 1,  // no argument
  kEditorNotShown = 1,
  kBodyNotOpened = 2,
  kDateUnreadable = 3,
  kMemoNotOpened = 4,
  kTableNotOpened = 5,
  kNotStored = 6,
};

// One run of snapmsg after the platform is built: loads SNAPMSG.INI beside the program into
// `settings` (which `alertBox` and `capture` read), then stores the message whose body file is the
// first of `arguments` (those after the program's path; the rest are ignored).
ExitCode RunSnapmsg(const std::vector<std::string>& arguments, std::string programPath,
                    platform::FileSystem& fileSystem, settings::Settings& settings, AlertBox& alertBox,
                    MessageCapture& capture);

}  // namespace capture

#endif  // CAPTURE_CAPTURE_PROGRAM_H_
