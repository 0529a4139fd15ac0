#include "capture/capture_program.h"

#include "capture/alert_messages.h"
#include "capture/capture_texts.h"
#include "platform/console_text.h"

namespace capture {

bool AnswerHelpOrVersion(const std::vector<std::string>& arguments, platform::Console& output) {
  if (arguments.empty()) return false;
  if (arguments[0] == "--help" || arguments[0] == "-h") {
    platform::Print(output, capture_texts::kHelp);
    return true;
  }
  if (arguments[0] == "--version") {
    platform::Print(output, capture_texts::kVersion);
    return true;
  }
  return false;
}

ExitCode RunSnapmsg(const std::vector<std::string>& arguments, const platform::ProgramLocation& location,
                    platform::FileSystem& fileSystem, platform::DirectoryMaker& directories,
                    settings::Settings& settings, AlertBox& alertBox, MessageCapture& capture) {
  // Before the arguments are looked at, so that even the usage box has the configured colours.
  // Load leaves the settings file's path in programPath, in the same directory as MSG.DBF.
  std::string programPath = location.programPath;
  (void)settings.Load(fileSystem, programPath);  // always 0: a missing file leaves the defaults
  if (arguments.empty()) {
    alertBox.Show(static_cast<std::int16_t>(AlertMessage::kUsage));
    return ExitCode::kUsage;
  }
  if (location.inDataDirectory && !directories.MakeDirectories(location.dataDirectory)) {
    // Without its directory there is no MSG.DBF to open.
    alertBox.Show(static_cast<std::int16_t>(AlertMessage::kTableNotOpened));
    return ExitCode::kTableNotOpened;
  }
  // The name is used as typed: on Linux another case is another file.
  return static_cast<ExitCode>(capture.Capture(arguments[0], programPath));
}

}  // namespace capture
