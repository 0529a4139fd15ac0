#include "capture/capture_program.h"

#include <cstdint>
#include <optional>
#include <string>

#include "capture/capture_outcome.h"
#include "capture/capture_texts.h"
#include "platform/failure_reason.h"
#include "platform/program_path.h"
#include "text/console_text.h"

namespace capture {
namespace {

// Stores the message, or gives the failure; `fileFailure` names the file that a failure concerns.
CaptureOutcome Store(const CaptureRequest& request, const platform::ProgramLocation& location, bool hasScreenSource,
                     platform::DirectoryMaker& directories, MessageCapture& capture,
                     std::optional<FileFailure>& fileFailure) {
  if (!request.bodyName) return CaptureOutcome::kUsage;
  // Without its directory there is no MSG.DBF to open.
  platform::NoteFailureReason("");  // what an earlier failure left is no reason for this one
  if (location.inDataDirectory && !directories.MakeDirectories(location.dataDirectory)) {
    if (!location.dataDirectory.empty() && !platform::LastFailureReason().empty()) {
      fileFailure = FileFailure{location.dataDirectory, platform::LastFailureReason()};
    }
    return CaptureOutcome::kTableNotOpened;
  }
  // In place of the header: a blank picture holds none, and could not be put back under a box.
  if (!hasScreenSource) return CaptureOutcome::kNoScreen;
  // The name is used as typed: on Linux another case is another file.
  const CaptureOutcome outcome = capture.Capture(*request.bodyName, location.programPath);
  fileFailure = capture.fileFailure;
  return outcome;
}

}  // namespace

bool AnswerStandardOption(const CaptureRequest& request, platform::Console& output) {
  switch (request.standardOption) {
    case platform::StandardOption::kNone:
      return false;
    case platform::StandardOption::kHelp:
      platform::Print(output, capture_texts::kHelp);
      platform::Print(output, platform::kWhereFilesLiveHelp);
      platform::Print(output, capture_texts::kHelpEnd);
      return true;
    case platform::StandardOption::kVersion:
      platform::Print(output, capture_texts::kVersion);
      return true;
  }
  return false;
}

int RunSnapmsg(const CaptureRequest& request, const platform::ProgramLocation& location, bool hasScreenSource,
               platform::FileSystem& fileSystem, platform::DirectoryMaker& directories, settings::Settings& settings,
               AlertBox& alertBox, MessageCapture& capture, platform::Console& errors) {
  // Before the request is looked at, so that even the usage box has the configured colours.
  // Load turns the path it is given into that of SNAPMSG.INI, in the program directory.
  std::string settingsPath = location.programPath;
  (void)settings.Load(fileSystem, settingsPath);  // always 0: a missing file leaves the defaults
  std::optional<FileFailure> fileFailure;
  const CaptureOutcome outcome = Store(request, location, hasScreenSource, directories, capture, fileFailure);
  if (outcome == CaptureOutcome::kNoScreen) alertBox.ShowLine(kNoScreenText);
  if (const std::optional<AlertMessage> message = AlertMessageFor(outcome)) {
    alertBox.Show(static_cast<std::int16_t>(*message));
  }
  // After the box, as a run without a terminal writes them: what failed, then why.
  if (fileFailure) {
    platform::Print(errors, capture_texts::kFailureReason,
                    {text::FileName(fileFailure->path), text::FileName(fileFailure->reason)});
  }
  return ExitCodeFor(outcome);
}

}  // namespace capture
