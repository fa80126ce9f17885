#include "contract/output_text.h"

#include "foundation/conversion_settings.h"
#include "platform/codepage.h"

namespace tabrix {

std::string EncodeOutputText(std::string_view utf8) {
    if (settings.utf8)
        return std::string(utf8);
    return EncodeAnsi(utf8);
}

void WriteOutputText(OutputFile& file, std::string_view utf8) {
    bool ascii = true;
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (settings.utf8 || ascii) {
        file.Write(utf8);
    } else {
        file.Write(EncodeAnsi(utf8));
    }
}

}  // namespace tabrix
