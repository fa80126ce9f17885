#include "spreadsheet/xlsx/zip_archive.h"

#include <zip.h>

#include <sys/stat.h>

#if TABRIX_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tabrix {
namespace {

constexpr std::uint64_t kMaxPartSize = std::uint64_t{4} << 30;
constexpr std::uint64_t kMaxRatio = 1000;
// Any part may inflate to this much, whatever its ratio: small parts of repeated markup pass
// a thousand times their compressed size harmlessly.
constexpr std::uint64_t kRatioFloor = 1u << 20;
// A workbook package holds a few dozen entries; tens of thousands only cost memory and time.
constexpr zip_int64_t kMaxEntries = 10000;

std::uint64_t InflateLimit(std::uint64_t compressedSize) {
    std::uint64_t byRatio =
        compressedSize > kMaxPartSize / kMaxRatio ? kMaxPartSize : compressedSize * kMaxRatio;
    if (byRatio < kRatioFloor)
        byRatio = kRatioFloor;
    return byRatio < kMaxPartSize ? byRatio : kMaxPartSize;
}

std::string LibzipText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

// What libzip's "not a zip archive" means for a file that begins like one: its end, which holds
// the directory, is missing or broken.
constexpr const char* kNoDirectory = "no directory at its end; the file may be cut short";

bool StartsLikeZip(const void* data, std::size_t size) {
    return size >= 4 && std::memcmp(data, "PK\x03\x04", 4) == 0;
}

bool FileStartsLikeZip(const std::string& path) {
    char head[4];
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (f == nullptr)
        return false;
    const std::size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return StartsLikeZip(head, got);
}

// Compressed bytes read from the archive per refill of the inflater.
constexpr std::size_t kCompressedChunk = 256 * 1024;

}  // namespace

#if TABRIX_HAVE_ISAL
struct ZipPart::Inflater {
    inflate_state state;
    std::unique_ptr<std::uint8_t[]> input{new std::uint8_t[kCompressedChunk]};
    bool inputDone = false;
    bool finished = false;
    bool checkCrc = false;
    bool checkSize = false;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
};

long ZipPart::Inflate(char* buffer, std::size_t size) {
    Inflater& z = *inflater_;
    if (z.finished || size == 0)
        return 0;
    if (size > (1u << 30))
        size = 1u << 30;
    z.state.next_out = reinterpret_cast<std::uint8_t*>(buffer);
    z.state.avail_out = static_cast<std::uint32_t>(size);
    while (z.state.avail_out > 0) {
        if (z.state.avail_in == 0 && !z.inputDone) {
            zip_int64_t n = zip_fread(file_, z.input.get(), kCompressedChunk);
            if (n < 0) {
                error_ = std::string("it cannot be read from the archive (") +
                         zip_file_strerror(file_) + ")";
                return -1;
            }
            z.inputDone = n == 0;
            z.state.next_in = z.input.get();
            z.state.avail_in = static_cast<std::uint32_t>(n);
        }
        int status = isal_inflate(&z.state);
        if (status != ISAL_DECOMP_OK) {
            error_ = "the compressed data is damaged";
            return -1;
        }
        if (z.state.block_state == ISAL_BLOCK_FINISH) {
            z.finished = true;
            break;
        }
        if (z.inputDone && z.state.avail_in == 0 && z.state.avail_out > 0) {
            error_ = "the compressed data ends early";
            return -1;
        }
    }
    const std::size_t produced = size - z.state.avail_out;
    if (z.finished) {
        const std::uint64_t total = done_ + produced;
        if ((z.checkSize && total != z.size) || (z.checkCrc && z.state.crc != z.crc)) {
            error_ = "the part does not match its size or checksum (damaged)";
            return -1;
        }
    }
    return static_cast<long>(produced);
}
#else
struct ZipPart::Inflater {};

long ZipPart::Inflate(char*, std::size_t) {
    return -1;
}
#endif

ZipPart::ZipPart() = default;

ZipPart::~ZipPart() {
    if (file_)
        zip_fclose(file_);
}

long ZipPart::Read(char* buffer, std::size_t size) {
    if (file_ == nullptr)
        return -1;
    zip_int64_t n = inflater_ ? Inflate(buffer, size) : zip_fread(file_, buffer, size);
    if (n < 0) {
        if (!inflater_)
            error_ = std::string("it cannot be read from the archive (") +
                     zip_file_strerror(file_) + ")";
        return -1;
    }
    done_ += static_cast<std::uint64_t>(n);
    if (done_ > limit_) {
        error_ = "the part inflates to more than its size allows (a zip bomb?)";
        return -1;
    }
    return static_cast<long>(n);
}

ZipArchive::~ZipArchive() {
    if (archive_)
        zip_discard(archive_);
}

std::string ZipArchive::Normalise(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '\\')
            c = '/';
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        out.push_back(c);
    }
    std::size_t lead = out.find_first_not_of('/');
    out.erase(0, lead == std::string::npos ? out.size() : lead);
    return out;
}

