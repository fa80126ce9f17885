#include "spreadsheet/xlsx/cell_ref.h"

#include "spreadsheet/sheet_store.h"

namespace tabrix {
namespace {

// Digits as a 1-based number; stops after 10 digits so no value can overflow.
CellRefStatus ParseDigits(const char* p, std::uint32_t* row) {
    std::uint64_t n = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (++digits > 10)
            return CellRefStatus::kMalformed;
        n = n * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    if (digits == 0 || *p != '\0' || n == 0)
        return CellRefStatus::kMalformed;
    if (n > kMaxRows)
        return CellRefStatus::kOutOfRange;
    *row = static_cast<std::uint32_t>(n - 1);
    return CellRefStatus::kOk;
}

}  // namespace

CellRefStatus ParseCellRef(const char* text, std::uint32_t* row, std::uint32_t* col) {
    const char* p = text;
    std::uint64_t c = 0;
    int letters = 0;
    for (;; ++p) {
        unsigned d;
        if (*p >= 'A' && *p <= 'Z') {
            d = static_cast<unsigned>(*p - 'A' + 1);
        } else if (*p >= 'a' && *p <= 'z') {
            d = static_cast<unsigned>(*p - 'a' + 1);
        } else {
            break;
        }
        if (++letters > 7)
            return CellRefStatus::kMalformed;
        c = c * 26 + d;
    }
    if (letters == 0)
        return CellRefStatus::kMalformed;
    CellRefStatus s = ParseDigits(p, row);
    if (s != CellRefStatus::kOk)
        return s;
    if (c > kMaxCols)
        return CellRefStatus::kOutOfRange;
    *col = static_cast<std::uint32_t>(c - 1);
    return CellRefStatus::kOk;
}

CellRefStatus ParseRowNumber(const char* text, std::uint32_t* row) {
    return ParseDigits(text, row);
}

}  // namespace tabrix
