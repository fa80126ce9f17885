#include "markup/markup_text.h"

#include <iconv.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <memory>

#include "foundation/conversion_settings.h"
#include "platform/codepage.h"
#include "platform/utf8.h"

namespace tabrix {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The bytes at text[i] that no document may hold: a control character other than tab, line
// feed and carriage return, or U+FFFE / U+FFFF. Returns their length, 0 when there are none.
std::size_t ForbiddenAt(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r' ? 0 : 1;
    if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF) {
        const auto last = static_cast<unsigned char>(text[i + 2]);
        if (last == 0xBE || last == 0xBF)
            return 3;
    }
    return 0;
}

bool IsAsciiLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The letters past ASCII that every XML parser takes in a name: the rules of 2008 allow far
// more, but parsers that keep the older table refuse most of the others. These blocks (Latin,
// Greek, Cyrillic, Hebrew, Arabic, kana, CJK ideographs, Hangul) are letters under both.
constexpr char32_t kNameLetters[][2] = {
    {0xC0, 0xD6},     {0xD8, 0xF6},   {0xF8, 0x131},    {0x134, 0x13E},   {0x141, 0x148},
    {0x14A, 0x17E},   {0x180, 0x1C3}, {0x1CD, 0x1F0},   {0x1F4, 0x1F5},   {0x1FA, 0x217},
    {0x386, 0x386},   {0x388, 0x38A}, {0x38C, 0x38C},   {0x38E, 0x3A1},   {0x3A3, 0x3CE},
    {0x401, 0x40C},   {0x40E, 0x44F}, {0x451, 0x45C},   {0x45E, 0x481},   {0x5D0, 0x5EA},
    {0x621, 0x63A},   {0x641, 0x64A}, {0x3041, 0x3094}, {0x30A1, 0x30FA}, {0x4E00, 0x9FA5},
    {0xAC00, 0xD7A3},
};

// The characters an element name may start with (the colon left out: names here carry no
// namespace prefix).
bool IsNameStart(char32_t c) {
    if (IsAsciiLetter(c) || c == '_')
        return true;
    for (const auto& range : kNameLetters)
        if (c >= range[0] && c <= range[1])
            return true;
    return false;
}

bool IsNameChar(char32_t c) {
    return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7;
}

// Whether an 8-bit code page holds a character (asked of iconv without counting it as lost).
class CodePageProbe {
  public:
    explicit CodePageProbe(const std::string& codePage)
        : converter_(iconv_open(codePage.c_str(), "UTF-8")) {}
    ~CodePageProbe() {
        if (converter_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(converter_);
    }
    CodePageProbe(const CodePageProbe&) = delete;
    CodePageProbe& operator=(const CodePageProbe&) = delete;

    bool Holds(char32_t c) {
        if (converter_ == reinterpret_cast<iconv_t>(-1))
            return false;
        std::string utf8;
        AppendUtf8(utf8, c);
        char out[8];
        char* in = utf8.data();
        std::size_t inLeft = utf8.size();
        char* to = out;
        std::size_t outLeft = sizeof out;
        iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        return iconv(converter_, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1) &&
               inLeft == 0;
    }

  private:
    iconv_t converter_;
};

void AppendHex4(std::string& out, unsigned value) {
    static const char kDigits[] = "0123456789abcdef";
    out += "\\u";
    out.push_back(kDigits[(value >> 12) & 15]);
    out.push_back(kDigits[(value >> 8) & 15]);
    out.push_back(kDigits[(value >> 4) & 15]);
    out.push_back(kDigits[value & 15]);
}

}  // namespace

