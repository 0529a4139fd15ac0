#ifndef PLATFORM_FAILURE_REASON_H_
#define PLATFORM_FAILURE_REASON_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Why the last operation of the platform that failed on this thread did, in the system's own words
// and, where the system has them, the user's language ("No such file or directory"): what a
// program adds to its error line on standard error. Empty while nothing failed on this thread.
// Every failing operation of a backend, and of its twin, replaces it; an operation that succeeds,
// or that only finds something missing where missing is an answer (Kind, Exists), leaves it.
const std::string& LastFailureReason();

// What kind of failure the last one was, for a program that words its lines by it.
enum class FailureKind : std::uint8_t {
  kOther,
  kMissing,       // a file or directory of the path is not there (or is no directory)
  kNotPermitted,  // the system refuses: permissions, a read-only file system
};
FailureKind LastFailureKind();

// Notes why an operation is failing; the backends and their twins call it as they fail.
void NoteFailureReason(std::string_view reason, FailureKind kind = FailureKind::kOther);

// The system's words for an error number, in the language of the user's messages (LC_ALL,
// LC_MESSAGES, LANG) where the system has a translation, else in English.
std::string SystemErrorText(int errorNumber);

// Notes SystemErrorText(errno) as the reason: what a POSIX backend calls where a system call failed,
// before anything else can change errno.
void NoteSystemError();

}  // namespace platform

#endif  // PLATFORM_FAILURE_REASON_H_
