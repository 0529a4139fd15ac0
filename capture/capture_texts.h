#ifndef CAPTURE_CAPTURE_TEXTS_H_
#define CAPTURE_CAPTURE_TEXTS_H_

#include "build_config.h"

// What the capture program prints of its own, in CP437: the answers to --help and --version on
// standard output, and on standard error the line that says why a file failed. The box messages and
// the line for a screen that cannot be read are in capture_outcome.h.
namespace capture_texts {

constexpr const char* kHelp = "SNAPMSG " ARCHIVE_VERSION
                              " - Guarda en MSG.DBF el mensaje que GoldEd muestra en pantalla\n\n"
                              "uso: snapmsg [--] <fichero>\n\n"
                              "Se ejecuta desde GoldEd mientras muestra el mensaje; <fichero> tiene su texto.\n\n"
                              "     --: Lo que sigue es el nombre del fichero, aunque empiece por -.\n"
                              "     -h, --help: Muestra esta ayuda.\n"
                              "     --version: Muestra la versi\xA2n del programa.\n\n";  // versión
// Then platform::kWhereFilesLiveHelp, then this.
constexpr const char* kHelpEnd =
    "     SNAPMSG_SCREEN: Un fichero con la pantalla en el formato de /dev/vcsa.\n\n"
    "C\xA2"  // Códigos
    "digos de salida:\n"
    "     0: Mensaje guardado, o ayuda o versi\xA2n mostrada.\n"                        // versión
    "     1: Falta <fichero>, o GoldEd no est\xA0 en pantalla o no se puede leerla.\n"  // está
    "     2: No se puede abrir <fichero>.\n"
    "     3: No se puede leer la fecha de la pantalla.\n"
    "     4: No se puede abrir ni crear MSG.DBT, o no es el de MSG.DBF.\n"
    "     5: No se puede abrir ni crear MSG.DBF o su directorio, o es otra tabla.\n"
    "     6: No se ha podido grabar el mensaje.\n";
constexpr const char* kVersion = "snapmsg " ARCHIVE_VERSION "\n";

// After a failure's box or line: the file, or the directory it was to be made in, and why it failed
// in the system's words.
constexpr const char* kFailureReason = "snapmsg: %s: %s\n";

}  // namespace capture_texts

#endif  // CAPTURE_CAPTURE_TEXTS_H_
