#include "spreadsheet/xls/ole2_check.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "spreadsheet/little_endian.h"
namespace tabrix {

namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kHeaderDifatEntries = 109;
constexpr std::size_t kEntrySize = 128;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::uint8_t kStorage = 1;
constexpr std::uint8_t kStream = 2;
constexpr std::uint8_t kRoot = 5;
constexpr unsigned kMiniShift = 6;

std::string N(std::uint64_t value) {
    return std::to_string(value);
}

class Checker {
  public:
    Checker(std::uint64_t fileSize, const CompoundReadAt& read, std::string* error)
        : fileSize_(fileSize), read_(read), error_(error) {}

    CompoundCheck Run(const char* const* names, std::size_t nameCount);

  private:
    CompoundCheck Broken(const std::string& where, const std::string& what) {
        *error_ = where + ": " + what;
        return CompoundCheck::kBroken;
    }

    // Sector `s` (REQUIRES: s < sectors_) into `into`, sectorSize_ bytes; a last sector cut
    // short by the end of the file reads as zeros past it.
    bool ReadSector(std::uint32_t s, std::uint8_t* into);
    // The table (FAT or mini FAT) held by the sectors of `chain`, 4 bytes an entry.
    bool ReadTable(const std::vector<std::uint32_t>& chain, std::vector<std::uint32_t>* table);

    enum class ChainEnd { kAtEndOfChain, kAfterNeeded };
    // Follows a chain from `start` through `table`, whose valid indexes are below `domain`:
    // to its end mark, or for `needed` links. Every index is visited once at most. Sets
    // *problem (and returns false) for a link out of range, a loop, or an early end.
    bool Follow(std::uint32_t start, const std::vector<std::uint32_t>& table, std::uint64_t domain,
                ChainEnd end, std::uint64_t needed, const char* unit,
                std::vector<std::uint32_t>* chain, std::string* problem);

