#include "dbase/dbf_variant.h"

#include <array>
#include <cctype>
#include <string_view>

#include "foundation/output_format.h"

namespace tabrix {

namespace {

struct CodePageMark {
    int codePage;
    std::uint8_t mark;
    bool windows;  // one of the Windows code pages (an ANSI page)
};

constexpr std::array<CodePageMark, 22> kMarks = {{
    {1252, 0x03, true}, {950, 0x78, true},  {949, 0x79, true},  {936, 0x7A, true},
    {932, 0x7B, true},  {874, 0x7C, true},  {1255, 0x7D, true}, {1256, 0x7E, true},
    {1250, 0xC8, true}, {1251, 0xC9, true}, {1254, 0xCA, true}, {1253, 0xCB, true},
    {437, 0x01, false}, {850, 0x02, false}, {865, 0x08, false}, {863, 0x1C, false},
    {852, 0x1F, false}, {860, 0x24, false}, {866, 0x26, false}, {861, 0x67, false},
    {737, 0x6A, false}, {857, 0x6B, false},
}};

// The number of "CP1252", "cp437", "WINDOWS-1251", "IBM850"; 0 for any other name.
int CodePageNumber(const std::string& name) {
    std::string upper;
    for (const char c : name)
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    std::string_view digits = upper;
    for (const std::string_view prefix : {"WINDOWS-", "CP-", "CP", "IBM-", "IBM"}) {
        if (digits.substr(0, prefix.size()) == prefix) {
            digits.remove_prefix(prefix.size());
            break;
        }
    }
    if (digits.empty() || digits.size() > 5)
        return 0;
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

DbfVariant DecideDbfVariant(bool commandLine, bool versionDefault, std::uint8_t dbfVersion,
                            int outputFormat) {
    if (commandLine) {
        if (versionDefault)
            return DbfVariant::kDbase3;
        switch (dbfVersion) {
            case kVersionDbase4:
                return DbfVariant::kDbase4;
            case kVersionFoxPro:
                return DbfVariant::kFoxPro;
            case kVersionDbase7:
                return DbfVariant::kDbase7;
            default:
                return DbfVariant::kDbase3;
        }
    }
    switch (outputFormat) {
        case kFormatDbase4:
            return DbfVariant::kDbase4;
        case kFormatFoxPro:
            return DbfVariant::kFoxPro;
        case kFormatDbase7:
            return DbfVariant::kDbase7;
        default:
            return DbfVariant::kDbase3;
    }
}

std::uint8_t BaseVersionByte(DbfVariant variant) {
    switch (variant) {
        case DbfVariant::kDbase4:
            return kVersionDbase4;
        case DbfVariant::kFoxPro:
            return kVersionFoxPro;
        case DbfVariant::kDbase7:
            return kVersionDbase7;
        case DbfVariant::kDbase3:
            break;
    }
    return kVersionDbase3;
}

const char* VariantName(DbfVariant variant) {
    switch (variant) {
        case DbfVariant::kDbase4:
            return "dBase IV";
        case DbfVariant::kFoxPro:
            return "Visual FoxPro";
        case DbfVariant::kDbase7:
            return "dBase 7";
        case DbfVariant::kDbase3:
            break;
    }
    return "dBase III";
}

std::size_t MaxFieldCount(DbfVariant variant) {
    switch (variant) {
        case DbfVariant::kDbase4:
            return kMaxFieldsDbase4;
        case DbfVariant::kFoxPro:
            return kMaxFieldsFoxPro;
        case DbfVariant::kDbase7:
            return kMaxFieldsDbase7;
        case DbfVariant::kDbase3:
            break;
    }
    return kMaxFieldsDbase3;
}

bool IsWindowsCodePageMark(std::uint8_t mark) {
    for (const CodePageMark& entry : kMarks)
        if (entry.windows && entry.mark == mark)
            return true;
    return false;
}

std::uint8_t CodePageMarkOf(const std::string& codePage) {
    const int number = CodePageNumber(codePage);
    for (const CodePageMark& entry : kMarks)
        if (entry.codePage == number)
            return entry.mark;
    return 0;
}

std::uint8_t DecideCodePageMark(DbfVariant variant, std::uint8_t explicitMark,
                                const std::string& textCodePage) {
    if (explicitMark != 0)
        return explicitMark;
    if (variant != DbfVariant::kFoxPro)
        return 0;
    const std::uint8_t mark = CodePageMarkOf(textCodePage);
    return mark != 0 ? mark : 0x03;
}

}  // namespace tabrix
