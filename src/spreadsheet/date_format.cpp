// The date test shared by both readers.
#include "spreadsheet/book.h"

namespace tabrix {
namespace {

bool IsBuiltInDate(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

}  // namespace

bool IsDateFormat(int numFormatId, const char* formatString) {
    // A string the file stores decides, even under a built-in id: some writers keep their own
    // formats there (a "000" under id 53).
    if (formatString == nullptr)
        return IsBuiltInDate(numFormatId);
    // Quoted text, [colour / locale / elapsed-time] brackets and escaped characters are
    // literals or modifiers, so their letters say nothing about the format.
    for (const char* p = formatString; *p; ++p) {
        switch (*p) {
            case '"':
                while (p[1] && p[1] != '"')
                    ++p;
                if (p[1])
                    ++p;
                break;
            case '[':
                while (p[1] && p[1] != ']')
                    ++p;
                if (p[1])
                    ++p;
                break;
            case '\\':
                if (p[1])
                    ++p;
                break;
            case 'd':
            case 'D':
            case 'm':
            case 'M':
            case 'y':
            case 'Y':
            case 'h':
            case 'H':
            case 's':
            case 'S':
                return true;
            default:
                break;
        }
    }
    return false;
}

}  // namespace tabrix
