#include "dbase/dbf_layout.h"

#include <unordered_set>

#include "dbase/dbf_variant.h"
#include "dbase/field_name.h"

namespace tabrix {

namespace {

constexpr char kColumnTypes[] = "CNFDLMT";

bool Binary(DbfVariant variant) {
    return variant == DbfVariant::kFoxPro || variant == DbfVariant::kDbase7;
}

// The descriptor letter and the value form of a column's type in a variant.
void ShapeField(DbfVariant variant, const DbfColumn& column, DbfField* field) {
    field->value = DbfValue::kText;
    field->type = column.type;
    switch (column.type) {
        case 'N':
        case 'F':
            field->value = DbfValue::kNumber;
            if (column.type == 'F' && variant == DbfVariant::kDbase3)
                field->type = 'N';
            // Readers refuse numeric fields wider than this; text holds such numbers whole.
            if (column.width > kMaxNumberWidth && !column.widthSet) {
                field->type = 'C';
                field->value = DbfValue::kNumberText;
            }
            break;
        case 'D':
            field->value = DbfValue::kDate;
            break;
        case 'L':
            field->value = DbfValue::kLogical;
            break;
        case 'M':
            field->value = DbfValue::kMemo;
            break;
        case 'T':
            if (variant == DbfVariant::kFoxPro) {
                field->value = DbfValue::kDateTime;
            } else if (variant == DbfVariant::kDbase7) {
                field->type = '@';
                field->value = DbfValue::kTimestamp;
            } else {
                field->type = 'C';
                field->value = DbfValue::kDateTimeText;
            }
            break;
        default:
            break;
    }
}

}  // namespace

bool IsDbfColumnType(char type) {
    for (const char* c = kColumnTypes; *c; ++c)
        if (*c == type)
            return true;
    return false;
}

int DbfFieldWidth(DbfVariant variant, char type, int width) {
    switch (type) {
        case 'M':
            return variant == DbfVariant::kFoxPro ? kMemoWidthFoxPro : kMemoWidth;
        case 'D':
            return kDateWidth;
        case 'L':
            return kLogicalWidth;
        case 'T':
            if (Binary(variant))
                return kDateTimeWidth;
            break;
        default:
            break;
    }
    return width == 0 ? 1 : width;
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
        if (!IsDbfColumnType(column.type)) {
            *error = "the column \"" + column.name + "\" has the type letter '" +
                     std::string(1, column.type) +
                     "', which no dBase table of this program holds (C, N, F, D, L, M, T)";
            return 0;
        }
        DbfField field;
        ShapeField(variant, column, &field);
        field.position = column.position;
        field.column = column.column;
        field.widthSet = column.widthSet;
        int width = DbfFieldWidth(variant, column.type, column.width);
        if (field.value == DbfValue::kDateTimeText && !column.widthSet &&
            width < kDateTimeTextWidth)
            width = kDateTimeTextWidth;
        if (width > kMaxFieldWidth || width < 0) {
            *error = "the column \"" + column.name + "\" is " + std::to_string(width) +
                     " characters wide, and a field holds at most " +
                     std::to_string(kMaxFieldWidth);
            return 0;
        }
        field.width = static_cast<std::uint8_t>(width);
        // Only numeric fields have decimals: readers take the decimals of a C field as the
        // high byte of its width (C 16 with 1 decimal would read as 272 bytes).
        if (field.value == DbfValue::kNumber)
            field.decimals = static_cast<std::uint8_t>(
                column.decimals < 0 ? 0 : (column.decimals > 255 ? 255 : column.decimals));
        field.offset = static_cast<std::uint32_t>(recordLength);
        recordLength += static_cast<std::uint64_t>(width);
        field.name = DbfFieldName(column.name, nameChars, column.position);
        MakeUniqueFieldName(field.name, names, nameChars, column.position);
        names.insert(field.name);
        if (field.value == DbfValue::kMemo)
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