ZipArchive::Status ZipArchive::Open(const std::string& path, std::string* error) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        *error = std::strerror(errno);
        return kUnreadable;
    }
    if (S_ISDIR(st.st_mode)) {
        *error = "a folder, not a file";
        return kUnreadable;
    }
    if (S_ISREG(st.st_mode) && st.st_size == 0) {
        *error = "the file is empty";
        return kNotZip;
    }
    int code = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive_ == nullptr) {
        if (code == ZIP_ER_NOZIP && FileStartsLikeZip(path)) {
            *error = kNoDirectory;
            return kDamaged;
        }
        *error = code == ZIP_ER_NOZIP ? "not a zip archive" : LibzipText(code);
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ)
            return kUnreadable;
        return code == ZIP_ER_NOZIP ? kNotZip : kDamaged;
    }
    return Index(error);
}

ZipArchive::Status ZipArchive::OpenMemory(const void* data, std::size_t size, std::string* error) {
    if (size == 0) {
        *error = "the file is empty";
        return kNotZip;
    }
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &e);
    if (source == nullptr) {
        *error = zip_error_strerror(&e);
        zip_error_fini(&e);
        return kDamaged;
    }
    archive_ = zip_open_from_source(source, ZIP_RDONLY, &e);
    if (archive_ == nullptr) {
        int code = zip_error_code_zip(&e);
        const bool noZip = code == ZIP_ER_NOZIP && !StartsLikeZip(data, size);
        *error = noZip                  ? "not a zip archive"
                 : code == ZIP_ER_NOZIP ? kNoDirectory
                                        : zip_error_strerror(&e);
        zip_error_fini(&e);
        zip_source_free(source);
        return noZip ? kNotZip : kDamaged;
    }
    zip_error_fini(&e);
    return Index(error);
}

ZipArchive::Status ZipArchive::Index(std::string* error) {
    zip_int64_t count = zip_get_num_entries(archive_, 0);
    if (count < 0) {
        *error = "the zip directory cannot be read";
        return kDamaged;
    }
    if (count > kMaxEntries) {
        *error = "it holds " + std::to_string(count) + " entries, more than the " +
                 std::to_string(kMaxEntries) + " a workbook may have";
        return kDamaged;
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name == nullptr)
            continue;
        // Two entries of one name (part names compare without regard to case) would let two
        // readers of the package see two different workbooks.
        if (!index_.emplace(Normalise(name), static_cast<std::uint64_t>(i)).second) {
            *error = std::string("it holds two entries named ") + name;
            return kDamaged;
        }
    }
    return kOk;
}

bool ZipArchive::Has(std::string_view name) const {
    return index_.find(Normalise(name)) != index_.end();
}

std::string ZipArchive::StoredName(std::string_view name) const {
    auto it = index_.find(Normalise(name));
    const char* stored =
        it == index_.end() ? nullptr : zip_get_name(archive_, it->second, ZIP_FL_ENC_RAW);
    return stored ? std::string(stored) : std::string(name);
}

std::uint64_t ZipArchive::PartSize(std::string_view name) const {
    auto it = index_.find(Normalise(name));
    if (it == index_.end())
        return 0;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, it->second, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return 0;
    return st.size;
}

int ZipArchive::OpenPart(std::string_view name, ZipPart* part, std::string* error) {
    auto it = index_.find(Normalise(name));
    if (it == index_.end()) {
        *error = "missing from the zip archive";
        return 0;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, it->second, 0, &st) != 0) {
        *error = std::string("it cannot be read from the archive (") + zip_strerror(archive_) + ")";
        return 0;
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
        *error = "it is encrypted; password-protected workbooks are not supported";
        return 0;
    }
    std::uint64_t limit = InflateLimit((st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0);
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limit) {
        *error = "the part declares " + std::to_string(st.size) + " bytes for " +
                 std::to_string(st.comp_size) + " compressed (a zip bomb?)";
        return 0;
    }
    std::unique_ptr<ZipPart::Inflater> inflater;
#if TABRIX_HAVE_ISAL
    // A deflated part that is not encrypted is inflated here from its compressed bytes.
    if ((st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE &&
        (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE)) {
        inflater = std::make_unique<ZipPart::Inflater>();
        isal_inflate_init(&inflater->state);
        inflater->state.crc_flag = ISAL_GZIP_NO_HDR;
        inflater->checkCrc = (st.valid & ZIP_STAT_CRC) != 0;
        inflater->crc = st.crc;
        inflater->checkSize = (st.valid & ZIP_STAT_SIZE) != 0;
        inflater->size = st.size;
    }
#endif
    zip_file_t* file = zip_fopen_index(archive_, it->second, inflater ? ZIP_FL_COMPRESSED : 0);
    if (file == nullptr) {
        *error = std::string("it cannot be read from the archive (") + zip_strerror(archive_) + ")";
        return 0;
    }
    if (part->file_)
        zip_fclose(part->file_);
    part->file_ = file;
    part->inflater_ = std::move(inflater);
    part->limit_ = limit;
    part->done_ = 0;
    part->error_.clear();
    return 1;
}

}  // namespace tabrix
