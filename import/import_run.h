#ifndef IMPORT_IMPORT_RUN_H_
#define IMPORT_IMPORT_RUN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace import {

enum class ExitCode : std::uint8_t {
  kDone = 0,           // the export was read to its end, whatever single messages gave
  kUsage = 1,          // no arguments: the usage text was printed
  kExportFailed = 2,   // the export could not be opened, read to its end, or deleted with -d
  kStorageFailed = 3,  // MSG.DBF or MSG.DBT could not be opened or written; the export stays
};

// One run of loadmsg: `arguments` are those after the program's own path, `programPath` the path
// whose directory holds MSG.DBF, MSG.DBT and SNAPMSG.INI.
ExitCode RunImport(const std::vector<std::string>& arguments, const std::string& programPath,
                   platform::FileSystem& fileSystem, platform::Clock& clock, platform::Console& console);

}  // namespace import

#endif  // IMPORT_IMPORT_RUN_H_
