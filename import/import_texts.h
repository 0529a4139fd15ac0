#ifndef IMPORT_IMPORT_TEXTS_H_
#define IMPORT_IMPORT_TEXTS_H_

#include <cstdint>

#include "build_config.h"

namespace import {

// How a run of loadmsg ends; the value is the program's exit code.
enum class [[nodiscard]] ImportOutcome : std::uint8_t{
    // The export was read to its end, whatever single messages gave; or the help or the version was
    // printed.
    kDone = 0,
    kUsage = 1,          // no arguments, an unknown option or no file name: the usage text was printed
    kExportFailed = 2,   // the export could not be opened, read to its end, or deleted with -d
    kStorageFailed = 3,  // MSG.DBF or MSG.DBT could not be opened or written; the export stays
};

}  // namespace import

// Every line the import program prints, in CP437. Each %s is filled as its comment says.
namespace import_texts {

constexpr const char* kTitle = "LOADMSG " ARCHIVE_VERSION " - Carga de mensajes de texto en MSG.DBF\n\n";
constexpr const char* kUsage = "uso: LOADMSG [-d] <fichero texto>\n\n";
constexpr const char* kUsageDelete = "     -d: Borra el fichero de texto despu\x82s de leerlo.\n";  // después
constexpr const char* kReading = "Leyendo el fichero %s\n";                                         // the export's name
constexpr const char* kCreating = "Creando el fichero %s\n";             // MSG.DBF, when it is made
constexpr const char* kWriting = "Escribiendo el fichero %s\n\n";        // MSG.DBF, once it is opened or refused
constexpr const char* kCannotOpen = "Error abriendo el fichero %s\n";    // the export, MSG.DBF, MSG.DBT or the
                                                                         // data directory
constexpr const char* kCannotRead = "Error leyendo el fichero %s\n";     // the export
constexpr const char* kCannotWrite = "Error grabando el fichero %s\n";   // MSG.DBF or MSG.DBT
constexpr const char* kCannotDelete = "Error borrando el fichero %s\n";  // the export
constexpr const char* kProgress = "%s: %s\n";                            // area, subject
constexpr const char* kDeleting = "\nBorrando el fichero %s\n";          // the export's name
constexpr const char* kNotDeleting = "\nNo se borra el fichero %s: hay mensajes sin guardar\n";

// The lines at the end of a run whose export held text but no message the import recognised, and
// of a run that rejected messages for their date.
constexpr const char* kNothingRecognised =
    "\nNo se ha reconocido ning\xA3n mensaje en el fichero %s\n";  // ningún; the export's name
constexpr const char* kCheckDateSettings =
    "\nRevise la secci\xA2n [Fecha] de %s. Mensajes sin fecha legible: %d\n";  // sección; SNAPMSG.INI, the count

// The error lines of rejected messages.
constexpr const char* kBadArea = "Error leyendo el \xA0rea.\n";                         // área
constexpr const char* kBadHeaderLine = "Error leyendo %s en mensaje del \xA0rea %s\n";  // field, area
constexpr const char* kMemoNotBegun = "Error abriendo el fichero DBT.\n";

// The rest of the usage text that --help shows.
constexpr const char* kUsageOptions =
    "     --: Lo que sigue es el nombre del fichero, aunque empiece por -.\n"
    "     -h, --help: Muestra esta ayuda.\n"
    "     --version: Muestra la versi\xA2n del programa.\n";  // versión
constexpr const char* kVersion = "loadmsg " ARCHIVE_VERSION "\n";

}  // namespace import_texts

namespace import {

// The failures that end a run before its export was read and deleted as asked.
enum class RunFailure : std::uint8_t {
  kExportNotOpened,
  kArchiveNotOpened,  // MSG.DBF or MSG.DBT could not be opened or created, or the pair was refused;
                      // or the data directory could not be made
  kExportNotRead,
  kArchiveNotWritten,
  kExportNotDeleted,
};

// The line that tells a failure, its %s the name of the file at fault, and how the run ends.
struct FailureReport {
  const char* line;
  ImportOutcome outcome;
};

constexpr FailureReport ReportFor(RunFailure failure) {
  switch (failure) {
    case RunFailure::kExportNotOpened:
      return {import_texts::kCannotOpen, ImportOutcome::kExportFailed};
    case RunFailure::kArchiveNotOpened:
      return {import_texts::kCannotOpen, ImportOutcome::kStorageFailed};
    case RunFailure::kExportNotRead:
      return {import_texts::kCannotRead, ImportOutcome::kExportFailed};
    case RunFailure::kArchiveNotWritten:
      return {import_texts::kCannotWrite, ImportOutcome::kStorageFailed};
    case RunFailure::kExportNotDeleted:
      break;
  }
  return {import_texts::kCannotDelete, ImportOutcome::kExportFailed};
}

}  // namespace import

#endif  // IMPORT_IMPORT_TEXTS_H_
