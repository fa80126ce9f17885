// The structures of a compound file that libgsf walks, checked before it is given the file: the
// header, the DIFAT and FAT, the directory's sector chain and tree, and the sector chain of the
// workbook stream. libgsf walks the directory tree by recursion, so a long enough chain of
// entries would overflow the stack; here every chain and the tree are walked in loops, with a
// bitmap of what was visited, and every count and link is checked against what the file holds
// before anything is sized by it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tabrix {

// Reads `count` bytes at `offset` of the file into `into`; false when it cannot.
using CompoundReadAt =
    std::function<bool(std::uint64_t offset, std::uint8_t* into, std::size_t count)>;

// The most directory entries and the deepest tree the check lets through: far past what any
// writer makes, well inside what libgsf's recursion and its work per entry can bear.
constexpr std::uint32_t kMaxDirectoryEntries = 16384;
constexpr std::uint32_t kMaxDirectoryDepth = 1024;

enum class CompoundCheck {
    kSound,
    kNotCompoundFile,  // no signature, or an empty file
    kBroken,           // *error says which structure and what is wrong with it
    kUnreadable,       // a read failed
};

// Checks the compound file of `fileSize` bytes. `workbookNames` are the stream names whose
// sector chain is walked too (the first one the root storage holds). On a failure *error is
// "compound file header: ...", "compound file FAT: ...", "compound file directory: ...",
// "<stream name> stream: ..." or the like.
CompoundCheck CheckCompoundFile(std::uint64_t fileSize, const CompoundReadAt& read,
                                const char* const* workbookNames, std::size_t nameCount,
                                std::string* error);

}  // namespace tabrix
