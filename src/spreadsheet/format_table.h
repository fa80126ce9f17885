// A book's cell formats: the XF (xls) or cellXfs (xlsx) entries in file order, each reduced to
// its number-format id, and the number-format strings the file stores by id.
//
// Readers fill it during a load (AddXf, SetNumFormat) and call Finish once; after that it is
// read-only, and the Format pointers it hands out stay valid until Clear or destruction.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/book.h"

namespace tabrix {

class FormatTable {
  public:
    // Appends the next XF entry (index 0, 1, 2, ...).
    void AddXf(int numFormatId);
    // Stores the format string for a number-format id (a later one for the same id wins).
    void SetNumFormat(int id, std::string_view formatString);
    // Works out which XF entries are date formats; call after the last Add/Set.
    void Finish();
    void Clear();

    std::size_t XfCount() const { return formats_.size(); }

    // The format of an XF index; an index the file does not define gets the default format
    // (number-format id 0), so a cell always has one.
    const Format* FormatOf(std::uint32_t xf) const {
        return xf < formats_.size() ? &formats_[xf] : &kDefault;
    }
    // True when the XF's number format is a date or time format (valid after Finish).
    bool XfIsDate(std::uint32_t xf) const { return xf < isDate_.size() && isDate_[xf]; }

    // The stored format string for `id`, or nullptr.
    const char* NumFormat(int id) const;

  private:
    static const Format kDefault;
    std::vector<Format> formats_;
    std::vector<std::uint8_t> isDate_;
    std::map<int, std::string> numFormats_;
};

}  // namespace tabrix
