#include "spreadsheet/xlsx/row_scanner.h"

#include <cstring>
#include <string>

#include "spreadsheet/xlsx/xml_stream.h"

namespace tabrix {
namespace {

// Deeper nesting or more attributes than any worksheet writer uses go to expat.
constexpr int kMaxDepth = 32;
constexpr int kMaxAttrs = 16;

// What each byte is to the scanner, looked up once per byte in the hot loops.
enum : unsigned char {
    kNameStart = 1,   // a letter or '_'
    kNameChar = 2,    // those, digits, '-' and '.'
    kPlainText = 4,   // character data that needs no look: printable ASCII but & < >
    kPlainValue = 8,  // the same in an attribute value, quotes aside: not & < or a control
};

constexpr auto kClasses = [] {
    struct Table {
        unsigned char of[256] = {};
    } t;
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool nameChar = letter || (c >= '0' && c <= '9') || c == '-' || c == '.';
        const bool plain = c >= 0x20 && c < 0x80 && c != '&' && c != '<';
        t.of[c] =
            static_cast<unsigned char>((letter ? kNameStart : 0) | (nameChar ? kNameChar : 0) |
                                       (plain && c != '>' ? kPlainText : 0) |
                                       (plain && c != '"' && c != '\'' ? kPlainValue : 0));
    }
    return t;
}();

bool NameStart(unsigned char c) {
    return kClasses.of[c] & kNameStart;
}

bool NameChar(unsigned char c) {
    return kClasses.of[c] & kNameChar;
}

bool Blank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// The length of a valid UTF-8 sequence of an XML character at p (lead byte >= 0x80), or 0:
// overlong forms, surrogates, U+FFFE, U+FFFF and code points past U+10FFFF are refused.
std::size_t Utf8Char(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    auto cont = [&](std::size_t i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        if (c == 0xE0 && p[1] < 0xA0)
            return 0;
        if (c == 0xED && p[1] > 0x9F)
            return 0;
        if (c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE)
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        if (c == 0xF0 && p[1] < 0x90)
            return 0;
        if (c == 0xF4 && p[1] > 0x8F)
            return 0;
        return 4;
    }
    return 0;
}

// The UTF-8 bytes a reference at p stands for ("&amp;" and the other four predefined
// entities, "&#220;", "&#xDC;"), written to out, with the reference's length in *length;
// 0 for a reference the scanner does not read (another entity, a character XML excludes).
std::size_t Reference(const char* p, const char* end, char out[4], std::size_t* length) {
    static const struct {
        const char* text;
        std::size_t length;
        char value;
    } kEntities[] = {{"&amp;", 5, '&'},
                     {"&lt;", 4, '<'},
                     {"&gt;", 4, '>'},
                     {"&quot;", 6, '"'},
                     {"&apos;", 6, '\''}};
    const std::size_t left = static_cast<std::size_t>(end - p);
    if (left >= 4 && p[1] == '#') {
        const bool hex = p[2] == 'x';
        std::size_t i = hex ? 3 : 2;
        unsigned long code = 0;
        const std::size_t first = i;
        for (; i < left && i < first + 8; ++i) {
            const char c = p[i];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                break;
            code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
        }
        if (i == first || i >= left || p[i] != ';')
            return 0;
        const bool valid = code == 0x9 || code == 0xA || code == 0xD ||
                           (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                           (code >= 0x10000 && code <= 0x10FFFF);
        if (!valid)
            return 0;
        *length = i + 1;
        if (code < 0x80) {
            out[0] = static_cast<char>(code);
            return 1;
        }
        if (code < 0x800) {
            out[0] = static_cast<char>(0xC0 | (code >> 6));
            out[1] = static_cast<char>(0x80 | (code & 0x3F));
            return 2;
        }
        if (code < 0x10000) {
            out[0] = static_cast<char>(0xE0 | (code >> 12));
            out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out[2] = static_cast<char>(0x80 | (code & 0x3F));
            return 3;
        }
        out[0] = static_cast<char>(0xF0 | (code >> 18));
        out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (code & 0x3F));
        return 4;
    }
    for (const auto& e : kEntities) {
        if (left >= e.length && std::memcmp(p, e.text, e.length) == 0) {
            *length = e.length;
            out[0] = e.value;
            return 1;
        }
    }
    return 0;
}

class Scanner {
  public:
    Scanner(const char* data, std::size_t size, XmlHandler& handler)
        : p_(data), end_(data + size), h_(handler) {}

    RowScan Run() {
        static const char* const kNoAttrs[] = {nullptr};
        h_.Start("sheetData", const_cast<XmlAttrs>(kNoAttrs));
        if (h_.Failed())
            return RowScan::kDeclined;
        while (p_ < end_) {
            RowScan r = *p_ == '<' ? Markup() : Text();
            if (r != RowScan::kDone)
                return r;
            if (h_.Failed())
                return RowScan::kDeclined;
        }
        if (depth_ != 0)
            return RowScan::kStructure;
        h_.End("sheetData");
        return h_.Failed() ? RowScan::kDeclined : RowScan::kDone;
    }

