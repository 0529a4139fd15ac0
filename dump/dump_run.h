#ifndef DUMP_DUMP_RUN_H_
#define DUMP_DUMP_RUN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"

namespace dump {

enum class ExitCode : std::uint8_t {
  kDone = 0,           // the archive was read to its end, whether messages matched or not
  kUsage = 1,          // the command line was refused: the reason and the usage text were printed
  kExportFailed = 2,   // the file of -o exists already, or could not be written; nothing is left of it
  kArchiveFailed = 3,  // MSG.DBF or MSG.DBT could not be opened or read, or is damaged; the line names
                       // the file, and the record where one is concerned
};

// One run of dumpmsg. `arguments` are those after the program's path, `programPath` a path in the
// program directory, which holds MSG.DBF, MSG.DBT and SNAPMSG.INI, and `columns` the width of the
// terminal that `output` goes to, 0 when it goes to none. The messages go to `output`; the reasons
// of failures and the notes on the export of -o to `errors`. The archive is only read.
ExitCode RunDumpmsg(const std::vector<std::string>& arguments, const std::string& programPath,
                    platform::FileSystem& fileSystem, platform::Console& output, platform::Console& errors,
                    int columns);

}  // namespace dump

#endif  // DUMP_DUMP_RUN_H_
