// The .xls writer: a BIFF8 workbook stream inside an OLE2 compound file.
//
// Records are built in a buffer and committed whole; the shared string table is split into
// CONTINUE records at 8,224 bytes as the format requires (a string's header never split, its
// characters continued after a fresh option byte, a surrogate pair kept together). Each
// sheet's cell records are staged as they come (in memory, then in a scratch file), so a large
// sheet is never held as cells; Save then writes the globals (with every sheet's stream
// offset, known from the staged sizes) and copies each sheet behind them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "spreadsheet/book.h"

namespace tabrix {

std::unique_ptr<NewBook> CreateXlsNewBook();

namespace biff {

// The largest payload of one BIFF8 record (CONTINUE records included).
constexpr std::size_t kMaxRecordData = 8224;

// A string as BIFF8 stores it after its length field: the option byte (0 = one byte per
// character, Latin-1; 1 = UTF-16LE) and the characters. *units receives the UTF-16 length.
std::string EncodeCharacters(std::string_view utf8, std::size_t* units);

}  // namespace biff

}  // namespace tabrix
