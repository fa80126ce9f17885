#include "dbase/dbf_writer.h"
#include "engine/engine_format.h"
#include "engine/format_writer.h"
#include "engine/text_writer.h"

namespace tabrix {

std::unique_ptr<FormatWriter> CreateFormatWriter(int engineFormat) {
    switch (engineFormat) {
        case kEngineDbf:
            return std::make_unique<DbfWriter>();
        case kEngineTxt:
        case kEngineCsv:
        case kEngineTsv:
            return std::make_unique<TextWriter>();
        default:
            return nullptr;
    }
}

}  // namespace tabrix
