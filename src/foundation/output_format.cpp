#include "foundation/output_format.h"

#include "foundation/text_functions.h"

namespace tabrix {

int OutputFormatByExtension(std::string_view extension) {
    for (const OutputFormatInfo& row : kOutputFormats)
        if (EqualsNoCase(row.extension, extension))
            return row.code;
    return 0;
}

const OutputFormatInfo* OutputFormatByCode(int code) {
    if (code < 1 || code > static_cast<int>(kOutputFormats.size()))
        return nullptr;
    return &kOutputFormats[code - 1];
}

}  // namespace tabrix
