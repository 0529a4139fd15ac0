#ifndef DUMP_DUMP_TEXTS_H_
#define DUMP_DUMP_TEXTS_H_

#include <cstdint>

#include "build_config.h"

namespace dump {

// How a run of dumpmsg ends; the value is the program's exit code. Each failure prints its line,
// one of the texts below, on standard error.
enum class [[nodiscard]] DumpOutcome : std::uint8_t{
    kDone = 0,           // messages matched and were given, the archive read to its end; or the help or
                         // the version was printed
    kNoneFound = 1,      // the archive was read to its end and no message matched, as grep says it:
                         // --count printed 0, and -o made no file
    kUsage = 1,          // the command line was refused: its reason (kUnknownOption to kNotCp437), then
                         // the usage text. The code of kNoneFound, as for the other programs' usage
    kExportFailed = 2,   // the file of -o exists already (kExportExists) or could not be written
                         // (kCannotWriteExport); nothing is left of it
    kArchiveFailed = 3,  // no archive yet (kNoArchive), or MSG.DBF or MSG.DBT could not be opened or
                         // read, or is damaged (kCannotOpen to kMemoWithoutEnd): the line names the
                         // file, and the record where one is concerned
};

}  // namespace dump

// Every text that dumpmsg prints of its own, in CP437. Each %s is filled as its comment says. The
// messages go to standard output; everything else to standard error.
namespace dump_texts {

constexpr const char* kTitle = "DUMPMSG " ARCHIVE_VERSION " - Lectura y b\xA3squeda de los mensajes de MSG.DBF\n\n";
constexpr const char* kUsage = "uso: dumpmsg [opciones]\n\n";
constexpr const char* kUsageOptions =
    "Muestra los mensajes de MSG.DBF que cumplen todas las condiciones dadas, en el\n"
    "orden en que se guardaron. TEXTO se busca en cualquier parte del campo, sin\n"
    // mayúsculas, minúsculas, Pérez, Núñez
    "distinguir may\xA3sculas, min\xA3sculas ni acentos: perez encuentra P\x82rez, y nunez N\xA3\xA4"
    "ez.\n\n"
    "     --area TEXTO: Los mensajes cuya \xA0rea contiene TEXTO.\n"                            // área
    "     --from TEXTO: Los mensajes cuyo remitente (nombre o direcci\xA2n) contiene TEXTO.\n"  // dirección
    "     --to TEXTO: Los mensajes cuyo destinatario contiene TEXTO.\n"
    "     --subject TEXTO: Los mensajes cuyo asunto contiene TEXTO.\n"
    "     --text TEXTO: Los mensajes cuyo texto contiene TEXTO.\n"
    "     --since AAAA-MM-DD: Los mensajes de esa fecha o posteriores.\n"
    "     --until AAAA-MM-DD: Los mensajes de esa fecha o anteriores.\n"
    "     --record N: S\xA2lo el registro N.\n"                                                   // Sólo
    "     --list: Una l\xA1nea por mensaje: registro, fecha, \xA0rea, remitente y asunto.\n"      // línea, área
    "     --count: S\xA2lo el n\xA3mero de mensajes.\n"                                           // Sólo, número
    "     --json: Un objeto JSON por mensaje y l\xA1nea, en UTF-8, con los campos y el texto.\n"  // línea
    "     -o FICHERO: Escribe los mensajes en FICHERO, un fichero nuevo que loadmsg lee.\n"
    "     -h, --help: Muestra esta ayuda.\n"
    "     --version: Muestra la versi\xA2n del programa.\n"  // versión
    "\n";
// Then platform::kWhereFilesLiveHelp, then this.
constexpr const char* kUsageEnd =
    "\n"
    "C\xA2"
    "digos de salida:\n"                                                                // Códigos
    "     0: Mensajes encontrados, o ayuda o versi\xA2n mostrada.\n"                    // versión
    "     1: Ning\xA3n mensaje encontrado, o una opci\xA2n o un valor no v\xA0lido.\n"  // Ningún, opción, válido
    "     2: El fichero de -o ya existe o no se pudo grabar.\n"
    "     3: No hay archivo, o MSG.DBF o MSG.DBT no se pudo abrir o leer, o est\xA0 da\xA4"  // está dañado
    "ado.\n";
constexpr const char* kVersion = "dumpmsg " ARCHIVE_VERSION "\n";

// What is wrong with the command line; the usage text follows.
constexpr const char* kUnknownOption = "dumpmsg: opci\xA2n desconocida: %s\n";            // opción; the argument
constexpr const char* kMissingValue = "dumpmsg: falta el valor de %s\n";                  // the option
constexpr const char* kBadDate = "dumpmsg: fecha no v\xA0lida en %s: %s (AAAA-MM-DD)\n";  // válida; option, value
constexpr const char* kBadRecord = "dumpmsg: n\xA3mero de registro no v\xA0lido: %s\n";   // número, válido; value
constexpr const char* kFormsTogether = "dumpmsg: --list, --count, --json y -o no se combinan\n";
constexpr const char* kExtraArgument = "dumpmsg: argumento de m\xA0s: %s\n";  // más; the argument
// The option, then the name of the locale's character set.
constexpr const char* kNotInLocale =
    "dumpmsg: el texto de %s tiene caracteres que no existen en el juego de caracteres del entorno, %s\n";
constexpr const char* kNotCp437 =
    "dumpmsg: el texto de %s tiene caracteres que no existen en la p\xA0gina de c\xA2"
    "digos 437\n";  // página, códigos

// No MSG.DBF in the program directory, whose path is %s.
constexpr const char* kNoArchive = "dumpmsg: No hay archivo en %s: importe primero con loadmsg\n";

// The archive, which is left as it was; %s is the path of MSG.DBF or MSG.DBT, then a record number.
constexpr const char* kCannotOpen = "dumpmsg: Error abriendo el fichero %s\n";
constexpr const char* kForeignTable = "dumpmsg: Error abriendo el fichero %s: no es una tabla de mensajes\n";
constexpr const char* kForeignMemo = "dumpmsg: Error abriendo el fichero %s: no es el fichero de memos de la tabla\n";
constexpr const char* kCannotRead = "dumpmsg: Error leyendo el fichero %s en el registro %s\n";
constexpr const char* kMemoOutside = "dumpmsg: Error leyendo el fichero %s: el registro %s apunta fuera de sus memos\n";
constexpr const char* kMemoWithoutEnd = "dumpmsg: Error leyendo el fichero %s: el memo del registro %s no tiene fin\n";

// The file of -o; %s is its name.
constexpr const char* kExportExists = "dumpmsg: El fichero %s ya existe: no se sobrescribe\n";
constexpr const char* kCannotWriteExport = "dumpmsg: Error grabando el fichero %s\n";

// After -o, for messages that loadmsg would not read back as they are stored: how many, and the
// first one's record number.
constexpr const char* kSplitNote =
    "dumpmsg: mensajes con una l\xA1nea separadora en el texto, que LOADMSG parte en dos: %s (el primero, el "
    "registro %s)\n";  // línea
constexpr const char* kChangedNote =
    "dumpmsg: mensajes que LOADMSG no leer\xA0 tal como est\xA0n guardados: %s (el primero, el registro %s)\n";  // leerá,
                                                                                                                 // están

}  // namespace dump_texts

#endif  // DUMP_DUMP_TEXTS_H_
