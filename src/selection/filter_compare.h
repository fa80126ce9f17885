// The decision of one per-column condition on one cell (its text, and its date number when it
// is a date cell), apart from where the cell comes from, so that it can be checked without a
// workbook.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/filter_condition.h"
#include "spreadsheet/book.h"

namespace tabrix {

// The number a text starts with, as the numeric conditions read it: leading white space and a
// sign are allowed, then decimal digits with an optional fraction and exponent; 0 when the
// text does not start with a number. A value past the range of double becomes an infinity,
// one too small for it 0. Independent of the locale.
double LeadingNumber(std::string_view text);

// Reads `text` as a point in time, as a filter condition may name one: day, month and a
// four-digit year in `dateOrder` ('0' m/d/y, '1' d/m/y, '2' y/m/d), or year first (yyyy-mm-dd)
// in any order, the fields separated twice by the same one of '/', '-', '.' or `separator`;
// then optionally a blank (or 'T') and a time hh:mm or hh:mm:ss, with AM or PM after it or
// not. Blanks before and after are allowed. Returns how precise the text is (kOperandDay,
// kOperandMinute, kOperandSecond) with the parts filled, or kOperandNoDate when the text is
// not such a date or names no real day or time (a two-digit year is not read: its century is
// a guess).
std::uint8_t ReadConditionDate(std::string_view text, char dateOrder, char separator,
                               DateParts* parts);

// Works out what the condition's operand says (the empty() test, its number, its date in
// settings.dateOrder and settings.dateSeparator) the first time it is called; later calls do
// nothing until ParseCondition runs again.
void PrepareCondition(FilterCondition& condition);

// The value of a date cell, for the date comparison.
struct CellDate {
    double serial = 0;      // the cell's date number
    bool date1904 = false;  // in the 1904 date system of its book
};

// -1, 0 or 1 as the date cell lies before, on or after the condition's date, compared at the
// precision the condition gives: the cell's day when the condition names no time (so
// ">01/01/2000" does not keep 01/01/2000 10:00), else its time rounded to the second (as it
// is shown) and cut to the minute when the condition names no seconds. kNotADateCell
// when the cell's number is no representable date (it is then shown as a number).
// REQUIRES: PrepareCondition ran and operandDate is not kOperandNoDate.
constexpr int kNotADateCell = 2;
int CompareCellDate(const FilterCondition& condition, const CellDate& date);

// Non-zero when a row whose cell in the condition's column reads `cell` must be skipped.
// `type` is the column's type letter; `date` is given when the cell is a date cell.
// REQUIRES: ParseCondition ran on `condition` (it is prepared here when needed).
//
// The operand "empty()" (any case) tests for an empty cell. A date cell under a condition
// whose operand reads as a date compares by CompareCellDate. Otherwise, in an 'N' column the
// numbers the cell and the operand start with are compared by value (CompareNumbers, so
// numbers however close keep their order); in every other column both texts are upper-cased
// and compared byte by byte for the ordering codes, or by WildcardCompare for kFilterMatch and
// kFilterNot. The operand is upper-cased in place the first time it is used that way.
int ConditionRejectsCell(FilterCondition& condition, std::string_view cell, char type,
                         const CellDate* date = nullptr);

}  // namespace tabrix
