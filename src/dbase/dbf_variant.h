// Which of the four table variants a run writes, and the code-page mark of its header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dbase/dbf_format.h"

namespace tabrix {

// The variant of a run. A command-line run takes `dbfVersion` (the byte set by /DBASE3,
// /DBASE4, /VFP or /dbase7), or dBase III when none of those was given (`versionDefault`); the
// wizard takes the OutputFormat: 1 dBase III, 2 dBase IV, 3 Visual FoxPro, 4 dBase 7. An
// unknown byte or format gives dBase III.
DbfVariant DecideDbfVariant(bool commandLine, bool versionDefault, std::uint8_t dbfVersion,
                            int outputFormat);

// The version byte of a table without memo fields.
std::uint8_t BaseVersionByte(DbfVariant variant);
// "dBase III", "dBase IV", "Visual FoxPro", "dBase 7".
const char* VariantName(DbfVariant variant);
// The most fields a table of the variant may hold.
std::size_t MaxFieldCount(DbfVariant variant);

// True for the twelve marks of the Windows code pages (0x03 1252, 0x78 950, 0x79 949, 0x7A 936,
// 0x7B 932, 0x7C 874, 0x7D 1255, 0x7E 1256, 0xC8 1250, 0xC9 1251, 0xCA 1254, 0xCB 1253).
bool IsWindowsCodePageMark(std::uint8_t mark);

// The mark of an iconv code-page name ("CP1252", "windows-1251", "CP437", ...), or 0 when the
// program knows none for it.
std::uint8_t CodePageMarkOf(const std::string& codePage);

// The header's code-page mark: `explicitMark` (/codepage) when it is not 0; otherwise, for
// Visual FoxPro, which always names its code page, the mark of `textCodePage` (the code page
// the texts are written in), 0x03 when it has none; 0 for the other variants.
std::uint8_t DecideCodePageMark(DbfVariant variant, std::uint8_t explicitMark,
                                const std::string& textCodePage);

}  // namespace tabrix