  private:
    // Character data up to the next '<' (or the run's end).
    RowScan Text() {
        const char* from = p_;
        const bool want = h_.WantText();
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (kClasses.of[c] & kPlainText) {
                ++p_;
                continue;
            }
            if (c == '<')
                break;
            if (c == '\t' || c == '\n') {
                ++p_;
            } else if (c == '>') {
                // "]]>" may not stand in character data.
                if (p_ - from >= 2 && p_[-1] == ']' && p_[-2] == ']')
                    return RowScan::kDeclined;
                ++p_;
            } else if (c >= 0x80) {
                std::size_t n = Utf8Char(reinterpret_cast<const unsigned char*>(p_),
                                         reinterpret_cast<const unsigned char*>(end_));
                if (n == 0)
                    return RowScan::kDeclined;
                p_ += n;
            } else if (c == '&') {
                std::size_t length = 0;
                char value[4];
                const std::size_t bytes = Reference(p_, end_, value, &length);
                if (bytes == 0)
                    return RowScan::kDeclined;
                if (want) {
                    if (p_ > from)
                        h_.Text(from, static_cast<int>(p_ - from));
                    h_.Text(value, static_cast<int>(bytes));
                }
                p_ += length;
                from = p_;
            } else {
                return RowScan::kDeclined;  // a control character, or a carriage return
            }
        }
        if (want && p_ > from)
            h_.Text(from, static_cast<int>(p_ - from));
        return RowScan::kDone;
    }

    // A name at p_: ASCII, at most one prefix. Returns its end, or nullptr.
    const char* Name(const char* p) const {
        if (p >= end_ || !NameStart(static_cast<unsigned char>(*p)))
            return nullptr;
        ++p;
        bool colon = false;
        while (p < end_) {
            const auto c = static_cast<unsigned char>(*p);
            if (NameChar(c)) {
                ++p;
            } else if (c == ':' && !colon && p + 1 < end_ &&
                       NameStart(static_cast<unsigned char>(p[1]))) {
                colon = true;
                ++p;
            } else {
                break;
            }
        }
        return p;
    }

    const char* SkipBlanks(const char* p) const {
        while (p < end_ && Blank(static_cast<unsigned char>(*p)))
            ++p;
        return p;
    }

    RowScan Markup() {
        const char* p = p_ + 1;
        if (p >= end_)
            return RowScan::kStructure;
        if (*p == '!' || *p == '?')
            return RowScan::kStructure;
        if (*p == '/')
            return EndTag(p + 1);
        return StartTag(p);
    }

    RowScan EndTag(const char* p) {
        const char* nameEnd = Name(p);
        if (nameEnd == nullptr)
            return RowScan::kDeclined;
        const char* q = SkipBlanks(nameEnd);
        if (q >= end_ || *q != '>')
            return RowScan::kDeclined;
        if (depth_ == 0)
            return RowScan::kStructure;
        const Open& open = stack_[depth_ - 1];
        const std::size_t length = static_cast<std::size_t>(nameEnd - p);
        if (open.length != length || std::memcmp(open.name, p, length) != 0)
            return RowScan::kDeclined;
        --depth_;
        const char* colon = static_cast<const char*>(std::memchr(p, ':', length));
        const char* local = colon ? colon + 1 : p;
        const std::size_t localLength = static_cast<std::size_t>(nameEnd - local);
        if (localLength == 1) {
            // The names of cells, values and runs: no copy for the NUL.
            static const char kLetters[] =
                "a\0b\0c\0d\0e\0f\0g\0h\0i\0j\0k\0l\0m\0n\0o\0p\0q\0r\0s\0t\0u\0v\0w\0x\0y\0z";
            const char c = *local;
            if (c >= 'a' && c <= 'z') {
                h_.End(kLetters + 2 * (c - 'a'));
                p_ = q + 1;
                return RowScan::kDone;
            }
        }
        if (localLength >= sizeof scratch_)
            return RowScan::kDeclined;
        std::memcpy(scratch_, local, localLength);
        scratch_[localLength] = '\0';
        h_.End(scratch_);
        p_ = q + 1;
        return RowScan::kDone;
    }

