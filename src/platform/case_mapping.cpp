#include "platform/case_mapping.h"

#include <locale.h>
#include <wctype.h>

#include "platform/utf8.h"

namespace tabrix {

namespace {

// The mapping tables of a fixed UTF-8 locale, whatever LC_CTYPE the user runs with.
locale_t CaseLocale() {
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return locale;
}

template <typename Map>
std::string MapText(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t cp = DecodeUtf8(text, pos);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(map(cp)));
        } else if (cp == 0xFFFD && pos == start + 1) {
            out.push_back(text[start]);  // not UTF-8: keep the byte
        } else {
            AppendUtf8(out, map(cp));
        }
    }
    return out;
}

}  // namespace

char32_t UpperChar(char32_t cp) {
    if (cp < 0x80)
        return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), CaseLocale()));
}

char32_t LowerChar(char32_t cp) {
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), CaseLocale()));
}

std::string UpperCase(std::string_view text) {
    return MapText(text, UpperChar);
}
std::string LowerCase(std::string_view text) {
    return MapText(text, LowerChar);
}

}  // namespace tabrix
