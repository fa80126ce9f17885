#include "spreadsheet/string_pool.h"

#include <cstring>
#include <limits>

namespace tabrix {
namespace {

constexpr std::size_t kBlockSize = 256 * 1024;
constexpr std::size_t kMaxString = std::size_t{1} << 31;

// Length of the valid UTF-8 sequence starting at p (limit bytes available), 0 when invalid.
std::size_t ValidSequence(const unsigned char* p, std::size_t limit) {
    unsigned char c = p[0];
    if (c < 0x80) {
        return c != 0 ? 1 : 0;
    }
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0;  // overlong
        if (c == 0xED)
            hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;  // overlong
        if (c == 0xF4)
            hi = 0x8F;  // past U+10FFFF
    } else {
        return 0;
    }
    if (limit < n)
        return 0;
    if (p[1] < lo || p[1] > hi)
        return 0;
    for (std::size_t i = 2; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    return n;
}

// True when the text needs no repair (the common case, checked before copying).
bool IsClean(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0, n = text.size();
    while (i < n) {
        if (p[i] >= 0x80 || p[i] == 0) {
            std::size_t len = ValidSequence(p + i, n - i);
            if (len == 0)
                return false;
            i += len;
        } else {
            ++i;
        }
    }
    return true;
}

}  // namespace

std::size_t SanitizeUtf8(std::string_view text, char* out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0, n = text.size(), o = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c != 0 && c < 0x80) {
            out[o++] = static_cast<char>(c);
            ++i;
            continue;
        }
        if (c == 0) {
            ++i;
            continue;
        }
        std::size_t len = ValidSequence(p + i, n - i);
        if (len == 0) {
            out[o++] = '\xEF';
            out[o++] = '\xBF';
            out[o++] = '\xBD';
            ++i;
        } else {
            std::memcpy(out + o, p + i, len);
            o += len;
            i += len;
        }
    }
    return o;
}

char* StringPool::Reserve(std::size_t bytes) {
    if (bytes > kBlockSize / 4) {
        // A large string gets a block of its own; the current block stays open.
        blocks_.emplace_back(new char[bytes]);
        blockSizes_.push_back(bytes);
        return blocks_.back().get();
    }
    if (bytes > freeLeft_) {
        blocks_.emplace_back(new char[kBlockSize]);
        blockSizes_.push_back(kBlockSize);
        free_ = blocks_.back().get();
        freeLeft_ = kBlockSize;
    }
    char* at = free_;
    free_ += bytes;
    freeLeft_ -= bytes;
    return at;
}

int StringPool::Add(std::string_view text, std::uint32_t* index) {
    if (entries_.size() >= std::numeric_limits<std::uint32_t>::max() || text.size() > kMaxString) {
        return 0;
    }
    std::uint32_t length;
    char* at;
    if (IsClean(text)) {
        length = static_cast<std::uint32_t>(text.size());
        at = Reserve(sizeof length + length + 1);
        if (length)
            std::memcpy(at + sizeof length, text.data(), length);
    } else {
        std::size_t room = sizeof length + 3 * text.size() + 1;
        bool ownBlock = room > kBlockSize / 4;
        at = Reserve(room);
        length = static_cast<std::uint32_t>(SanitizeUtf8(text, at + sizeof length));
        if (!ownBlock) {
            // Hand back what the repair did not use (this was the latest reservation).
            std::size_t unused = room - (sizeof length + length + 1);
            free_ -= unused;
            freeLeft_ += unused;
        }
    }
    std::memcpy(at, &length, sizeof length);
    at[sizeof length + length] = '\0';
    entries_.push_back(at + sizeof length);
    *index = static_cast<std::uint32_t>(entries_.size() - 1);
    return 1;
}

int StringPool::AddAll(const StringPool& other, std::uint32_t* first) {
    const std::uint64_t total = std::uint64_t{entries_.size()} + other.entries_.size();
    if (total > std::numeric_limits<std::uint32_t>::max())
        return 0;
    *first = static_cast<std::uint32_t>(entries_.size());
    // The other pool's strings are already repaired: they are copied as they are.
    for (const char* text : other.entries_) {
        std::uint32_t length;
        std::memcpy(&length, text - sizeof length, sizeof length);
        char* at = Reserve(sizeof length + length + 1);
        std::memcpy(at, text - sizeof length, sizeof length + length + 1);
        entries_.push_back(at + sizeof length);
    }
    return 1;
}

std::size_t StringPool::MemoryUsed() const {
    std::size_t total = entries_.capacity() * sizeof(const char*);
    for (std::size_t size : blockSizes_)
        total += size;
    return total;
}

void StringPool::Clear() {
    blocks_.clear();
    blockSizes_.clear();
    entries_.clear();
    entries_.shrink_to_fit();
    free_ = nullptr;
    freeLeft_ = 0;
}

}  // namespace tabrix
