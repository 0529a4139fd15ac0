#include "capture/capture_program.h"

#include "capture/alert_messages.h"

namespace capture {

ExitCode RunSnapmsg(const std::vector<std::string>& arguments, std::string programPath,
                    platform::FileSystem& fileSystem, settings::Settings& settings, AlertBox& alertBox,
                    MessageCapture& capture) {
  // Before the arguments are looked at, so that even the usage box has the configured colours.
  // Load leaves the settings file's path in programPath, in the same directory as MSG.DBF.
  (void)settings.Load(fileSystem, programPath);  // always 0: a missing file leaves the defaults
  if (arguments.empty()) {
    alertBox.Show(static_cast<std::int16_t>(AlertMessage::kUsage));
    return ExitCode::kUsage;
  }
  // The name is used as typed: on Linux another case is another file.
  return static_cast<ExitCode>(capture.Capture(arguments[0], programPath));
}

}  // namespace capture
