// Values placed into the record of one row. The record is the record-length bytes of the
// table: the deletion flag at 0, then each field at its offset, all blank until a value lands.
// Texts arrive as the 8-bit bytes of the table's code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbase/dbf_layout.h"

namespace tabrix {

// A blank record of `length` bytes (not deleted, every field blank).
void BlankRecord(std::string& record, std::uint32_t length);

// The first characters of a UTF-8 text, encoded to `codePage`, that fit in `width` bytes: the
// whole text when it fits, else as many characters as fit, never part of one.
std::string EncodeToWidth(std::string_view utf8, std::size_t width, const std::string& codePage);

// C and L: the bytes left-aligned in the field (cut at its width; EncodeToWidth keeps
// characters whole).
void PlaceText(std::string& record, const DbfField& field, std::string_view bytes);

// The text an N field shows for a cell text: trailing blanks removed, an exponent form
// (1.5E+20) laid out in plain digits; with 0 decimals cut at the first '.', otherwise after
// `decimals` digits past the '.'. Nothing is rounded, missing decimals are not added.
std::string NumberText(std::string text, int decimals);
// Whether a text is a number an N field can hold: an optional sign, digits, and an optional
// '.' with more digits ("-3", "1.5", "0.", ".5"), after optional leading blanks.
bool IsNumberText(std::string_view text);
// N: the text right-aligned in the field. A text wider than the field is not written: the
// field is filled with '*' (the overflow mark readers know) and 0 is returned; 1 otherwise.
int PlaceNumber(std::string& record, const DbfField& field, std::string_view text);

// D: "YYYYMMDD". A year outside 1 to 9999 leaves the field blank.
void PlaceDate(std::string& record, const DbfField& field, int year, int month, int day);

// M: the block number where the memo text starts; 0 means no text. Visual FoxPro stores it as
// a 32-bit little-endian integer; the other variants as decimal digits right-aligned in the
// 10-byte field, blank for no text.
void PlaceMemoBlock(std::string& record, const DbfField& field, DbfVariant variant,
                    std::uint32_t block);

}  // namespace tabrix
