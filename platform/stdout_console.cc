#include "platform/stdout_console.h"

#include <cstdio>

#include "platform/locale_charset.h"

namespace platform {

StdoutConsole::StdoutConsole() : charset(platform::LocaleCharset()) {}

void StdoutConsole::Write(std::string_view bytes) {
  // A console that is gone (a closed pipe) has nobody left to tell.
  (void)std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

}  // namespace platform
