#include "dbase/dbf_code_pages.h"

#include <array>
#include <cctype>
#include <string_view>

namespace tabrix {

namespace {

// The language-driver marks of dBase and Visual FoxPro tables. The first mark of each code
// page is the one written for it; the later ones are the same page under another language.
constexpr std::array<DbfCodePage, 59> kCodePages = {{
    {0x01, 437, "CP437"},
    {0x02, 850, "CP850"},
    {0x03, 1252, "CP1252"},
    {0x04, 10000, "MACINTOSH"},
    {0x08, 865, "CP865"},
    {0x1C, 863, "CP863"},
    {0x24, 860, "CP860"},
    {0x26, 866, "CP866"},
    {0x64, 852, "CP852"},
    {0x67, 861, "CP861"},
    {0x6A, 737, "CP737"},
    {0x6B, 857, "CP857"},
    {0x78, 950, "CP950"},
    {0x79, 949, "CP949"},
    {0x7A, 936, "CP936"},
    {0x7B, 932, "CP932"},
    {0x7C, 874, "CP874"},
    {0x7D, 1255, "CP1255"},
    {0x7E, 1256, "CP1256"},
    {0x96, 10007, "MAC-CYRILLIC"},
    {0x97, 10029, "MAC-CENTRALEUROPE"},
    {0xC8, 1250, "CP1250"},
    {0xC9, 1251, "CP1251"},
    {0xCA, 1254, "CP1254"},
    {0xCB, 1253, "CP1253"},
    // The same code pages under other languages' marks.
    {0x09, 437, "CP437"},
    {0x0A, 850, "CP850"},
    {0x0B, 437, "CP437"},
    {0x0D, 437, "CP437"},
    {0x0E, 850, "CP850"},
    {0x0F, 437, "CP437"},
    {0x10, 850, "CP850"},
    {0x11, 437, "CP437"},
    {0x12, 850, "CP850"},
    {0x13, 932, "CP932"},
    {0x14, 850, "CP850"},
    {0x15, 437, "CP437"},
    {0x16, 850, "CP850"},
    {0x17, 865, "CP865"},
    {0x18, 437, "CP437"},
    {0x19, 437, "CP437"},
    {0x1A, 850, "CP850"},
    {0x1B, 437, "CP437"},
    {0x1D, 850, "CP850"},
    {0x1F, 852, "CP852"},
    {0x22, 852, "CP852"},
    {0x23, 852, "CP852"},
    {0x25, 850, "CP850"},
    {0x37, 850, "CP850"},
    {0x40, 852, "CP852"},
    {0x4D, 936, "CP936"},
    {0x4E, 949, "CP949"},
    {0x4F, 950, "CP950"},
    {0x50, 874, "CP874"},
    {0x57, 1252, "CP1252"},
    {0x58, 1252, "CP1252"},
    {0x59, 1252, "CP1252"},
    {0x65, 866, "CP866"},
    {0x66, 865, "CP865"},
}};

std::string Upper(const std::string& text) {
    std::string upper;
    for (const char c : text)
        upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return upper;
}

// The number of "CP1252", "cp437", "WINDOWS-1251", "IBM850"; 0 for any other name.
int CodePageNumber(const std::string& upper) {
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

const DbfCodePage* CodePageOfMark(std::uint8_t mark) {
    for (const DbfCodePage& page : kCodePages)
        if (page.mark == mark)
            return &page;
    return nullptr;
}

std::uint8_t MarkOfCodePage(const std::string& codePage) {
    const std::string upper = Upper(codePage);
    const int number = CodePageNumber(upper);
    for (const DbfCodePage& page : kCodePages)
        if ((number != 0 && page.number == number) || upper == page.iconvName)
            return page.mark;
    return 0;
}

bool IsMultiByteCodePage(int number) {
    return number == 932 || number == 936 || number == 949 || number == 950;
}

bool IsMultiByteCodePageName(const std::string& codePage) {
    const DbfCodePage* page = CodePageOfMark(MarkOfCodePage(codePage));
    return page && IsMultiByteCodePage(page->number);
}

DbfText DecideDbfText(std::uint8_t explicitMark, bool oemText, const std::string& ansiCodePage,
                      const std::string& oemCodePage) {
    DbfText text;
    if (explicitMark != 0) {
        text.mark = explicitMark;
        if (const DbfCodePage* page = CodePageOfMark(explicitMark)) {
            text.codePage = page->iconvName;
        } else {
            text.codePage = oemCodePage;
            text.needsOem = true;
        }
        return text;
    }
    text.codePage = oemText ? oemCodePage : ansiCodePage;
    text.mark = MarkOfCodePage(text.codePage);
    if (text.mark == 0) {
        text.mark = oemText ? 0x01 : 0x03;
        text.codePage = oemText ? "CP437" : "CP1252";
    }
    return text;
}

}  // namespace tabrix
