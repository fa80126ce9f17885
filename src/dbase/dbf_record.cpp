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

namespace {

// "1.5E+20" as "150000000000000000000", "-2.5E-21" as "-0.0000000000000000000025": a field
// holds no exponent. Any other text is returned as it is.
std::string PlainDigits(const std::string& text) {
    const std::size_t e = text.find('E');
    if (e == std::string::npos || e + 2 >= text.size() ||
        (text[e + 1] != '+' && text[e + 1] != '-'))
        return text;
    const std::size_t sign = text[0] == '-' ? 1 : 0;
    std::string digits;
    std::size_t point = 0;  // digits before the mantissa's '.'
    bool dot = false;
    for (std::size_t i = sign; i < e; ++i) {
        if (text[i] == '.' && !dot) {
            dot = true;
        } else if (text[i] >= '0' && text[i] <= '9') {
            digits.push_back(text[i]);
            point += dot ? 0 : 1;
        } else {
            return text;
        }
    }
    long exponent = 0;
    for (std::size_t i = e + 2; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9' || exponent > 400)
            return text;
        exponent = exponent * 10 + (text[i] - '0');
    }
    if (digits.empty())
        return text;
    const long at = static_cast<long>(point) + (text[e + 1] == '-' ? -exponent : exponent);
    std::string plain(sign, '-');
    if (at <= 0) {
        plain += "0." + std::string(static_cast<std::size_t>(-at), '0') + digits;
    } else if (static_cast<std::size_t>(at) >= digits.size()) {
        plain += digits + std::string(static_cast<std::size_t>(at) - digits.size(), '0');
    } else {
        plain += digits.substr(0, static_cast<std::size_t>(at)) + "." +
                 digits.substr(static_cast<std::size_t>(at));
    }
    return plain;
}

}  // namespace

std::string NumberText(std::string text, int decimals) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    text = PlainDigits(text);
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
