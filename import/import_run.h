#ifndef IMPORT_IMPORT_RUN_H_
#define IMPORT_IMPORT_RUN_H_

#include <string>

#include "import/import_request.h"
#include "import/import_texts.h"
#include "import/message_importer.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace import {

// One import, as a sound request asks for it (neither a standard option nor refused): prints the
// title, stores the messages of each export in turn into the archive beside `programPath`, prints
// the lines of the run and of each export's end, and with -d deletes each export whose messages
// were all stored, once the archive is committed. An export that cannot be opened or read to its
// end is told and the next one read; after a failure of the archive no other export is read. A run
// of several exports ends with the count of the messages stored and rejected. Each line that tells
// a failure to open, read or delete a file is followed on `errors` by the reason.
ImportOutcome RunImport(const ImportRequest& request, const std::string& programPath, platform::FileSystem& fileSystem,
                        platform::Clock& clock, platform::Console& output, platform::Console& errors);

// The same with one console for every line, the reasons right after the lines they explain.
inline ImportOutcome RunImport(const ImportRequest& request, const std::string& programPath,
                               platform::FileSystem& fileSystem, platform::Clock& clock, platform::Console& console) {
  return RunImport(request, programPath, fileSystem, clock, console, console);
}

// Prints the line of a failure that ends a run on `output`, naming the file or directory at fault,
// and the reason on `errors`; gives the run's outcome.
ImportOutcome ReportFailure(RunFailure failure, const std::string& path, const FailureReason& reason,
                            platform::Console& output, platform::Console& errors);

}  // namespace import

#endif  // IMPORT_IMPORT_RUN_H_
