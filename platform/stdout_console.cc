#include "platform/stdout_console.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstring>

namespace platform {

StdoutConsole::StdoutConsole() {
  // Only the character set matters here; numbers and messages stay as the program writes them.
  (void)::setlocale(LC_CTYPE, "");
  isUtf8 = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
}

void StdoutConsole::Write(std::string_view bytes) {
  // A console that is gone (a closed pipe) has nobody left to tell.
  (void)std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

}  // namespace platform
