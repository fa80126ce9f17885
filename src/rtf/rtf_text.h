// Plain UTF-8 text as an RTF fragment that shows it as it is, in the code page the document
// names.
//
// A character of the code page is written as its byte; any other one as a Unicode escape
// ("\u8364?", the "?" for readers that know no escapes), so nothing is lost. Backslashes and
// braces get a backslash before them, tabs and line ends become "\tab" and "\line".
//
// Only code pages that every RTF reader decodes from the head's \ansicpg and the fonts'
// \fcharset (the Windows ANSI code pages) are written as bytes. Under any other code page the
// document is plain ASCII with escapes for everything above it, and names code page 1252,
// which reads ASCII as it is.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "rtf/rtf_document.h"

namespace tabrix {

// The code page number and character set of an iconv code page name ("CP1251",
// "WINDOWS-1250"); false when the name is no Windows ANSI code page.
bool WindowsAnsiCodePage(std::string_view iconvName, RtfCodePage* codePage);

class RtfTextEncoder {
  public:
    // `iconvName`: the code page of the document's bytes (the ANSI code page in force).
    explicit RtfTextEncoder(const std::string& iconvName);

    // What the document's head names.
    const RtfCodePage& CodePage() const { return codePage_; }
    // Appends the fragment that shows `utf8`.
    void Append(std::string_view utf8, std::string& out) const;

  private:
    RtfCodePage codePage_;
    // The byte of each character the code page holds above ASCII: Latin-1 characters by
    // index (0: none), the rest in the map.
    std::array<std::uint8_t, 256> latin_{};
    std::unordered_map<char32_t, std::uint8_t> others_;
};

}  // namespace tabrix
