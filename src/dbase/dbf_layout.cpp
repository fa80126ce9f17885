#include "dbase/dbf_layout.h"

#include <unordered_set>

#include "dbase/dbf_variant.h"
#include "dbase/field_name.h"

namespace tabrix {

int DbfFieldWidth(DbfVariant variant, char type, int width) {
    switch (type) {
        case 'M':
            return variant == DbfVariant::kFoxPro ? kMemoWidthFoxPro : kMemoWidth;
        case 'D':
            return kDateWidth;
        case 'L':
            return kLogicalWidth;
        default:
            return width == 0 ? 1 : width;
    }
}

int PlanDbfLayout(DbfVariant variant, const std::vector<DbfColumn>& columns, std::uint8_t codePage,
                  DbfLayout* layout, std::string* error) {
    const char* name = VariantName(variant);
    if (columns.empty()) {
        *error = "no columns are selected, and a table needs at least one field";
        return 0;
    }
    const std::size_t maxFields = MaxFieldCount(variant);
    if (columns.size() > maxFields) {
        *error = std::string("a ") + name + " table holds at most " + std::to_string(maxFields) +
                 " fields, and " + std::to_string(columns.size()) + " columns are selected";
        return 0;
    }

    const bool dbase7 = variant == DbfVariant::kDbase7;
    const std::size_t nameChars = dbase7 ? kFieldNameChars7 : kFieldNameChars;
    DbfLayout plan;
    plan.variant = variant;
    plan.version = BaseVersionByte(variant);
    plan.codePage = codePage;
    std::uint64_t recordLength = 1;
    std::unordered_set<std::string> names;
    for (const DbfColumn& column : columns) {
        DbfField field;
        field.type = column.type;
        field.position = column.position;
        field.column = column.column;
        const int width = DbfFieldWidth(variant, column.type, column.width);
        if (width > kMaxFieldWidth || width < 0) {
            *error = "the column \"" + column.name + "\" is " + std::to_string(width) +
                     " characters wide, and a field holds at most " +
                     std::to_string(kMaxFieldWidth);
            return 0;
        }
        field.width = static_cast<std::uint8_t>(width);
        field.decimals = static_cast<std::uint8_t>(
            column.decimals < 0 ? 0 : (column.decimals > 255 ? 255 : column.decimals));
        field.offset = static_cast<std::uint32_t>(recordLength);
        recordLength += static_cast<std::uint64_t>(width);
        field.name = DbfFieldName(column.name, nameChars, column.position);
        MakeUniqueFieldName(field.name, names, nameChars, column.position);
        names.insert(field.name);
        if (column.type == 'M')
            plan.hasMemo = true;
        plan.fields.push_back(std::move(field));
    }
    if (recordLength > kMaxRecordLength) {
        *error = "a record would be " + std::to_string(recordLength) +
                 " bytes long, and a table's records hold at most " +
                 std::to_string(kMaxRecordLength);
        return 0;
    }

    const std::uint64_t n = columns.size();
    std::uint64_t headerLength =
        dbase7 ? kTableHeaderSize + kLanguageAreaSize + kDescriptorSize7 * n + 1
               : kTableHeaderSize + kDescriptorSize * n + 1;
    if (variant == DbfVariant::kFoxPro)
        headerLength += kBacklinkSize;
    if (headerLength > kMaxHeaderLength) {
        *error = "the header would be " + std::to_string(headerLength) +
                 " bytes long, and a table's header holds at most " +
                 std::to_string(kMaxHeaderLength);
        return 0;
    }
    plan.recordLength = static_cast<std::uint32_t>(recordLength);
    plan.headerLength = static_cast<std::uint32_t>(headerLength);

    if (plan.hasMemo) {
        switch (variant) {
            case DbfVariant::kDbase3:
            case DbfVariant::kDbase4:
                plan.version = kVersionDbase3Memo;
                break;
            case DbfVariant::kDbase7:
                plan.version = kVersionDbase7Memo;
                break;
            case DbfVariant::kFoxPro:
                plan.tableFlags = kFlagFoxProMemo;
                break;
        }
    }
    *layout = std::move(plan);
    return 1;
}

}  // namespace tabrix
