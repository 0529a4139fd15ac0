#include "capture/capture_program.h"

#include "capture/alert_messages.h"
#include "capture/capture_texts.h"
#include "text/console_text.h"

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

int RunSnapmsg(const std::vector<std::string>& arguments, const platform::ProgramLocation& location,
               platform::FileSystem& fileSystem, platform::DirectoryMaker& directories, settings::Settings& settings,
               AlertBox& alertBox, MessageCapture& capture) {
  // Before the arguments are looked at, so that even the usage box has the configured colours.
  // Load turns the path it is given into that of SNAPMSG.INI, in the program directory.
  std::string settingsPath = location.programPath;
  (void)settings.Load(fileSystem, settingsPath);  // always 0: a missing file leaves the defaults
  if (arguments.empty()) {
    alertBox.Show(static_cast<std::int16_t>(AlertMessage::kUsage));
    return kUsageExitCode;
  }
  CaptureResult result;
  if (location.inDataDirectory && !directories.MakeDirectories(location.dataDirectory)) {
    // Without its directory there is no MSG.DBF to open.
    result = CaptureResult::kTableNotOpened;
    alertBox.Show(static_cast<std::int16_t>(AlertMessageFor(result)));
  } else {
    // The name is used as typed: on Linux another case is another file.
    result = capture.Capture(arguments[0], location.programPath);
  }
  return static_cast<int>(result);
}

}  // namespace capture
