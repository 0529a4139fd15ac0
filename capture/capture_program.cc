#include "capture/capture_program.h"

#include <cstdint>
#include <optional>
#include <string>

#include "capture/capture_outcome.h"
#include "capture/capture_texts.h"

namespace capture {
namespace {

CaptureOutcome Store(const CaptureRequest& request, const platform::ProgramLocation& location,
                     platform::DirectoryMaker& directories, MessageCapture& capture) {
  if (!request.bodyName) return CaptureOutcome::kUsage;
  // Without its directory there is no MSG.DBF to open.
  if (location.inDataDirectory && !directories.MakeDirectories(location.dataDirectory)) {
    return CaptureOutcome::kTableNotOpened;
  }
  // The name is used as typed: on Linux another case is another file.
  return capture.Capture(*request.bodyName, location.programPath);
}

}  // namespace

bool AnswerStandardOption(const CaptureRequest& request, platform::Console& output) {
  switch (request.standardOption) {
    case platform::StandardOption::kNone:
      return false;
    case platform::StandardOption::kHelp:
      platform::Print(output, capture_texts::kHelp);
      return true;
    case platform::StandardOption::kVersion:
      platform::Print(output, capture_texts::kVersion);
      return true;
  }
  return false;
}

int RunSnapmsg(const CaptureRequest& request, const platform::ProgramLocation& location,
               platform::FileSystem& fileSystem, platform::DirectoryMaker& directories, settings::Settings& settings,
               AlertBox& alertBox, MessageCapture& capture) {
  // Before the request is looked at, so that even the usage box has the configured colours.
  // Load turns the path it is given into that of SNAPMSG.INI, in the program directory.
  std::string settingsPath = location.programPath;
  (void)settings.Load(fileSystem, settingsPath);  // always 0: a missing file leaves the defaults
  const CaptureOutcome outcome = Store(request, location, directories, capture);
  if (const std::optional<AlertMessage> message = AlertMessageFor(outcome)) {
    alertBox.Show(static_cast<std::int16_t>(*message));
  }
  return ExitCodeFor(outcome);
}

}  // namespace capture
