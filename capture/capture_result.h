#ifndef CAPTURE_CAPTURE_RESULT_H_
#define CAPTURE_CAPTURE_RESULT_H_

#include <cstdint>

namespace capture {

// The outcome of a capture, which is also snapmsg's exit code; each failure has shown its alert
// message (AlertMessageFor) first.
enum class [[nodiscard]] CaptureResult : std::uint8_t{
    kStored = 0,          // one record and its memo were stored; the success tones sounded
    kEditorNotShown = 1,  // no file was opened
    kBodyNotOpened = 2,   // MSG.DBF was not touched
    kDateUnreadable = 3,  // nothing was stored; a missing MSG.DBF was created empty
    kMemoNotOpened = 4,   // MSG.DBT can be neither opened nor created, or is refused; nothing was stored
    kTableNotOpened = 5,  // MSG.DBF cannot be opened or created, or is no message table; nothing written
    kNotStored = 6,       // reading the body, writing the memo or the record, or closing failed
};

}  // namespace capture

#endif  // CAPTURE_CAPTURE_RESULT_H_