    std::uint64_t fileSize_;
    const CompoundReadAt& read_;
    std::string* error_;
    unsigned sectorShift_ = 9;
    std::size_t sectorSize_ = 512;
    std::uint32_t sectors_ = 0;  // whole or partial sectors after the header
    std::vector<std::uint32_t> fat_;
};

bool Checker::ReadSector(std::uint32_t s, std::uint8_t* into) {
    const std::uint64_t offset = (std::uint64_t{s} + 1) << sectorShift_;
    const std::uint64_t left = fileSize_ - offset;
    const std::size_t count = left < sectorSize_ ? static_cast<std::size_t>(left) : sectorSize_;
    std::memset(into + count, 0, sectorSize_ - count);
    return read_(offset, into, count);
}

bool Checker::ReadTable(const std::vector<std::uint32_t>& chain,
                        std::vector<std::uint32_t>* table) {
    std::vector<std::uint8_t> sector(sectorSize_);
    table->clear();
    table->reserve(chain.size() * (sectorSize_ / 4));
    for (std::uint32_t s : chain) {
        if (!ReadSector(s, sector.data()))
            return false;
        for (std::size_t i = 0; i < sectorSize_; i += 4)
            table->push_back(U32At(sector.data() + i));
    }
    return true;
}

bool Checker::Follow(std::uint32_t start, const std::vector<std::uint32_t>& table,
                     std::uint64_t domain, ChainEnd end, std::uint64_t needed, const char* unit,
                     std::vector<std::uint32_t>* chain, std::string* problem) {
    chain->clear();
    std::vector<bool> visited(static_cast<std::size_t>(domain), false);
    std::uint32_t s = start;
    for (;;) {
        if (end == ChainEnd::kAfterNeeded && chain->size() == needed)
            return true;
        if (s == kEndOfChain || (end == ChainEnd::kAtEndOfChain && s == kFreeSector)) {
            if (end == ChainEnd::kAtEndOfChain)
                return true;
            *problem = std::string("its ") + unit + " chain ends after " + N(chain->size()) + " " +
                       unit + "s of the " + N(needed) + " its size needs";
            return false;
        }
        if (s >= domain) {
            *problem = std::string("its ") + unit + " chain leads to " + unit + " " + N(s) +
                       ", past the " + N(domain) + " there are";
            return false;
        }
        if (visited[s]) {
            *problem = std::string("its ") + unit + " chain loops back to " + unit + " " + N(s);
            return false;
        }
        visited[s] = true;
        chain->push_back(s);
        if (s >= table.size()) {
            *problem = std::string(unit) + " " + N(s) + " of its chain has no entry in the table";
            return false;
        }
        s = table[s];
    }
}

CompoundCheck Checker::Run(const char* const* names, std::size_t nameCount) {
    if (fileSize_ == 0) {
        *error_ = "the file is empty";
        return CompoundCheck::kNotCompoundFile;
    }
    std::uint8_t header[kHeaderSize];
    const std::size_t headerBytes =
        fileSize_ < kHeaderSize ? static_cast<std::size_t>(fileSize_) : kHeaderSize;
    if (!read_(0, header, headerBytes))
        return CompoundCheck::kUnreadable;
    if (headerBytes < sizeof kSignature || std::memcmp(header, kSignature, sizeof kSignature)) {
        *error_ = "no compound-file signature";
        return CompoundCheck::kNotCompoundFile;
    }
    const std::string head = "compound file header";
    if (headerBytes < kHeaderSize)
        return Broken(head, "the file ends after " + N(headerBytes) + " of its 512 bytes");
    if (U16At(header + 28) != 0xFFFE)
        return Broken(head, "no byte-order mark FE FF");
    sectorShift_ = U16At(header + 30);
    if (sectorShift_ != 9 && sectorShift_ != 12) {
        return Broken(head, "sector shift " + N(sectorShift_) +
                                " (sectors are 512 or 4096 bytes: shift 9 or 12)");
    }
    const unsigned miniShift = U16At(header + 32);
    if (miniShift != kMiniShift)
        return Broken(head, "mini sector shift " + N(miniShift) + " (mini sectors are 64 bytes)");
    sectorSize_ = std::size_t{1} << sectorShift_;
    const std::uint64_t wholeSectors = (fileSize_ + sectorSize_ - 1) >> sectorShift_;
    // Past 2^32 - 2 sectors no index could reach them.
    sectors_ = static_cast<std::uint32_t>(
        wholeSectors <= 1 ? 0 : std::min<std::uint64_t>(wholeSectors - 1, kEndOfChain - 1));
    const bool version3 = sectorShift_ == 9;

    // The FAT sectors, named by the header's DIFAT and then by a chain of DIFAT sectors.
    const std::uint32_t fatCount = U32At(header + 44);
    if (fatCount == 0)
        return Broken(head, "it names no FAT sector");
    if (fatCount > sectors_) {
        return Broken(head, "it names " + N(fatCount) + " FAT sectors, the file holds only " +
                                N(sectors_) + " sectors");
    }
    std::vector<std::uint32_t> fatSectors;
    fatSectors.reserve(fatCount);
    for (std::size_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(U32At(header + 76 + 4 * i));
    if (fatSectors.size() < fatCount) {
        std::vector<bool> visited(sectors_, false);
        std::vector<std::uint8_t> sector(sectorSize_);
        const std::size_t perSector = sectorSize_ / 4 - 1;
        std::uint32_t s = U32At(header + 68);
        while (fatSectors.size() < fatCount) {
            if (s >= sectors_) {
                if (s >= kEndOfChain - 4) {
                    return Broken("compound file DIFAT", "it ends after naming " +
                                                             N(fatSectors.size()) + " of its " +
                                                             N(fatCount) + " FAT sectors");
                }
                return Broken("compound file DIFAT",
                              "it leads to sector " + N(s) + ", past the file's " + N(sectors_));
            }
            if (visited[s])
                return Broken("compound file DIFAT", "its chain loops back to sector " + N(s));
            visited[s] = true;
            if (!ReadSector(s, sector.data()))
                return CompoundCheck::kUnreadable;
            for (std::size_t i = 0; i < perSector && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(U32At(sector.data() + 4 * i));
            s = U32At(sector.data() + 4 * perSector);
        }
    }
    for (std::size_t i = 0; i < fatSectors.size(); ++i) {
        if (fatSectors[i] >= sectors_) {
            return Broken("compound file FAT", "its sector " + N(i) + " is sector " +
                                                   N(fatSectors[i]) + ", past the file's " +
                                                   N(sectors_));
        }
    }
    if (!ReadTable(fatSectors, &fat_))
        return CompoundCheck::kUnreadable;

    // The directory: its chain, then its tree, walked with a stack and a visited bitmap.
    const std::string directory = "compound file directory";
    std::vector<std::uint32_t> chain;
    std::string problem;
    if (!Follow(U32At(header + 48), fat_, sectors_, ChainEnd::kAtEndOfChain, 0, "sector", &chain,
                &problem)) {
        return Broken(directory, problem);
    }
    if (chain.empty())
        return Broken(directory, "it has no sectors");
    const std::size_t perSector = sectorSize_ / kEntrySize;
    const std::size_t entryCount = chain.size() * perSector;
    std::vector<std::uint8_t> entries(chain.size() * sectorSize_);
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (!ReadSector(chain[i], entries.data() + i * sectorSize_))
            return CompoundCheck::kUnreadable;
    auto entry = [&](std::size_t i) { return entries.data() + i * kEntrySize; };
    if (entry(0)[66] != kRoot)
        return Broken(directory, "entry 0 is no root entry (its type is " + N(entry(0)[66]) + ")");

    struct Step {
        std::uint32_t index;
        std::uint32_t from;
        std::uint32_t depth;
        bool inRoot;  // a child of the root storage
    };
    std::vector<Step> stack;
    std::vector<bool> visited(entryCount, false);
    visited[0] = true;
    if (U32At(entry(0) + 76) != kNoStream)
        stack.push_back({U32At(entry(0) + 76), 0, 1, true});
    std::size_t reached = 0;
    std::size_t found = nameCount;  // the index in `names` of the stream to follow
    std::uint32_t workbook = 0;
    while (!stack.empty()) {
        const Step step = stack.back();
        stack.pop_back();
        if (step.index >= entryCount) {
            return Broken(directory, "entry " + N(step.from) + " links to entry " + N(step.index) +
                                         ", past the " + N(entryCount) + " it holds");
        }
        if (visited[step.index]) {
            return Broken(directory,
                          "entry " + N(step.index) + " is linked to twice (its tree has a cycle)");
        }
        visited[step.index] = true;
        if (++reached > kMaxDirectoryEntries)
            return Broken(directory, "it holds more than " + N(kMaxDirectoryEntries) + " entries");
        if (step.depth > kMaxDirectoryDepth) {
            return Broken(directory,
                          "its tree is nested deeper than " + N(kMaxDirectoryDepth) + " links");
        }
        const std::uint8_t* e = entry(step.index);
        const std::uint8_t type = e[66];
        if (step.inRoot && (type == kStream || type == kStorage)) {
            const std::size_t nameBytes = std::min<std::size_t>(U16At(e + 64), 64);
            for (std::size_t n = 0; n < found; ++n) {
                const std::size_t length = std::strlen(names[n]);
                bool same = nameBytes == 2 * (length + 1);
                for (std::size_t k = 0; same && k < length; ++k)
                    same = U16At(e + 2 * k) == static_cast<unsigned char>(names[n][k]);
                if (same) {
                    found = n;
                    workbook = step.index;
                    break;
                }
            }
        }
        for (std::size_t link : {68u, 72u}) {
            if (U32At(e + link) != kNoStream)
                stack.push_back({U32At(e + link), step.index, step.depth + 1, step.inRoot});
        }
        if (type == kStorage && U32At(e + 76) != kNoStream)
            stack.push_back({U32At(e + 76), step.index, step.depth + 1, false});
    }
    if (found == nameCount)
        return CompoundCheck::kSound;  // the caller says which stream is missing

    // The workbook stream's chain: in the FAT, or in the mini FAT inside the mini stream.
    const std::uint8_t* e = entry(workbook);
    const std::string where = std::string(names[found]) + " stream";
    if (e[66] != kStream)
        return Broken(directory, "entry " + N(workbook) + ", " + names[found] + ", is a storage");
    const std::uint64_t size =
        version3 ? U32At(e + 120) : U32At(e + 120) | (std::uint64_t{U32At(e + 124)} << 32);
    if (size > fileSize_) {
        return Broken(where,
                      "it declares " + N(size) + " bytes, more than the file's " + N(fileSize_));
    }
    const std::uint32_t cutoff = U32At(header + 56);
    if (size >= cutoff) {
        if (!Follow(U32At(e + 116), fat_, sectors_, ChainEnd::kAfterNeeded,
                    (size + sectorSize_ - 1) >> sectorShift_, "sector", &chain, &problem)) {
            return Broken(where, problem);
        }
        return CompoundCheck::kSound;
    }
    const std::uint8_t* root = entry(0);
    const std::uint64_t miniBytes =
        version3 ? U32At(root + 120) : U32At(root + 120) | (std::uint64_t{U32At(root + 124)} << 32);
    if (miniBytes > fileSize_) {
        return Broken(
            "compound file mini stream",
            "it declares " + N(miniBytes) + " bytes, more than the file's " + N(fileSize_));
    }
    if (!Follow(U32At(root + 116), fat_, sectors_, ChainEnd::kAfterNeeded,
                (miniBytes + sectorSize_ - 1) >> sectorShift_, "sector", &chain, &problem)) {
        return Broken("compound file mini stream", problem);
    }
    if (!Follow(U32At(header + 60), fat_, sectors_, ChainEnd::kAtEndOfChain, 0, "sector", &chain,
                &problem)) {
        return Broken("compound file mini FAT", problem);
    }
    std::vector<std::uint32_t> miniFat;
    if (!ReadTable(chain, &miniFat))
        return CompoundCheck::kUnreadable;
    if (!Follow(U32At(e + 116), miniFat, miniBytes >> kMiniShift, ChainEnd::kAfterNeeded,
                (size + 63) >> kMiniShift, "mini sector", &chain, &problem)) {
        return Broken(where, problem);
    }
    return CompoundCheck::kSound;
}

}  // namespace

CompoundCheck CheckCompoundFile(std::uint64_t fileSize, const CompoundReadAt& read,
                                const char* const* workbookNames, std::size_t nameCount,
                                std::string* error) {
    return Checker(fileSize, read, error).Run(workbookNames, nameCount);
}

}  // namespace tabrix
