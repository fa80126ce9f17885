// Date texts of the ISO 8601 form, as cells of type "d" in an .xlsx sheet hold them.
#pragma once

#include <string_view>

namespace tabrix {

// An ISO 8601 date, date-time or time ("2024-03-15", "2024-03-15T14:30:00.250", "14:30:00") as
// a date number; a zone suffix (Z, +01:00) is accepted and ignored, as cells hold local times.
// A time alone is the fraction of day 0. Returns false for any other text.
bool ParseIsoDate(std::string_view text, bool date1904, double* value);

}  // namespace tabrix
