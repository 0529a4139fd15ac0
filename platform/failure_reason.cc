/*
 * Keeps one text and one kind per thread, which NoteFailureReason overwrites together and the two
 * getters read back. NoteSystemError fills both from errno, the text through strerror_l and the
 * kind through a short switch.
 */
#include "platform/failure_reason.h"

#include <errno.h>
#include <locale.h>
#include <string.h>

namespace platform {
namespace {

thread_local std::string lastReason;
thread_local FailureKind lastKind = FailureKind::kOther;

FailureKind KindOf(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
      return FailureKind::kMissing;
    case EACCES:
    case EPERM:
    case EROFS:
      return FailureKind::kNotPermitted;
    default:
      return FailureKind::kOther;
  }
}

// The user's language for messages, made once: the C library keeps it for the rest of the run.
locale_t MessagesLocale() {
  static const locale_t locale = [] {
    const locale_t made = ::newlocale(LC_MESSAGES_MASK, "", static_cast<locale_t>(0));
    // newlocale gives null when the environment names a locale that is not installed; the C locale
    // then supplies the words.
    return made != static_cast<locale_t>(0) ? made : ::newlocale(LC_MESSAGES_MASK, "C", static_cast<locale_t>(0));
  }();
  return locale;
}

}  // namespace

const std::string& LastFailureReason() { return lastReason; }

FailureKind LastFailureKind() { return lastKind; }

void NoteFailureReason(std::string_view reason, FailureKind kind) {
  lastReason.assign(reason);
  lastKind = kind;
}

std::string SystemErrorText(int errorNumber) {
  const locale_t locale = MessagesLocale();
  const char* text = locale != static_cast<locale_t>(0) ? ::strerror_l(errorNumber, locale) : nullptr;
  // Without any locale the number stands in for the words, so 2 gives "error 2".
  return text != nullptr ? std::string(text) : "error " + std::to_string(errorNumber);
}

void NoteSystemError() {
  const int errorNumber = errno;  // before anything below can change it
  NoteFailureReason(SystemErrorText(errorNumber), KindOf(errorNumber));
  // Building the text may change errno, and the caller may still want it.
  errno = errorNumber;
}

}  // namespace platform
