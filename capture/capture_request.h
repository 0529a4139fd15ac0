#ifndef CAPTURE_CAPTURE_REQUEST_H_
#define CAPTURE_CAPTURE_REQUEST_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/standard_options.h"

namespace capture {

// What snapmsg's command line asks for, read once: a standard option to answer, else the body file
// to store, else nothing (the usage box).
struct CaptureRequest {
  platform::StandardOption standardOption = platform::StandardOption::kNone;
  // The body file's name as typed; none when a standard option was asked for or no name was given.
  std::optional<std::string> bodyName;
};

// Reads the arguments after the program's path. A --help, -h or --version anywhere before the first
// "--" asks for that option. Otherwise the body file is the first argument, whatever it begins
// with, or the one after it when that first argument is the "--" that ends the options; the
// arguments after the body file are ignored.
CaptureRequest ReadCaptureRequest(const std::vector<std::string>& arguments);

}  // namespace capture

#endif  // CAPTURE_CAPTURE_REQUEST_H_
