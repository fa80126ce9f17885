#include "spreadsheet/xls/ole2_container.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tabrix {

namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kDirectoryTypeOffset = 66;  // within a 128-byte directory entry
constexpr std::uint8_t kRootType = 5;

// libgsf looks names up case-sensitively; writers differ in the case they use.
constexpr const char* kWorkbookNames[] = {"Workbook", "WORKBOOK", "workbook",
                                          "Book",     "BOOK",     "book"};

void IgnoreLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void InitGsfOnce() {
    static const bool done = [] {
        gsf_init();
        // libgsf logs what it finds wrong in a broken file; the load's error text says it,
        // and the console stays the program's.
        const GLogLevelFlags levels =
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                        G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
        // Some of its messages carry no domain; the program itself never logs through glib.
        for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:utils"})
            g_log_set_handler(domain, levels, IgnoreLog, nullptr);
        g_log_set_handler(nullptr, levels, IgnoreLog, nullptr);
        return true;
    }();
    (void)done;
}

std::uint32_t U32At(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The header fields libgsf leans on before it can report a problem: a file that fails here
// would make it log, or on some paths leak what it had built, without telling us more. Sets
// *directory to the file offset of the first directory entry, whose type the caller checks.
ContainerStatus CheckHeader(std::span<const std::uint8_t> header, std::uint64_t fileSize,
                            std::uint64_t* directory, std::string* error) {
    if (fileSize == 0) {
        *error = "the file is empty";
        return ContainerStatus::kNotCompoundFile;
    }
    if (header.size() < sizeof kSignature ||
        std::memcmp(header.data(), kSignature, sizeof kSignature) != 0) {
        *error = "no compound-file signature";
        return ContainerStatus::kNotCompoundFile;
    }
    if (header.size() < kHeaderSize) {
        *error = "broken compound file (shorter than its header)";
        return ContainerStatus::kCorrupt;
    }
    const unsigned sectorShift = header[30] | (header[31] << 8);
    const unsigned miniShift = header[32] | (header[33] << 8);
    if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6 || header[28] != 0xFE ||
        header[29] != 0xFF) {
        *error = "broken compound file (bad header)";
        return ContainerStatus::kCorrupt;
    }
    const std::uint64_t sectorSize = std::uint64_t{1} << sectorShift;
    *directory = (std::uint64_t{U32At(header.data() + 48)} + 1) * sectorSize;
    if (*directory + 128 > fileSize) {
        *error = "broken compound file (the directory lies past the end)";
        return ContainerStatus::kCorrupt;
    }
    return ContainerStatus::kOk;
}

ContainerStatus NoRoot(std::string* error) {
    *error = "broken compound file (no root directory entry)";
    return ContainerStatus::kCorrupt;
}

}  // namespace

WorkbookStream::~WorkbookStream() {
    if (stream_)
        g_object_unref(stream_);
    if (root_)
        g_object_unref(root_);
    if (input_)
        g_object_unref(input_);
    if (file_)
        std::fclose(file_);
}

ContainerStatus WorkbookStream::Open(std::span<const std::uint8_t> file,
                                     std::unique_ptr<WorkbookStream>* out, std::string* error) {
    out->reset();
    std::uint64_t directory = 0;
    const ContainerStatus header = CheckHeader(file, file.size(), &directory, error);
    if (header != ContainerStatus::kOk)
        return header;
    if (file[directory + kDirectoryTypeOffset] != kRootType)
        return NoRoot(error);
    InitGsfOnce();
    std::unique_ptr<WorkbookStream> stream(new WorkbookStream);
    GsfInput* input = gsf_input_memory_new(file.data(), static_cast<gsf_off_t>(file.size()), FALSE);
    const ContainerStatus status = stream->Start(input, file.size(), error);
    if (status == ContainerStatus::kOk)
        *out = std::move(stream);
    return status;
}

