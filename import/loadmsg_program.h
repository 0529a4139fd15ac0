#ifndef IMPORT_LOADMSG_PROGRAM_H_
#define IMPORT_LOADMSG_PROGRAM_H_

#include <string>
#include <vector>

#include "import/import_texts.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/directory_maker.h"
#include "platform/file_system.h"
#include "platform/program_path.h"

namespace import {

// loadmsg as the user runs it, on the arguments after the program's path: answers --help and
// --version on `output`; prints the usage text for a refused command line, on `errors` after the
// unknown option it names (on `output` with the title when there are no arguments at all);
// otherwise makes an installed program's data directory first, and when it cannot be made ends with
// kStorageFailed, naming it and why on `errors`. Then RunImport.
ImportOutcome RunLoadmsg(const std::vector<std::string>& arguments, const platform::ProgramLocation& location,
                         platform::FileSystem& fileSystem, platform::DirectoryMaker& directories,
                         platform::Clock& clock, platform::Console& output, platform::Console& errors);

}  // namespace import

#endif  // IMPORT_LOADMSG_PROGRAM_H_
