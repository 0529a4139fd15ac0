#ifndef CAPTURE_CAPTURE_PROGRAM_H_
#define CAPTURE_CAPTURE_PROGRAM_H_

#include "capture/alert_box.h"
#include "capture/capture_request.h"
#include "capture/message_capture.h"
#include "platform/console.h"
#include "platform/directory_maker.h"
#include "platform/file_system.h"
#include "platform/program_path.h"
#include "settings/settings.h"

namespace capture {

// Prints the usage text for --help or -h, or the name and version for --version, when the request
// asks for one, and gives true; gives false, printing nothing, for any other request.
bool AnswerStandardOption(const CaptureRequest& request, platform::Console& output);

// One run of snapmsg after the platform is built, for a request that asks for no standard option:
// loads SNAPMSG.INI from the program directory into `settings` (which `alertBox` and `capture`
// read), makes an installed program's data directory, then stores the message whose body file the
// request names, unless `hasScreenSource` is false: no source of the editor's screen applies. A
// failure shows its message in `alertBox` before the run ends (kNoScreen its line); when it concerns
// a file and the system said why, a line on `errors` follows with the file (or its directory) and the
// reason. Gives the exit code.
int RunSnapmsg(const CaptureRequest& request, const platform::ProgramLocation& location, bool hasScreenSource,
               platform::FileSystem& fileSystem, platform::DirectoryMaker& directories, settings::Settings& settings,
               AlertBox& alertBox, MessageCapture& capture, platform::Console& errors);

}  // namespace capture

#endif  // CAPTURE_CAPTURE_PROGRAM_H_
