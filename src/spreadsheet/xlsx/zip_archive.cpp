#include "spreadsheet/xlsx/zip_archive.h"

#include <zip.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace tabrix {
namespace {

constexpr std::uint64_t kMaxPartSize = std::uint64_t{4} << 30;
constexpr std::uint64_t kMaxRatio = 1000;
// Tiny parts may exceed the ratio harmlessly (a few bytes of deflate framing).
constexpr std::uint64_t kRatioFloor = 64 * 1024;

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

}  // namespace

ZipPart::~ZipPart() {
    if (file_)
        zip_fclose(file_);
}

long ZipPart::Read(char* buffer, std::size_t size) {
    if (file_ == nullptr)
        return -1;
    zip_int64_t n = zip_fread(file_, buffer, size);
    if (n < 0) {
        error_ = zip_file_strerror(file_);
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
        *error = code == ZIP_ER_NOZIP ? "not a zip archive" : zip_error_strerror(&e);
        zip_error_fini(&e);
        zip_source_free(source);
        return code == ZIP_ER_NOZIP ? kNotZip : kDamaged;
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
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name == nullptr)
            continue;
        index_.emplace(Normalise(name), static_cast<std::uint64_t>(i));  // first entry wins
    }
    return kOk;
}

bool ZipArchive::Has(std::string_view name) const {
    return index_.find(Normalise(name)) != index_.end();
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
        *error = zip_strerror(archive_);
        return 0;
    }
    std::uint64_t limit = InflateLimit((st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0);
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limit) {
        *error = "the part declares " + std::to_string(st.size) + " bytes for " +
                 std::to_string(st.comp_size) + " compressed (a zip bomb?)";
        return 0;
    }
    zip_file_t* file = zip_fopen_index(archive_, it->second, 0);
    if (file == nullptr) {
        *error = zip_strerror(archive_);
        return 0;
    }
    if (part->file_)
        zip_fclose(part->file_);
    part->file_ = file;
    part->limit_ = limit;
    part->done_ = 0;
    part->error_.clear();
    return 1;
}

}  // namespace tabrix
