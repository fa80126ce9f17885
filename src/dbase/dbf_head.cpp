#include "dbase/dbf_head.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "dbase/byte_order.h"

namespace tabrix {

namespace {

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

std::string Describe(const DbfField& field) {
    return field.name + " " + std::string(1, field.type) + "(" + std::to_string(field.width) +
           (field.decimals ? "," + std::to_string(field.decimals) : std::string()) + ")";
}

}  // namespace

DbfDate TodayForDbf() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DbfDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string DbfTableHeader(const DbfLayout& layout, std::uint32_t recordCount,
                           const DbfDate& date) {
    std::string header(kTableHeaderSize, '\0');
    header[kHeaderVersion] = static_cast<char>(layout.version);
    header[kHeaderYear] = static_cast<char>((date.year - 1900) & 0xFF);
    header[kHeaderMonth] = static_cast<char>(date.month);
    header[kHeaderDay] = static_cast<char>(date.day);
    PutLittle32(header, kHeaderRecordCount, recordCount);
    PutLittle16(header, kHeaderHeaderLength, static_cast<std::uint16_t>(layout.headerLength));
    PutLittle16(header, kHeaderRecordLength, static_cast<std::uint16_t>(layout.recordLength));
    header[kHeaderTableFlags] = static_cast<char>(layout.tableFlags);
    header[kHeaderCodePage] = static_cast<char>(layout.codePage);
    return header;
}

std::string DbfFieldDescriptor(const DbfField& field, DbfVariant variant) {
    if (variant == DbfVariant::kDbase7) {
        std::string descriptor(kDescriptorSize7, '\0');
        descriptor.replace(0, std::min(field.name.size(), kDescriptorNameSize7), field.name, 0,
                           kDescriptorNameSize7);
        descriptor[kDescriptor7Type] = field.type;
        descriptor[kDescriptor7Width] = static_cast<char>(field.width);
        descriptor[kDescriptor7Decimals] = static_cast<char>(field.decimals);
        return descriptor;
    }
    std::string descriptor(kDescriptorSize, '\0');
    descriptor.replace(0, std::min(field.name.size(), kDescriptorNameSize - 1), field.name, 0,
                       kDescriptorNameSize - 1);
    descriptor[kDescriptorType] = field.type;
    // Readers of Visual FoxPro tables find a field by the offset stored here.
    if (variant == DbfVariant::kFoxPro)
        PutLittle32(descriptor, kDescriptorOffset, field.offset);
    descriptor[kDescriptorWidth] = static_cast<char>(field.width);
    descriptor[kDescriptorDecimals] = static_cast<char>(field.decimals);
    return descriptor;
}

std::string DbfTableHead(const DbfLayout& layout, const DbfDate& date) {
    std::string head = DbfTableHeader(layout, 0, date);
    if (layout.variant == DbfVariant::kDbase7) {
        std::string area(kLanguageAreaSize, '\0');
        area.replace(0, sizeof kLanguageDriverName - 1, kLanguageDriverName);
        head += area;
    }
    for (const DbfField& field : layout.fields)
        head += DbfFieldDescriptor(field, layout.variant);
    head.push_back(static_cast<char>(kHeaderTerminator));
    if (layout.variant == DbfVariant::kFoxPro)
        head.append(kBacklinkSize, '\0');
    return head;
}

int ParseDbfHead(std::string_view head, std::size_t descriptorSize, ExistingTable* table,
                 std::string* error) {
    if (head.size() < kTableHeaderSize) {
        *error = "it is too short to be a dBase table";
        return 0;
    }
    ExistingTable found;
    found.version = static_cast<std::uint8_t>(head[kHeaderVersion]);
    found.tableFlags = static_cast<std::uint8_t>(head[kHeaderTableFlags]);
    found.codePage = static_cast<std::uint8_t>(head[kHeaderCodePage]);
    found.recordCount = GetLittle32(head, kHeaderRecordCount);
    found.headerLength = GetLittle16(head, kHeaderHeaderLength);
    found.recordLength = GetLittle16(head, kHeaderRecordLength);
    const bool wide = descriptorSize == kDescriptorSize7;
    const std::size_t first = kTableHeaderSize + (wide ? kLanguageAreaSize : 0);
    if (found.headerLength > head.size() || found.headerLength <= first) {
        *error =
            "its header length " + std::to_string(found.headerLength) + " does not fit the file";
        return 0;
    }
    std::uint32_t recordLength = 1;
    std::size_t at = first;
    for (;; at += descriptorSize) {
        if (at >= found.headerLength) {
            *error = "its field descriptors have no terminator";
            return 0;
        }
        if (static_cast<std::uint8_t>(head[at]) == kHeaderTerminator)
            break;
        if (at + descriptorSize > found.headerLength) {
            *error = "its field descriptors run past its header length";
            return 0;
        }
        const std::string_view descriptor = head.substr(at, descriptorSize);
        DbfField field;
        const std::size_t nameSize = wide ? kDescriptorNameSize7 : kDescriptorNameSize;
        const std::string_view name = descriptor.substr(0, nameSize);
        field.name = std::string(name.substr(0, name.find('\0')));
        field.type = descriptor[wide ? kDescriptor7Type : kDescriptorType];
        field.width =
            static_cast<std::uint8_t>(descriptor[wide ? kDescriptor7Width : kDescriptorWidth]);
        field.decimals = static_cast<std::uint8_t>(
            descriptor[wide ? kDescriptor7Decimals : kDescriptorDecimals]);
        field.offset = recordLength;
        recordLength += field.width;
        found.fields.push_back(std::move(field));
    }
    if (found.fields.empty() || recordLength != found.recordLength) {
        *error = "its record length " + std::to_string(found.recordLength) +
                 " does not match its fields";
        return 0;
    }
    *table = std::move(found);
    return 1;
}

int SameTableStructure(const ExistingTable& existing, const DbfLayout& layout, std::string* why) {
    if (existing.version != layout.version) {
        *why = "it is a table of version " + Hex(existing.version) + ", this one would be " +
               Hex(layout.version);
        return 0;
    }
    // Another program's flags (an index of the table, for one) would go stale: rows this
    // program appends reach no index.
    if (existing.tableFlags != layout.tableFlags) {
        *why = "its table flags are " + Hex(existing.tableFlags) + " (an index or other " +
               "companion file this program cannot update), this one would have " +
               Hex(layout.tableFlags);
        return 0;
    }
    if (existing.codePage != layout.codePage) {
        *why = "its code-page mark is " + Hex(existing.codePage) + ", this one would be " +
               Hex(layout.codePage);
        return 0;
    }
    if (existing.fields.size() != layout.fields.size()) {
        *why = "it has " + std::to_string(existing.fields.size()) +
               " fields, this one would have " + std::to_string(layout.fields.size());
        return 0;
    }
    for (std::size_t i = 0; i < existing.fields.size(); ++i) {
        const DbfField& a = existing.fields[i];
        const DbfField& b = layout.fields[i];
        if (a.name != b.name || a.type != b.type || a.width != b.width ||
            a.decimals != b.decimals) {
            *why = "its field " + std::to_string(i + 1) + " is " + Describe(a) +
                   ", this one would be " + Describe(b);
            return 0;
        }
    }
    if (existing.headerLength != layout.headerLength) {
        *why = "its header is " + std::to_string(existing.headerLength) +
               " bytes long, this one would be " + std::to_string(layout.headerLength);
        return 0;
    }
    return 1;
}

}  // namespace tabrix
