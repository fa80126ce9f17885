#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/utf8.h"

namespace tabrix {

namespace {

std::string CodePageFromEnvironment(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    return (value && *value) ? value : fallback;
}

// One converter per direction and code page, opened on first use and closed at exit:
// outputs encode every field, so opening per call would dominate. A converter keeps state
// between calls, so every thread has its own.
class ConverterCache {
  public:
    ~ConverterCache() {
        for (auto& [key, cd] : converters_)
            if (cd != reinterpret_cast<iconv_t>(-1))
                iconv_close(cd);
    }
    iconv_t Get(const std::string& to, const std::string& from) {
        auto key = std::make_pair(to, from);
        auto found = converters_.find(key);
        if (found != converters_.end())
            return found->second;
        iconv_t cd = iconv_open(to.c_str(), from.c_str());
        converters_.emplace(std::move(key), cd);
        return cd;
    }

  private:
    std::map<std::pair<std::string, std::string>, iconv_t> converters_;
};

iconv_t Converter(const std::string& to, const std::string& from) {
    thread_local ConverterCache cache;
    return cache.Get(to, from);
}

constexpr int kUnknown = -3;
constexpr int kNotOneByte = -2;
constexpr int kUnwritable = -1;

// What a code page's converter made of each character of the Basic Multilingual Plane met so
// far: a text with letters outside ASCII would otherwise cost a converter call per letter.
// Filled from the converter's own answers, so the bytes are the converter's.
struct EncodeTable {
    std::string codePage;
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    std::vector<std::int16_t> bytes;

