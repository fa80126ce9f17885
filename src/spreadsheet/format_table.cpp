#include "spreadsheet/format_table.h"

namespace tabrix {

const Format FormatTable::kDefault{};

void FormatTable::AddXf(int numFormatId) {
    formats_.push_back(Format{numFormatId});
}

void FormatTable::SetNumFormat(int id, std::string_view formatString) {
    numFormats_[id].assign(formatString.data(), formatString.size());
}

void FormatTable::Finish() {
    isDate_.assign(formats_.size(), 0);
    for (std::size_t i = 0; i < formats_.size(); ++i) {
        int id = formats_[i].numFormatId;
        isDate_[i] = IsDateFormat(id, NumFormat(id)) ? 1 : 0;
    }
}

void FormatTable::Clear() {
    formats_.clear();
    isDate_.clear();
    numFormats_.clear();
}

const char* FormatTable::NumFormat(int id) const {
    auto it = numFormats_.find(id);
    return it == numFormats_.end() ? nullptr : it->second.c_str();
}

}  // namespace tabrix
