#ifndef PLATFORM_TERMINAL_COLUMNS_H_
#define PLATFORM_TERMINAL_COLUMNS_H_

namespace platform {

// The width in columns of the terminal that the descriptor writes to (standard output is 1); 0 when
// it is no terminal (a file, a pipe), or a terminal that tells no size.
int TerminalColumns(int descriptor);

}  // namespace platform

#endif  // PLATFORM_TERMINAL_COLUMNS_H_