    int Known(char32_t cp) const { return cp < bytes.size() ? bytes[cp] : kUnknown; }
    void Learn(char32_t cp, int value) {
        if (cp < bytes.size())
            bytes[cp] = static_cast<std::int16_t>(value);
    }
};

EncodeTable& EncodeTableOf(const std::string& codePage) {
    thread_local std::vector<std::unique_ptr<EncodeTable>> tables;
    for (const std::unique_ptr<EncodeTable>& table : tables)
        if (table->codePage == codePage)
            return *table;
    auto table = std::make_unique<EncodeTable>();
    table->codePage = codePage;
    table->cd = Converter(codePage, "UTF-8");
    table->bytes.assign(0x10000, static_cast<std::int16_t>(kUnknown));
    tables.push_back(std::move(table));
    return *tables.back();
}

// The length of the ASCII run that starts at `pos`, eight bytes at a time where it can be.
std::size_t AsciiRunAt(std::string_view text, std::size_t pos) {
    std::size_t i = pos;
    while (i + 8 <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ull)
            break;
        i += 8;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    return i - pos;
}

bool IsAscii(std::string_view text) {
    return AsciiRunAt(text, 0) == text.size();
}

struct UnwritableTally {
    std::mutex mutex;
    std::vector<UnwritableCount> counts;
};

UnwritableTally& Tally() {
    static UnwritableTally tally;
    return tally;
}

// Once per encoded text that lost characters, so the lock stays off the path of every field.
void CountUnwritable(const std::string& codePage, std::uint64_t characters) {
    UnwritableTally& tally = Tally();
    const std::lock_guard<std::mutex> lock(tally.mutex);
    for (UnwritableCount& count : tally.counts) {
        if (count.codePage == codePage) {
            count.characters += characters;
            return;
        }
    }
    tally.counts.push_back({codePage, characters});
}

}  // namespace

std::vector<UnwritableCount> UnwritableCharacters() {
    UnwritableTally& tally = Tally();
    const std::lock_guard<std::mutex> lock(tally.mutex);
    return tally.counts;
}

void ResetUnwritableCharacters() {
    UnwritableTally& tally = Tally();
    const std::lock_guard<std::mutex> lock(tally.mutex);
    tally.counts.clear();
}

int CheckSingleByteCodePage(const std::string& codePage, std::string* why) {
    iconv_t encode = iconv_open(codePage.c_str(), "UTF-8");
    if (encode != reinterpret_cast<iconv_t>(-1))
        iconv_close(encode);
    iconv_t decode = iconv_open("UTF-8", codePage.c_str());
    if (encode == reinterpret_cast<iconv_t>(-1) || decode == reinterpret_cast<iconv_t>(-1)) {
        if (decode != reinterpret_cast<iconv_t>(-1))
            iconv_close(decode);
        *why = "iconv knows no code page of that name";
        return 0;
    }
    // Each byte alone: a byte that starts a longer sequence, or one held back to be joined
    // with the next (a base letter before its accent), means that a character can take more
    // than one byte.
    int result = 1;
    for (int b = 0; b < 256 && result; ++b) {
        char in[1] = {static_cast<char>(b)};
        char* inPtr = in;
        std::size_t inLeft = 1;
        char buffer[16];
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        iconv(decode, nullptr, nullptr, nullptr, nullptr);
        const std::size_t done = iconv(decode, &inPtr, &inLeft, &outPtr, &outLeft);
        if (done == static_cast<std::size_t>(-1) && errno != EILSEQ) {
            *why = "a character of this code page can take more than one byte";
            result = 0;
        } else if (done != static_cast<std::size_t>(-1) && outPtr == buffer) {
            *why = "a character of this code page can take more than one byte";
            result = 0;
        } else if (b < 0x80 && (outPtr - buffer != 1 || buffer[0] != in[0])) {
            *why = "this code page does not keep ASCII characters as they are";
            result = 0;
        }
    }
    iconv_close(decode);
    if (!result)
        *why += "; the outputs are written in single-byte code pages (/utf8 writes UTF-8)";
    return result;
}

int CheckCodePageSettings(std::string* error) {
    const std::pair<const char*, const std::string*> pages[] = {
        {"TABRIX_CODEPAGE", &AnsiCodePage()},
        {"TABRIX_OEMCODEPAGE", &OemCodePage()},
    };
    for (const auto& [variable, codePage] : pages) {
        std::string why;
        if (!CheckSingleByteCodePage(*codePage, &why)) {
            *error = std::string(variable) + "=" + *codePage + ": " + why;
            return 0;
        }
    }
    return 1;
}

const std::string& AnsiCodePage() {
    static const std::string name = CodePageFromEnvironment("TABRIX_CODEPAGE", "CP1252");
    return name;
}

const std::string& OemCodePage() {
    static const std::string name = CodePageFromEnvironment("TABRIX_OEMCODEPAGE", "CP437");
    return name;
}

std::string EncodeToCodePage(std::string_view utf8, const std::string& codePage) {
    if (IsAscii(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    EncodeTable& table = EncodeTableOf(codePage);
    std::uint64_t lost = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        // Runs of ASCII go as they are.
        if (const std::size_t run = AsciiRunAt(utf8, pos)) {
            out.append(utf8.data() + pos, run);
            pos += run;
            if (pos == utf8.size())
                break;
        }
        const std::size_t start = pos;
        const char32_t cp = DecodeUtf8(utf8, pos);
        if (table.cd == reinterpret_cast<iconv_t>(-1) || (cp == 0xFFFD && pos == start + 1)) {
            out.push_back('?');
            ++lost;
            continue;
        }
        const int known = table.Known(cp);
        if (known >= 0) {
            out.push_back(static_cast<char>(known));
            continue;
        }
        if (known == kUnwritable) {
            out.push_back('?');
            ++lost;
            continue;
        }
        // Convert this one character; a failure means the code page has no byte for it.
        char in[4];
        std::size_t inLeft = pos - start;
        for (std::size_t i = 0; i < inLeft; ++i)
            in[i] = utf8[start + i];
        char buffer[8];
        char* inPtr = in;
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        iconv(table.cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(table.cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            out.push_back('?');
            ++lost;
            table.Learn(cp, kUnwritable);
        } else {
            out.append(buffer, outPtr - buffer);
            table.Learn(cp, outPtr - buffer == 1 ? static_cast<unsigned char>(buffer[0])
                                                 : kNotOneByte);
        }
    }
    if (lost)
        CountUnwritable(codePage, lost);
    return out;
}

std::string DecodeFromCodePage(std::string_view bytes, const std::string& codePage) {
    if (IsAscii(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    iconv_t cd = Converter("UTF-8", codePage);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (static_cast<unsigned char>(c) < 0x80) {
            out.push_back(c);
            continue;
        }
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            AppendUtf8(out, 0xFFFD);
            continue;
        }
        // Byte by byte: the code pages of this program are single-byte ones.
        char in[1] = {c};
        char* inPtr = in;
        std::size_t inLeft = 1;
        char buffer[8];
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            AppendUtf8(out, 0xFFFD);
        } else {
            out.append(buffer, outPtr - buffer);
        }
    }
    return out;
}

}  // namespace tabrix