namespace {

void AppendEscaped(std::string& out, std::string_view text, bool quotes, bool carriageReturns) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string_view replacement;
        std::size_t length = 1;
        switch (text[i]) {
            case '&':
                replacement = "&amp;";
                break;
            case '<':
                replacement = "&lt;";
                break;
            case '>':
                replacement = "&gt;";
                break;
            case '"':
                if (quotes)
                    replacement = "&quot;";
                break;
            case '\r':
                if (carriageReturns)
                    replacement = "&#13;";
                break;
            default:
                length = ForbiddenAt(text, i);
                if (length != 0)
                    replacement = kReplacement;
                break;
        }
        if (replacement.empty())
            continue;
        out.append(text.substr(start, i - start));
        out.append(replacement);
        i += length - 1;
        start = i + 1;
    }
    out.append(text.substr(start));
}

}  // namespace

void AppendXmlEscaped(std::string& out, std::string_view text) {
    AppendEscaped(out, text, true, true);
}

void AppendHtmlEscaped(std::string& out, std::string_view text, bool attribute) {
    AppendEscaped(out, text, attribute, false);
}

std::string XmlElementName(std::string_view name) {
    std::string result;
    std::unique_ptr<CodePageProbe> probe;
    bool first = true;
    for (std::size_t pos = 0; pos < name.size();) {
        char32_t c = DecodeUtf8(name, pos);
        if (!IsNameChar(c)) {
            c = '_';
        } else if (c >= 0x80 && !settings.utf8) {
            if (!probe)
                probe = std::make_unique<CodePageProbe>(AnsiCodePage());
            if (!probe->Holds(c))
                c = '_';
        }
        if (first && !IsNameStart(c))
            result.push_back('_');
        first = false;
        AppendUtf8(result, c);
    }
    if (result.empty())
        result = "_";
    return result;
}

void AppendJsonEscaped(std::string& out, std::string_view text, bool escapeSlash, bool asciiOnly) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool special = c == '"' || c == '\\' || c < 0x20 || (c == '/' && escapeSlash) ||
                             (c >= 0x80 && asciiOnly);
        if (!special)
            continue;
        out.append(text.substr(start, i - start));
        if (c == '"' || c == '\\' || c == '/') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            AppendHex4(out, c);
        } else {
            std::size_t pos = i;
            const char32_t cp = DecodeUtf8(text, pos);
            if (cp >= 0x10000) {
                const char32_t v = cp - 0x10000;
                AppendHex4(out, 0xD800 + static_cast<unsigned>(v >> 10));
                AppendHex4(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
            } else {
                AppendHex4(out, static_cast<unsigned>(cp));
            }
            i = pos - 1;
        }
        start = i + 1;
    }
    out.append(text.substr(start));
}

std::string RegisteredEncodingName(std::string_view codePage) {
    std::string upper(codePage);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto digitsAfter = [&](std::string_view prefix) -> std::string {
        if (upper.size() <= prefix.size() || upper.compare(0, prefix.size(), prefix) != 0)
            return {};
        const std::string rest = upper.substr(prefix.size());
        for (const char c : rest)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return {};
        return rest;
    };
    if (upper == "UTF-8" || upper == "UTF8")
        return "UTF-8";
    if (upper == "LATIN1" || upper == "L1" || upper == "ISO88591")
        return "ISO-8859-1";
    for (const std::string_view prefix : {"ISO-8859-", "ISO8859-", "ISO_8859-"}) {
        const std::string part = digitsAfter(prefix);
        if (!part.empty())
            return "ISO-8859-" + part;
    }
    for (const std::string_view prefix : {"WINDOWS-", "CP"}) {
        const std::string number = digitsAfter(prefix);
        if (number.empty())
            continue;
        if (number.size() == 4 && number.compare(0, 3, "125") == 0)
            return "windows-" + number;
        if (number == "874")
            return "windows-874";
        if (prefix == "CP")
            return "IBM" + number;
    }
    if (upper == "MS-ANSI")
        return "windows-1252";
    return std::string(codePage);
}

std::string DocumentEncodingName() {
    return settings.utf8 ? "UTF-8" : RegisteredEncodingName(AnsiCodePage());
}

}  // namespace tabrix
