// The code-page mark of a table's header (offset 29) and the code page its texts are written
// in. One table maps each mark readers know to its code page; the texts of a table (C and L
// values and memo texts) are always written in the code page its mark names, so that a reader
// that goes by the mark decodes them right.
#pragma once

#include <cstdint>
#include <string>

namespace tabrix {

struct DbfCodePage {
    std::uint8_t mark;
    int number;             // 437, 1252, ...
    const char* iconvName;  // "CP437", "CP1252", ...
};

// The code page a mark names, or null for a mark outside the table (and for 0, which names
// none).
const DbfCodePage* CodePageOfMark(std::uint8_t mark);

// The mark of an iconv code-page name ("CP1252", "windows-1251", "IBM850", "cp437", ...), or 0
// when no mark names it. Where several marks name one code page, the usual one (0x03 for 1252,
// 0x26 for 866, 0x64 for 852).
std::uint8_t MarkOfCodePage(const std::string& codePage);

// True for the code pages of more than one byte a character (932, 936, 949, 950).
bool IsMultiByteCodePage(int number);
// True for an iconv name of one of those code pages ("CP932", "cp936", ...). The code pages
// of the environment are one byte a character (the program refuses others at its start), so
// only a mark names a page of several bytes.
bool IsMultiByteCodePageName(const std::string& codePage);

// How a table's texts are written.
struct DbfText {
    std::uint8_t mark = 0x03;
    std::string codePage = "CP1252";  // the iconv name the texts are encoded to
    bool needsOem = false;            // the texts are in the OEM code page of the process
};

// The mark and the code page of a table's texts:
// - an explicit mark (/codepage, not 0) that the table knows: that mark and its code page;
// - an explicit mark outside the table: that mark, and the texts in the OEM code page (the
//   mark is the user's to choose; the run switches OEM text on);
// - no explicit mark: the code page the texts would be in (OEM with `oemText`, else ANSI) and
//   its mark; when no mark names that page, CP437 (0x01) for OEM and CP1252 (0x03) for ANSI,
//   so that the mark never names another page than the one written.
DbfText DecideDbfText(std::uint8_t explicitMark, bool oemText, const std::string& ansiCodePage,
                      const std::string& oemCodePage);

}  // namespace tabrix
