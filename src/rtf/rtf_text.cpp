#include "rtf/rtf_text.h"

#include <charconv>

#include "platform/case_mapping.h"
#include "platform/codepage.h"
#include "platform/utf8.h"

namespace tabrix {

namespace {

struct AnsiPage {
    int number;
    int charset;
};
const AnsiPage kAnsiPages[] = {{874, 222},  {1250, 238}, {1251, 204}, {1252, 0},   {1253, 161},
                               {1254, 162}, {1255, 177}, {1256, 178}, {1257, 186}, {1258, 163}};

// The other names iconv knows these code pages by.
struct Alias {
    std::string_view name;  // upper case, without separators
    int number;
};
const Alias kAliases[] = {{"MSANSI", 1252},  {"MSEE", 1250},      {"MSCYRL", 1251},
                          {"MSGREEK", 1253}, {"MSTURK", 1254},    {"MSHEBR", 1255},
                          {"MSARAB", 1256},  {"WINBALTRIM", 1257}};

void AppendHex(std::string& out, unsigned value) {
    static const char kDigits[] = "0123456789abcdef";
    out += "\\'";
    out += kDigits[(value >> 4) & 15];
    out += kDigits[value & 15];
}

// "\u" with the UTF-16 unit as a signed 16-bit number, and "?" for readers without escapes.
void AppendUnit(std::string& out, unsigned unit) {
    out += "\\u";
    char digits[8];
    const int value = unit > 0x7FFF ? static_cast<int>(unit) - 0x10000 : static_cast<int>(unit);
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    out += '?';
}

}  // namespace

bool WindowsAnsiCodePage(std::string_view iconvName, RtfCodePage* codePage) {
    std::string name;
    for (const char c : iconvName)
        if (c != '-' && c != '_' && c != ' ')
            name += c;
    name = UpperCase(name);
    int number = 0;
    std::string_view digits;
    if (name.starts_with("WINDOWS"))
        digits = std::string_view(name).substr(7);
    else if (name.starts_with("CP"))
        digits = std::string_view(name).substr(2);
    if (!digits.empty()) {
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error != std::errc() || end != digits.data() + digits.size())
            number = 0;
    }
    for (const Alias& alias : kAliases)
        if (name == alias.name)
            number = alias.number;
    for (const AnsiPage& page : kAnsiPages) {
        if (page.number == number) {
            *codePage = RtfCodePage{page.number, page.charset};
            return true;
        }
    }
    return false;
}

RtfTextEncoder::RtfTextEncoder(const std::string& iconvName) {
    if (!WindowsAnsiCodePage(iconvName, &codePage_)) {
        codePage_ = RtfCodePage{};
        return;  // ASCII alone, every other character escaped
    }
    // The code page is single-byte (the program checks it at start): each byte decodes alone.
    for (unsigned byte = 0x80; byte < 0x100; ++byte) {
        const std::string utf8 =
            DecodeFromCodePage(std::string(1, static_cast<char>(byte)), iconvName);
        std::size_t pos = 0;
        const char32_t cp = DecodeUtf8(utf8, pos);
        if (cp == 0xFFFD || pos != utf8.size() || cp < 0x80)
            continue;
        if (cp < latin_.size())
            latin_[cp] = static_cast<std::uint8_t>(byte);
        else
            others_.emplace(cp, static_cast<std::uint8_t>(byte));
    }
}

void RtfTextEncoder::Append(std::string_view utf8, std::string& out) const {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char c = utf8[pos];
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            ++pos;
            if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
                out += c;
            } else if (c == '\t') {
                out += "\\tab ";
            } else if (c == '\r' || c == '\n') {
                if (c == '\r' && pos < utf8.size() && utf8[pos] == '\n')
                    ++pos;
                out += "\\line ";
            } else if (byte < 0x20) {
                // A reader would skip the raw byte as white space or stop at it.
                AppendHex(out, byte);
            } else {
                out += c;
            }
            continue;
        }
        const char32_t cp = DecodeUtf8(utf8, pos);
        std::uint8_t written = 0;
        if (cp < latin_.size()) {
            written = latin_[cp];
        } else if (!others_.empty()) {
            const auto found = others_.find(cp);
            if (found != others_.end())
                written = found->second;
        }
        if (written) {
            out += static_cast<char>(written);
        } else if (cp > 0xFFFF) {
            const char32_t v = cp - 0x10000;
            AppendUnit(out, 0xD800 + (v >> 10));
            AppendUnit(out, 0xDC00 + (v & 0x3FF));
        } else {
            AppendUnit(out, cp);
        }
    }
}

}  // namespace tabrix