    RowScan StartTag(const char* p) {
        const char* nameEnd = Name(p);
        if (nameEnd == nullptr)
            return RowScan::kDeclined;
        std::size_t used = 0;
        // Appends bytes and a NUL to the scratch; false when the tag is too long for it.
        auto keep = [&](const char* bytes, std::size_t n) {
            if (used + n + 1 > sizeof scratch_)
                return false;
            std::memcpy(scratch_ + used, bytes, n);
            scratch_[used + n] = '\0';
            used += n + 1;
            return true;
        };
        if (!keep(p, static_cast<std::size_t>(nameEnd - p)))
            return RowScan::kDeclined;
        std::size_t offsets[2 * kMaxAttrs];
        std::size_t nameLengths[kMaxAttrs];
        int count = 0;
        const char* q = nameEnd;
        bool empty = false;
        for (;;) {
            const char* gap = q;
            q = SkipBlanks(q);
            if (q >= end_)
                return RowScan::kStructure;
            if (*q == '>') {
                ++q;
                break;
            }
            if (*q == '/') {
                if (q + 1 >= end_ || q[1] != '>')
                    return RowScan::kDeclined;
                q += 2;
                empty = true;
                break;
            }
            if (q == gap || count == kMaxAttrs)
                return RowScan::kDeclined;  // attributes must be apart
            const char* attrEnd = Name(q);
            if (attrEnd == nullptr)
                return RowScan::kDeclined;
            const std::size_t attrLength = static_cast<std::size_t>(attrEnd - q);
            for (int i = 0; i < count; ++i) {
                const char* other = scratch_ + offsets[2 * i];
                if (nameLengths[i] == attrLength && other[0] == q[0] &&
                    std::memcmp(other, q, attrLength) == 0)
                    return RowScan::kDeclined;  // a duplicate attribute is an error
            }
            offsets[2 * count] = used;
            nameLengths[count] = attrLength;
            if (!keep(q, attrLength))
                return RowScan::kDeclined;
            q = SkipBlanks(attrEnd);
            if (q >= end_ || *q != '=')
                return RowScan::kDeclined;
            q = SkipBlanks(q + 1);
            if (q >= end_ || (*q != '"' && *q != '\''))
                return RowScan::kDeclined;
            const char quote = *q++;
            const char* value = q;
            while (q < end_ && *q != quote) {
                const auto c = static_cast<unsigned char>(*q);
                if (kClasses.of[c] & kPlainValue) {
                    ++q;
                    continue;
                }
                if (c >= 0x80) {
                    std::size_t n = Utf8Char(reinterpret_cast<const unsigned char*>(q),
                                             reinterpret_cast<const unsigned char*>(end_));
                    if (n == 0)
                        return RowScan::kDeclined;
                    q += n;
                    continue;
                }
                // Values that expat would normalise or expand, and errors, are its to read.
                if (c < 0x20 || c == '&' || c == '<')
                    return RowScan::kDeclined;
                ++q;
            }
            if (q >= end_)
                return RowScan::kStructure;
            offsets[2 * count + 1] = used;
            if (!keep(value, static_cast<std::size_t>(q - value)))
                return RowScan::kDeclined;
            ++q;
            ++count;
            if (q < end_ && !Blank(static_cast<unsigned char>(*q)) && *q != '>' && *q != '/')
                return RowScan::kDeclined;
        }
        const char* attrs[2 * kMaxAttrs + 1];
        for (int i = 0; i < 2 * count; ++i)
            attrs[i] = scratch_ + offsets[i];
        attrs[2 * count] = nullptr;
        const char* local = LocalName(scratch_);
        if (!empty) {
            if (depth_ == kMaxDepth)
                return RowScan::kDeclined;
            stack_[depth_++] = Open{p, static_cast<std::size_t>(nameEnd - p)};
        }
        h_.Start(local, attrs);
        if (empty && !h_.Failed())
            h_.End(local);
        p_ = q;
        return RowScan::kDone;
    }

    struct Open {
        const char* name;
        std::size_t length;
    };

    const char* p_;
    const char* end_;
    XmlHandler& h_;
    // The tag's names and values, each followed by a NUL (a longer tag goes to expat).
    char scratch_[16384];
    Open stack_[kMaxDepth];
    int depth_ = 0;
};

}  // namespace

RowScan ScanRows(const char* data, std::size_t size, XmlHandler& handler) {
    return Scanner(data, size, handler).Run();
}

bool WholeElements(const char* data, std::size_t size) {
    const char* p = data;
    const char* end = data + size;
    long depth = 0;
    for (;;) {
        const void* lt = std::memchr(p, '<', static_cast<std::size_t>(end - p));
        if (lt == nullptr)
            break;
        p = static_cast<const char*>(lt) + 1;
        if (p >= end || *p == '!' || *p == '?')
            return false;
        if (*p == '/') {
            const void* gt = std::memchr(p, '>', static_cast<std::size_t>(end - p));
            if (gt == nullptr || --depth < 0)
                return false;
            p = static_cast<const char*>(gt) + 1;
            continue;
        }
        char quote = 0;
        char last = 0;
        for (; p < end; ++p) {
            const char c = *p;
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            } else if (c == '<') {
                return false;
            }
            last = c;
        }
        if (p >= end)
            return false;
        if (last != '/')
            ++depth;
        ++p;
    }
    return depth == 0;
}

std::size_t LastRowEnd(const char* data, std::size_t size) {
    std::size_t limit = size;
    while (limit >= 6) {
        const void* gt = memrchr(data, '>', limit);
        if (gt == nullptr)
            return 0;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(gt) - data);
        limit = at;
        if (at < 5 || std::memcmp(data + at - 3, "row", 3) != 0)
            continue;
        std::size_t k = at - 4;  // the byte before "row"
        if (data[k] == ':') {
            while (k > 0 && NameChar(static_cast<unsigned char>(data[k - 1])))
                --k;
            if (k == 0)
                continue;
            --k;
        }
        if (data[k] == '/' && k > 0 && data[k - 1] == '<')
            return at + 1;
    }
    return 0;
}

}  // namespace tabrix
