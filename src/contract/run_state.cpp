#include "contract/format_writer.h"

#include "foundation/conversion_settings.h"

namespace tabrix {

std::int32_t RunState::ColumnAt(std::int32_t position) const {
    if (position >= 0 && position < static_cast<std::int32_t>(settings.columnOrder.size()))
        return settings.columnOrder[position];
    return position;
}

}  // namespace tabrix
