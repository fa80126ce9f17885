// Text inside BIFF records: a cursor over one record's payload that knows where CONTINUE
// payloads begin, and the decoding of BIFF8 (UTF-16 or "compressed" Latin-1) and BIFF5/7
// (8-bit code page) strings to UTF-8. NUL characters are dropped; lone surrogates become U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "spreadsheet/xls/record_reader.h"

namespace tabrix {

// The code page of a BIFF5/7 workbook's 8-bit strings, from its CODEPAGE record. Holds an
// iconv converter, opened on first use of a non-ASCII text.
class CodePage8 {
  public:
    CodePage8();  // CP1252, the writers' usual default when CODEPAGE is missing
    ~CodePage8();
    CodePage8(const CodePage8&) = delete;
    CodePage8& operator=(const CodePage8&) = delete;

    // Takes the code page of a CODEPAGE record (unknown numbers are tried as "CP<n>").
    void Set(std::uint16_t codePage);
    const std::string& IconvName() const { return iconvName_; }

    // Appends `bytes` decoded to UTF-8: NUL bytes dropped, a byte sequence without a mapping
    // (or an unknown code page) becomes U+FFFD.
    void Append(std::string_view bytes, std::string* out) const;

  private:
    void Close() const;

    std::string iconvName_;
    mutable void* converter_ = nullptr;  // iconv_t, or nullptr before first use
    mutable bool failed_ = false;        // iconv does not know the code page
};

// Reads a record's fields in order. Raw reads (U8, U16, U32, Skip) run across CONTINUE
// boundaries as if the payloads were one; Chars takes the fresh option byte that a CONTINUE
// record starts with when a string's characters are split there. Every read checks the bytes
// left and returns false (reading nothing useful) when too few remain.
// REQUIRES: the record's views stay valid while the cursor is used.
class RecordCursor {
  public:
    explicit RecordCursor(const BiffRecord& record) : record_(record) {}

    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return record_.data.size() - position_; }

    bool U8(std::uint8_t* value);
    bool U16(std::uint16_t* value);
    bool U32(std::uint32_t* value);
    bool Skip(std::size_t count);

    // Appends `count` characters, two bytes each when `wide`, to `out` as UTF-8.
    bool Chars(std::size_t count, bool wide, std::string* out);

    // A string's character count, stored in `countBytes` (1 or 2) bytes.
    bool StringLength(int countBytes, std::size_t* count);
    // A BIFF8 string: a 1- or 2-byte character count, the option byte (bit 0 two-byte
    // characters, bit 2 phonetic data, bit 3 rich-text runs), the run count and phonetic size
    // when flagged, the characters, then the runs and phonetic data, which are skipped.
    bool Biff8String(int countBytes, std::string* out);
    // A BIFF5/7 string: a 1- or 2-byte byte count and the bytes in the workbook's code page.
    bool Biff5String(int countBytes, const CodePage8& codePage, std::string* out);

  private:
    // Offset of the next CONTINUE start after the current position (the payload size if none).
    std::size_t NextBoundary();

    const BiffRecord& record_;
    std::size_t position_ = 0;
    std::size_t boundaryIndex_ = 0;
};

// Appends UTF-16 code units as UTF-8; a surrogate pair may arrive split over two calls.
class Utf16Appender {
  public:
    explicit Utf16Appender(std::string* out) : out_(out) {}
    ~Utf16Appender() { Flush(); }
    void Unit(std::uint16_t unit);
    // Ends the text: a pending high surrogate becomes U+FFFD.
    void Flush();

  private:
    std::string* out_;
    std::uint16_t pendingHigh_ = 0;
};

}  // namespace tabrix
