#ifndef IMPORT_IMPORT_RUN_H_
#define IMPORT_IMPORT_RUN_H_

#include <string>

#include "import/import_request.h"
#include "import/import_texts.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace import {

// One import, as a sound request asks for it (neither a standard option nor refused): prints the
// title, stores the messages of the export into the archive beside `programPath`, prints the lines
// of the run and of its end, and deletes the export with -d when every message in it was stored.
ImportOutcome RunImport(const ImportRequest& request, const std::string& programPath, platform::FileSystem& fileSystem,
                        platform::Clock& clock, platform::Console& console);

// Prints the line of a failure that ends a run, naming the file at fault, and gives the run's outcome.
ImportOutcome ReportFailure(RunFailure failure, const std::string& path, platform::Console& console);

}  // namespace import

#endif  // IMPORT_IMPORT_RUN_H_
