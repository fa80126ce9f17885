// The zip container of an .xlsx/.xlsm file, read through libzip. Entry names are indexed once
// at open time (normalised: ASCII lower case, '/' separators, no leading '/'), so part lookups
// never scan the directory.
//
// A part is read as a stream in caller-sized pieces and is never held whole. Deflated parts are
// inflated by ISA-L where the build has it (several times zlib's speed; the part's CRC-32 and
// size are checked at its end as libzip would), by libzip's zlib otherwise. Inflation is
// bounded: a part whose declared or actual size passes 4 GiB, or passes both 1 MiB and a
// thousand times its compressed size, is refused (a zip bomb), before or while it is read.
// A package of more than 10,000 entries, or of two entries of one name, is refused on open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct zip;
struct zip_file;

namespace tabrix {

class ZipArchive;

// One open part. Read returns the bytes read (0 at the end) or -1 on failure, with Error() set.
class ZipPart {
  public:
    ZipPart();
    ZipPart(const ZipPart&) = delete;
    ZipPart& operator=(const ZipPart&) = delete;
    ~ZipPart();

    long Read(char* buffer, std::size_t size);
    const std::string& Error() const { return error_; }

  private:
    friend class ZipArchive;
    struct Inflater;  // ISA-L's state, when it inflates this part
    long Inflate(char* buffer, std::size_t size);

    zip_file* file_ = nullptr;
    std::unique_ptr<Inflater> inflater_;
    std::uint64_t limit_ = 0;
    std::uint64_t done_ = 0;
    std::string error_;
};

class ZipArchive {
  public:
    ZipArchive() = default;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;
    ~ZipArchive();

    enum Status { kOk, kNotZip, kDamaged, kUnreadable };
    // Opens a file, or a buffer that must stay alive and unchanged while the archive is open.
    // On failure *error says why ("not a zip archive", "the file is empty", libzip's text).
    Status Open(const std::string& path, std::string* error);
    Status OpenMemory(const void* data, std::size_t size, std::string* error);

    // True when the archive holds a part of that name (compared normalised).
    bool Has(std::string_view name) const;
    // The name of a part as the archive stores it (for messages); `name` itself when missing.
    std::string StoredName(std::string_view name) const;
    // The size a part declares when inflated, 0 when it is missing.
    std::uint64_t PartSize(std::string_view name) const;
    // Opens a part for reading; 0 (with *error set) when it is missing, too large for its
    // compressed size, or libzip cannot open it.
    int OpenPart(std::string_view name, ZipPart* part, std::string* error);

    static std::string Normalise(std::string_view name);

  private:
    Status Index(std::string* error);

    zip* archive_ = nullptr;
    std::unordered_map<std::string, std::uint64_t> index_;
};

}  // namespace tabrix
