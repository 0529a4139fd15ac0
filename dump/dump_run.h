#ifndef DUMP_DUMP_RUN_H_
#define DUMP_DUMP_RUN_H_

#include <string>
#include <vector>

#include "dump/dump_texts.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace dump {

// One run of dumpmsg. `arguments` are those after the program's path, `programPath` a path in the
// program directory, which holds MSG.DBF, MSG.DBT and SNAPMSG.INI, and `columns` the width of the
// terminal that `output` goes to, 0 when it goes to none. The messages, the help and the version go
// to `output`; the line of a failure and the notes on the export of -o to `errors`. The archive is
// only read.
DumpOutcome RunDumpmsg(const std::vector<std::string>& arguments, const std::string& programPath,
                       platform::FileSystem& fileSystem, platform::Console& output, platform::Console& errors,
                       int columns);

}  // namespace dump

#endif  // DUMP_DUMP_RUN_H_
