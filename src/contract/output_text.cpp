#include "contract/output_text.h"

#include <vector>

#include "contract/run_log.h"
#include "foundation/conversion_settings.h"
#include "platform/codepage.h"
#include "platform/messages.h"

namespace tabrix {

std::string EncodeOutputText(std::string_view utf8) {
    if (settings.utf8)
        return std::string(utf8);
    return EncodeAnsi(utf8);
}

void EncodeOutputTextInPlace(std::string& text) {
    if (settings.utf8)
        return;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            text = EncodeAnsi(text);
            return;
        }
    }
}

void WriteOutputText(OutputFile& file, std::string_view utf8) {
    if (settings.utf8) {
        file.Write(utf8);
        return;
    }
    bool ascii = true;
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        file.Write(utf8);
    } else {
        file.Write(EncodeAnsi(utf8));
    }
}

void ReportUnwritableCharacters(const std::string& path, bool utf8KeepsThem) {
    const std::vector<UnwritableCount> counts = UnwritableCharacters();
    ResetUnwritableCharacters();
    std::uint64_t total = 0;
    for (const UnwritableCount& count : counts)
        total += count.characters;
    if (total == 0)
        return;
    std::string text = path + ": " + std::to_string(total) +
                       (total == 1 ? " character" : " characters") + " could not be written";
    if (counts.size() == 1) {
        text += " in " + counts[0].codePage;
    } else {
        for (std::size_t i = 0; i < counts.size(); ++i)
            text += (i == 0 ? " (" : ", ") + std::to_string(counts[i].characters) + " in " +
                    counts[i].codePage;
        text += ")";
    }
    text += " and became '?'";
    if (utf8KeepsThem) {
        text += "; /utf8 keeps them";
    } else {
        // These outputs are always 8-bit: only another code page can hold the characters.
        std::string variables;
        for (const UnwritableCount& count : counts) {
            // A table's texts are in the code page its /codepage mark names.
            const char* variable = count.codePage == AnsiCodePage()  ? "TABRIX_CODEPAGE"
                                   : count.codePage == OemCodePage() ? "TABRIX_OEMCODEPAGE"
                                                                     : "/codepage";
            if (variables.find(variable) == std::string::npos)
                variables += std::string(variables.empty() ? "" : " or ") + variable;
        }
        text += "; " + variables + " can name a code page that holds them";
    }
    ShowMessage(text);
    if (settings.logFile)
        WriteLog(NowStamp() + " " + text + "\r\n");
}

}  // namespace tabrix