ContainerStatus WorkbookStream::OpenFile(const std::string& path,
                                         std::unique_ptr<WorkbookStream>* out, std::string* error) {
    out->reset();
    std::unique_ptr<WorkbookStream> stream(new WorkbookStream);
    stream->file_ = std::fopen(path.c_str(), "rbe");
    if (!stream->file_) {
        *error = std::string("cannot open the file (") + std::strerror(errno) + ")";
        return ContainerStatus::kUnreadable;
    }
    struct stat info;
    if (::fstat(fileno(stream->file_), &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = "not a regular file";
        return ContainerStatus::kUnreadable;
    }
    const std::uint64_t fileSize = static_cast<std::uint64_t>(info.st_size);
    std::uint8_t header[kHeaderSize];
    const std::size_t got = std::fread(header, 1, sizeof header, stream->file_);
    if (got < sizeof header && std::ferror(stream->file_)) {
        *error = std::string("cannot read the file (") + std::strerror(errno) + ")";
        return ContainerStatus::kUnreadable;
    }
    std::uint64_t directory = 0;
    const ContainerStatus checked =
        CheckHeader(std::span<const std::uint8_t>(header, got), fileSize, &directory, error);
    if (checked != ContainerStatus::kOk)
        return checked;
    int type = EOF;
    if (fseeko(stream->file_, static_cast<off_t>(directory + kDirectoryTypeOffset), SEEK_SET) == 0)
        type = std::fgetc(stream->file_);
    if (type != kRootType)
        return NoRoot(error);
    std::rewind(stream->file_);
    InitGsfOnce();
    // The FILE stays ours (closed by the destructor); libgsf reads through it.
    GsfInput* input = gsf_input_stdio_new_FILE(path.c_str(), stream->file_, TRUE);
    const ContainerStatus status = stream->Start(input, fileSize, error);
    if (status == ContainerStatus::kOk)
        *out = std::move(stream);
    return status;
}

ContainerStatus WorkbookStream::Start(void* input, std::uint64_t fileSize, std::string* error) {
    input_ = input;
    if (!input_) {
        *error = "cannot read the compound file";
        return ContainerStatus::kUnreadable;
    }
    GError* gerror = nullptr;
    root_ = gsf_infile_msole_new(static_cast<GsfInput*>(input_), &gerror);
    if (!root_) {
        *error = "broken compound file";
        if (gerror && gerror->message)
            *error += std::string(" (") + gerror->message + ")";
        if (gerror)
            g_error_free(gerror);
        return ContainerStatus::kCorrupt;
    }
    if (gerror)
        g_error_free(gerror);

    GsfInfile* root = static_cast<GsfInfile*>(root_);
    for (const char* name : kWorkbookNames) {
        stream_ = gsf_infile_child_by_name(root, name);
        if (stream_)
            break;
    }
    if (!stream_) {
        GsfInput* package = gsf_infile_child_by_name(root, "EncryptedPackage");
        if (package) {
            g_object_unref(package);
            *error = "the workbook is encrypted (password-protected)";
            return ContainerStatus::kEncrypted;
        }
        *error = "the compound file holds no Workbook or Book stream";
        return ContainerStatus::kNoWorkbook;
    }
    const gsf_off_t size = gsf_input_size(static_cast<GsfInput*>(stream_));
    // Every byte of a stream comes from a sector of the file.
    if (size < 0 || static_cast<std::uint64_t>(size) > fileSize) {
        *error = "the workbook stream declares more bytes than the file holds";
        return ContainerStatus::kCorrupt;
    }
    size_ = static_cast<std::uint64_t>(size);
    return ContainerStatus::kOk;
}

const std::uint8_t* WorkbookStream::Fetch(std::uint64_t offset, std::size_t count) {
    GsfInput* stream = static_cast<GsfInput*>(stream_);
    return window_.Fetch(
        offset, count, size_, [stream](std::uint64_t at, std::uint8_t* into, std::size_t length) {
            return !gsf_input_seek(stream, static_cast<gsf_off_t>(at), G_SEEK_SET) &&
                   gsf_input_read(stream, length, into) != nullptr;
        });
}

}  // namespace tabrix
