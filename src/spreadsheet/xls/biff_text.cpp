#include "spreadsheet/xls/biff_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "platform/utf8.h"
#include "spreadsheet/little_endian.h"

namespace tabrix {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

std::string IconvNameFor(std::uint16_t codePage) {
    switch (codePage) {
        case 367:
            return "US-ASCII";
        case 1200:  // UTF-16 belongs to BIFF8 strings; 8-bit text under it is the default
        case 32769:
            return "CP1252";
        case 1361:
            return "JOHAB";
        case 10000:
        case 32768:
            return "MACINTOSH";
        case 10007:
            return "MAC-CYRILLIC";
        case 10029:
            return "MAC-CENTRALEUROPE";
        case 65001:
            return "UTF-8";
        default:
            return "CP" + std::to_string(codePage);
    }
}

}  // namespace

// ---- CodePage8 ----

CodePage8::CodePage8() : iconvName_("CP1252") {}

CodePage8::~CodePage8() {
    Close();
}

void CodePage8::Close() const {
    if (converter_)
        iconv_close(static_cast<iconv_t>(converter_));
    converter_ = nullptr;
    failed_ = false;
}

void CodePage8::Set(std::uint16_t codePage) {
    Close();
    iconvName_ = IconvNameFor(codePage);
}

void CodePage8::Append(std::string_view bytes, std::string* out) const {
    bool ascii = true;
    for (unsigned char c : bytes) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        for (char c : bytes)
            if (c != '\0')
                out->push_back(c);
        return;
    }
    if (!converter_ && !failed_) {
        iconv_t cd = iconv_open("UTF-8", iconvName_.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            failed_ = true;
        } else {
            converter_ = cd;
        }
    }
    if (failed_) {
        for (unsigned char c : bytes) {
            if (c >= 0x80) {
                AppendUtf8(*out, kReplacement);
            } else if (c != 0) {
                out->push_back(static_cast<char>(c));
            }
        }
        return;
    }
    iconv_t cd = static_cast<iconv_t>(converter_);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string input;
    input.reserve(bytes.size());
    for (char c : bytes)
        if (c != '\0')
            input.push_back(c);
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out->append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (result != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // An invalid byte, or a multi-byte sequence cut short at the end.
        AppendUtf8(*out, kReplacement);
        if (errno == EINVAL)
            break;
        ++in;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
}

// ---- Utf16Appender ----

void Utf16Appender::Unit(std::uint16_t unit) {
    if (pendingHigh_) {
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            const std::uint32_t cp = 0x10000 +
                                     ((static_cast<std::uint32_t>(pendingHigh_) - 0xD800) << 10) +
                                     (unit - 0xDC00);
            pendingHigh_ = 0;
            AppendUtf8(*out_, cp);
            return;
        }
        pendingHigh_ = 0;
        AppendUtf8(*out_, kReplacement);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        pendingHigh_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        AppendUtf8(*out_, kReplacement);
    } else if (unit != 0) {
        AppendUtf8(*out_, unit);
    }
}

void Utf16Appender::Flush() {
    if (pendingHigh_)
        AppendUtf8(*out_, kReplacement);
    pendingHigh_ = 0;
}

// ---- RecordCursor ----

std::size_t RecordCursor::NextBoundary() {
    const auto& starts = record_.continueStarts;
    while (boundaryIndex_ < starts.size() && starts[boundaryIndex_] < position_)
        ++boundaryIndex_;
    return boundaryIndex_ < starts.size() ? starts[boundaryIndex_] : record_.data.size();
}

bool RecordCursor::U8(std::uint8_t* value) {
    if (Remaining() < 1)
        return false;
    *value = record_.data[position_++];
    return true;
}

bool RecordCursor::U16(std::uint16_t* value) {
    if (Remaining() < 2)
        return false;
    const std::uint8_t* p = record_.data.data() + position_;
    *value = U16At(p);
    position_ += 2;
    return true;
}

bool RecordCursor::U32(std::uint32_t* value) {
    if (Remaining() < 4)
        return false;
    const std::uint8_t* p = record_.data.data() + position_;
    *value = U32At(p);
    position_ += 4;
    return true;
}

bool RecordCursor::Skip(std::size_t count) {
    if (Remaining() < count)
        return false;
    position_ += count;
    return true;
}

bool RecordCursor::Chars(std::size_t count, bool wide, std::string* out) {
    Utf16Appender text(out);
    const std::uint8_t* data = record_.data.data();
    while (count > 0) {
        const std::size_t boundary = NextBoundary();
        if (position_ == boundary) {
            // The characters go on in a CONTINUE payload, which restates the option byte.
            if (boundary == record_.data.size())
                return false;
            wide = (data[position_++] & 0x01) != 0;
            continue;
        }
        const std::size_t available = boundary - position_;
        const std::size_t take = std::min(count, wide ? available / 2 : available);
        if (take == 0)
            return false;  // half a two-byte character before the boundary
        const std::uint8_t* p = data + position_;
        if (wide) {
            for (std::size_t i = 0; i < take; ++i)
                text.Unit(static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
            position_ += 2 * take;
        } else {
            text.Flush();
            for (std::size_t i = 0; i < take; ++i) {
                const std::uint8_t c = p[i];
                if (c < 0x80) {
                    if (c != 0)
                        out->push_back(static_cast<char>(c));
                } else {
                    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
                    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
                }
            }
            position_ += take;
        }
        count -= take;
    }
    return true;
}

bool RecordCursor::StringLength(int countBytes, std::size_t* count) {
    if (countBytes == 1) {
        std::uint8_t n;
        if (!U8(&n))
            return false;
        *count = n;
        return true;
    }
    std::uint16_t n;
    if (!U16(&n))
        return false;
    *count = n;
    return true;
}

bool RecordCursor::Biff8String(int countBytes, std::string* out) {
    std::size_t count = 0;
    if (!StringLength(countBytes, &count))
        return false;
    std::uint8_t options;
    if (!U8(&options))
        return false;
    std::uint16_t runs = 0;
    std::uint32_t phonetic = 0;
    if ((options & 0x08) && !U16(&runs))
        return false;
    if ((options & 0x04) && !U32(&phonetic))
        return false;
    if (!Chars(count, (options & 0x01) != 0, out))
        return false;
    return Skip(static_cast<std::size_t>(runs) * 4) && Skip(phonetic);
}

bool RecordCursor::Biff5String(int countBytes, const CodePage8& codePage, std::string* out) {
    std::size_t count = 0;
    if (!StringLength(countBytes, &count))
        return false;
    if (Remaining() < count)
        return false;
    codePage.Append(
        std::string_view(reinterpret_cast<const char*>(record_.data.data()) + position_, count),
        out);
    position_ += count;
    return true;
}

}  // namespace tabrix
