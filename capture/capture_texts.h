#ifndef CAPTURE_CAPTURE_TEXTS_H_
#define CAPTURE_CAPTURE_TEXTS_H_

#include "build_config.h"

// What the capture program prints on standard output, in CP437: only the answers to --help and
// --version, since a capture reports through the alert box alone.
namespace capture_texts {

constexpr const char* kHelp = "SNAPMSG " ARCHIVE_VERSION
                              " - Guarda en MSG.DBF el mensaje que GoldEd muestra en pantalla\n\n"
                              "uso: SNAPMSG <fichero>\n\n"
                              "     -h, --help: Muestra esta ayuda.\n"
                              "     --version: Muestra la versi\xA2n del programa.\n";  // versión
constexpr const char* kVersion = "snapmsg " ARCHIVE_VERSION "\n";

}  // namespace capture_texts

#endif  // CAPTURE_CAPTURE_TEXTS_H_
