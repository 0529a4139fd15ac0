#include "platform/descriptor_console.h"

#include <unistd.h>

#include "platform/locale_charset.h"
#include "platform/retry_interrupted.h"

namespace platform {

DescriptorConsole::DescriptorConsole(int outputDescriptor)
    : descriptor(outputDescriptor), charset(platform::LocaleCharset()) {}

void DescriptorConsole::Write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t moved = RetryInterrupted([&] { return write(descriptor, bytes.data() + done, bytes.size() - done); });
    if (moved <= 0) return;  // a console that is gone (a closed pipe) has nobody left to tell
    done += static_cast<std::size_t>(moved);
  }
}

}  // namespace platform
