#include "dbase/dbf_record.h"

#include <cstdio>

#include "dbase/byte_order.h"
#include "platform/codepage.h"
#include "platform/utf8.h"

namespace tabrix {

void BlankRecord(std::string& record, std::uint32_t length) {
    record.assign(length, ' ');
    if (length > 0)
        record[0] = kRecordNotDeleted;
}

std::string EncodeToWidth(std::string_view utf8, std::size_t width, const std::string& codePage) {
    // Most texts fit, and a code page of one byte per character can simply be cut.
    std::string encoded =
        EncodeToCodePage(utf8.substr(0, ByteLengthOfChars(utf8, width)), codePage);
    if (encoded.size() <= width)
        return encoded;
    // A code page with characters of several bytes: add character by character.
    std::string fitting;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        DecodeUtf8(utf8, pos);
        const std::string one = EncodeToCodePage(utf8.substr(start, pos - start), codePage);
        if (fitting.size() + one.size() > width)
            break;
        fitting += one;
    }
    return fitting;
}

void PlaceText(std::string& record, const DbfField& field, std::string_view bytes) {
    const std::size_t n = bytes.size() < field.width ? bytes.size() : field.width;
    record.replace(field.offset, n, bytes.substr(0, n));
}

std::string NumberText(std::string text, int decimals) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos)
        return text;
    if (decimals <= 0) {
        text.resize(dot);
    } else if (text.size() - dot - 1 > static_cast<std::size_t>(decimals)) {
        text.resize(dot + 1 + static_cast<std::size_t>(decimals));
    }
    return text;
}

bool IsNumberText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        ++digits;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            ++digits;
    }
    return digits > 0 && i == text.size();
}

int PlaceNumber(std::string& record, const DbfField& field, std::string_view text) {
    if (text.size() > field.width) {
        record.replace(field.offset, field.width, field.width, '*');
        return 0;
    }
    record.replace(field.offset + field.width - text.size(), text.size(), text);
    return 1;
}

void PlaceDate(std::string& record, const DbfField& field, int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    PlaceText(record, field, std::string_view(text, kDateWidth));
}

void PlaceMemoBlock(std::string& record, const DbfField& field, DbfVariant variant,
                    std::uint32_t block) {
    if (variant == DbfVariant::kFoxPro) {
        std::string number(kMemoWidthFoxPro, '\0');
        PutLittle32(number, 0, block);
        PlaceText(record, field, number);
        return;
    }
    if (block == 0)
        return;
    const std::string digits = std::to_string(block);
    PlaceNumber(record, field, digits);
}

}  // namespace tabrix
