#ifndef IMPORT_LOADMSG_PROGRAM_H_
#define IMPORT_LOADMSG_PROGRAM_H_

#include <string>
#include <vector>

#include "import/import_run.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/directory_maker.h"
#include "platform/file_system.h"
#include "platform/program_path.h"

namespace import {

// loadmsg as the user runs it: checks the command line (those arguments after the program's
// path), answers --help and --version on `output`, and prints the usage text on `errors` for an
// unknown option or a missing file name (kUsage). An installed program's data directory is made
// first; when it cannot be, the run ends with kStorageFailed, naming it. Then RunImport.
ExitCode RunLoadmsg(const std::vector<std::string>& arguments, const platform::ProgramLocation& location,
                    platform::FileSystem& fileSystem, platform::DirectoryMaker& directories, platform::Clock& clock,
                    platform::Console& output, platform::Console& errors);

}  // namespace import

#endif  // IMPORT_LOADMSG_PROGRAM_H_
