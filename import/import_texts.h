#ifndef IMPORT_IMPORT_TEXTS_H_
#define IMPORT_IMPORT_TEXTS_H_

#include <cstdint>

#include "build_config.h"

namespace import {

// How a run of loadmsg ends; the value is the program's exit code. A run of several exports ends
// with the highest value any of them gave.
enum class [[nodiscard]] ImportOutcome : std::uint8_t{
    // Every export was read to its end, whatever single messages gave; or the help or the version
    // was printed.
    kDone = 0,
    kUsage = 1,          // no arguments, an unknown option or no file name: the usage text was printed
    kExportFailed = 2,   // an export could not be opened, read to its end, or deleted with -d
    kStorageFailed = 3,  // MSG.DBF or MSG.DBT could not be opened or written, or their directory not
                         // used: no later export is read, and the export being read stays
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
constexpr const char* kCannotOpen = "Error abriendo el fichero %s\n";    // the export, MSG.DBF, MSG.DBT or
                                                                         // their directory
constexpr const char* kCannotRead = "Error leyendo el fichero %s\n";     // the export
constexpr const char* kCannotWrite = "Error grabando el fichero %s\n";   // MSG.DBF or MSG.DBT
constexpr const char* kCannotDelete = "Error borrando el fichero %s\n";  // the export
constexpr const char* kProgress = "%s: %s\n";                            // area, subject
constexpr const char* kDeleting = "\nBorrando el fichero %s\n";          // the export's name
constexpr const char* kNotDeleting = "\nNo se borra el fichero %s: hay mensajes sin guardar\n";

// On standard error, before the usage text: the argument that is no option of the program.
constexpr const char* kUnknownOption = "loadmsg: opci\xA2n desconocida: %s\n";  // opción; the argument

// The lines at the end of an export that held text but no message the import recognised, and of
// one whose messages were rejected for their date.
constexpr const char* kNothingRecognised =
    "\nNo se ha reconocido ning\xA3n mensaje en el fichero %s\n";  // ningún; the export's name
constexpr const char* kCheckDateSettings =
    "\nRevise la secci\xA2n [Fecha] de %s. Mensajes sin fecha legible: %d\n";  // sección; SNAPMSG.INI, the count

// The last line of a run of several exports: the messages stored and those rejected, of all of them.
constexpr const char* kTotals = "\n%d mensajes guardados, %d rechazados\n";

// On standard error after each line that says a file or directory could not be opened, read or
// deleted: its path, and why, in the system's words or in these when the system gave none.
constexpr const char* kFailureReason = "loadmsg: %s: %s\n";
constexpr const char* kForeignTable = "no es una tabla de mensajes";
constexpr const char* kForeignMemo = "no es el fichero de memos de la tabla";
constexpr const char* kMissingMemo = "no existe, y MSG.DBF tiene registros";
constexpr const char* kNoReason = "el sistema no ha dado el motivo";

// The error lines of rejected messages.
constexpr const char* kBadArea = "Error leyendo el \xA0rea.\n";                         // área
constexpr const char* kBadHeaderLine = "Error leyendo %s en mensaje del \xA0rea %s\n";  // field, area
constexpr const char* kMemoNotBegun = "Error abriendo el fichero DBT.\n";

// What --help shows after the title.
constexpr const char* kHelp =
    "uso: loadmsg [-d] [--] <fichero texto>...\n\n"
    "Guarda en MSG.DBF los mensajes de cada fichero de texto, en el orden dado.\n\n"
    "     -d: Borra cada fichero de texto cuyos mensajes se guardaron todos.\n"
    "     --: Lo que sigue son nombres de fichero, aunque empiecen por -.\n"
    "     -h, --help: Muestra esta ayuda.\n"
    "     --version: Muestra la versi\xA2n del programa.\n\n";  // versión
// Then platform::kWhereFilesLiveHelp, then this.
constexpr const char* kHelpEnd =
    "\nC\xA2\x64igos de salida:\n"                                                    // Códigos
    "     0: Ficheros le\xA1\x64os hasta el final, o ayuda o versi\xA2n mostrada.\n"  // leídos, versión
    "     1: Sin argumentos, una opci\xA2n desconocida o ning\xA3n fichero.\n"        // opción, ningún
    "     2: Un fichero de texto no se pudo abrir, leer hasta el final o borrar.\n"
    "     3: MSG.DBF, MSG.DBT o su directorio no se pudo abrir, crear o grabar.\n";
constexpr const char* kVersion = "loadmsg " ARCHIVE_VERSION "\n";

}  // namespace import_texts

namespace import {

// The failures that end a run before its export was read and deleted as asked.
enum class RunFailure : std::uint8_t {
  kExportNotOpened,
  kArchiveNotOpened,  // MSG.DBF or MSG.DBT could not be opened or created, or the pair was refused;
                      // or their directory is missing, refused a new file, or could not be made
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
