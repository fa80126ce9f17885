#include "engine/engine_format.h"

namespace tabrix {

const char* EngineFormatName(int engineFormat) {
    static const char* const names[] = {"?",    "DBF", "TXT", "HTML", "PRG", "XML", "XLS",
                                        "XLSX", "CSV", "SQL", "RTF",  "TSV", "JSON"};
    return (engineFormat >= 1 && engineFormat <= 12) ? names[engineFormat] : names[0];
}

}  // namespace tabrix
