/*
 * Sorts the arguments into one request, with a standard option taking precedence over a body name.
 */
#include "capture/capture_request.h"

namespace capture {

CaptureRequest ReadCaptureRequest(const std::vector<std::string>& arguments) {
  CaptureRequest request;
  request.standardOption = platform::FindStandardOption(arguments);
  if (request.standardOption != platform::StandardOption::kNone) return request;
  const std::size_t first = !arguments.empty() && arguments[0] == platform::kEndOfOptions ? 1 : 0;
  // For "--" alone, first is 1, the list's size, so bodyName stays unset.
  if (first < arguments.size()) request.bodyName = arguments[first];
  return request;
}

}  // namespace capture
