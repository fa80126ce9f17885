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
// The blank record of a table: blanks, and zero bytes in the binary date-and-time fields,
// which is how those fields say "no value" (blanks would read as a day millions of years on).
std::string BlankRecordOf(const DbfLayout& layout);

// The first characters of a UTF-8 text, encoded to `codePage`, that fit in `width` bytes: the
// whole text when it fits, else as many characters as fit, never part of one. *cut (when
// given) tells whether characters were left out. `multiByte` says that the code page may take
// several bytes a character, so that each character is encoded once.
std::string EncodeToWidth(std::string_view utf8, std::size_t width, const std::string& codePage,
                          bool* cut = nullptr, bool multiByte = false);

// C and L: the bytes left-aligned in the field (cut at its width; EncodeToWidth keeps
// characters whole).
void PlaceText(std::string& record, const DbfField& field, std::string_view bytes);

// The text an N field shows for a cell text: trailing blanks removed, an exponent form
// (1.5E+20) laid out in plain digits, rounded to `decimals` digits past the '.' (halves away
// from zero, as dBase rounds a value into the field; with 0 decimals no '.'). Missing decimals
// are not added. *lost (when given) tells whether rounding changed the value.
std::string NumberText(std::string text, int decimals, bool* lost = nullptr);
// Whether a text is a number an N field can hold: an optional sign, digits, and an optional
// '.' with more digits ("-3", "1.5", "0.", ".5"), after optional leading blanks.
bool IsNumberText(std::string_view text);
// L: the value a logical field holds for a cell text: T for T, TRUE, F for F, FALSE, Y for Y,
// YES, N for N, NO (in any case), ? for ?; 0 for any other text, which readers of the table
// would refuse (the field stays blank).
char LogicalValue(std::string_view text);

// N: the text right-aligned in the field. A text wider than the field is not written: the
// field is filled with '*' (the overflow mark readers know) and 0 is returned; 1 otherwise.
int PlaceNumber(std::string& record, const DbfField& field, std::string_view text);

// D: "YYYYMMDD". A year outside 1 to 9999 leaves the field blank.
void PlaceDate(std::string& record, const DbfField& field, int year, int month, int day);

// The Julian day number of a date of the Gregorian calendar (1 January 2000 is 2451545), or 0
// for a day that does not exist (29 February 1900 of the 1900 date system, for one).
std::int64_t JulianDay(int year, int month, int day);

// T (Visual FoxPro): the Julian day and the milliseconds since midnight, each a 32-bit
// little-endian number.
void PlaceDateTime(std::string& record, const DbfField& field, std::int64_t julianDay,
                   std::uint32_t msOfDay);
// @ (dBase 7): the milliseconds since the start of 1 January of the year 1, counted from day 1
// (Julian day 1721426 is day 1), as a big-endian IEEE double.
void PlaceTimestamp(std::string& record, const DbfField& field, std::int64_t julianDay,
                    std::uint32_t msOfDay);

// M: the block number where the memo text starts; 0 means no text. Visual FoxPro stores it as
// a 32-bit little-endian integer; the other variants as decimal digits right-aligned in the
// 10-byte field, blank for no text.
void PlaceMemoBlock(std::string& record, const DbfField& field, DbfVariant variant,
                    std::uint32_t block);

}  // namespace tabrix
