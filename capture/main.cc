// snapmsg: stores the message that the editor shows into MSG.DBF and MSG.DBT in the program directory.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "capture/alert_box.h"
#include "capture/capture_outcome.h"
#include "capture/capture_program.h"
#include "capture/capture_request.h"
#include "capture/message_capture.h"
#include "platform/locale_charset.h"
#include "platform/posix_character_width.h"
#include "platform/posix_directory_maker.h"
#include "platform/posix_environment.h"
#include "platform/posix_file_system.h"
#include "platform/posix_process_runner.h"
#include "platform/posix_terminal_device.h"
#include "platform/posix_whole_file_reader.h"
#include "platform/program_path.h"
#include "platform/stderr_console.h"
#include "platform/stdout_console.h"
#include "platform/system_clock.h"
#include "settings/settings.h"
#include "terminal/screen_capture.h"
#include "terminal/terminal.h"
#include "terminal/terminal_bell_speaker.h"
#include "terminal/tty_keyboard.h"
#include "terminal/tty_screen.h"
#include "terminal/virtual_console_speaker.h"

namespace {

// Built with its defaults before main runs; loaded once, then only read.
settings::Settings programSettings;

}  // namespace

int main(int argc, char** argv) {
  const capture::CaptureRequest request =
      capture::ReadCaptureRequest(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  {
    // Answered before the terminal is touched: nothing is drawn, and no key is read.
    platform::StdoutConsole output;
    if (capture::AnswerStandardOption(request, output)) {
      (void)std::fflush(stdout);  // an output that is gone has nobody left to read it
      return capture::ExitCodeFor(capture::CaptureOutcome::kAnswered);
    }
  }
  platform::PosixFileSystem fileSystem;
  platform::PosixDirectoryMaker directories;
  platform::SystemClock clock;
  platform::StderrConsole errors;
  platform::PosixTerminalDevice tty;  // the user's terminal, when the program has one
  const platform::TerminalFacts facts = tty.Facts();
  text::OutputCharset charset = platform::LocaleCharset();  // what the screen draws in

  // The editor's screen is read once, before anything is drawn over it.
  terminal::ScreenImage image;
  terminal::ScreenSource source = terminal::ScreenSource::kNone;
  {
    platform::PosixEnvironment environment;
    platform::PosixProcessRunner programs;
    platform::PosixWholeFileReader devices;
    platform::PosixCharacterWidth characterWidth;
    // A source that could not be read gives a blank picture, which holds no header: the box says
    // so, and leaves the screen blank where it stood until the editor repaints.
    source = terminal::CaptureScreen({environment, programs, devices, characterWidth}, facts, image);
  }
  const bool hasScreenSource = source != terminal::ScreenSource::kNone;
  terminal::TtyScreen screen(std::move(image), tty, std::move(charset));
  terminal::TtyKeyboard keyboard(tty);
  std::unique_ptr<terminal::Speaker> speaker;
  if (facts.hasConsoleSpeaker) {
    speaker = std::make_unique<terminal::VirtualConsoleSpeaker>(tty);
  } else {
    speaker = std::make_unique<terminal::TerminalBellSpeaker>(tty);
  }
  terminal::Terminal terminal{screen, keyboard, *speaker};

  capture::AlertBox alertBox(tty.IsOpen() ? &terminal : nullptr, hasScreenSource, errors, programSettings);
  capture::MessageCapture capture(fileSystem, clock, screen, *speaker, programSettings);
  return capture::RunSnapmsg(request, platform::FindProgramLocation(argv[0]), hasScreenSource, fileSystem, directories,
                             programSettings, alertBox, capture, errors);
}
