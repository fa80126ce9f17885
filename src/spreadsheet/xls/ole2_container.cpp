#include "spreadsheet/xls/ole2_container.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "spreadsheet/xls/file_source.h"
#include "spreadsheet/xls/ole2_check.h"

namespace tabrix {

namespace {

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

// Checks what libgsf walks (see ole2_check.h) and maps the outcome onto a status.
ContainerStatus Checked(std::uint64_t fileSize, const CompoundReadAt& read, std::string* error) {
    switch (CheckCompoundFile(fileSize, read, kWorkbookNames, std::size(kWorkbookNames), error)) {
        case CompoundCheck::kSound:
            return ContainerStatus::kOk;
        case CompoundCheck::kNotCompoundFile:
            return ContainerStatus::kNotCompoundFile;
        case CompoundCheck::kBroken:
            return ContainerStatus::kCorrupt;
        case CompoundCheck::kUnreadable:
            break;
    }
    *error = std::string("cannot read the file (") + std::strerror(errno) + ")";
    return ContainerStatus::kUnreadable;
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
    const ContainerStatus checked = Checked(
        file.size(),
        [file](std::uint64_t offset, std::uint8_t* into, std::size_t count) {
            std::memcpy(into, file.data() + offset, count);
            return true;
        },
        error);
    if (checked != ContainerStatus::kOk)
        return checked;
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
    const int fd = fileno(stream->file_);
    const ContainerStatus checked = Checked(
        fileSize,
        [fd](std::uint64_t offset, std::uint8_t* into, std::size_t count) {
            return ReadWholeAt(fd, offset, into, count);
        },
        error);
    if (checked != ContainerStatus::kOk)
        return checked;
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
        *error = "compound file: broken";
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
            *error =
                "compound file: an encrypted package (EncryptedPackage stream): "
                "password-protected workbooks are not supported";
            return ContainerStatus::kEncrypted;
        }
        *error = "compound file: it holds no Workbook or Book stream";
        return ContainerStatus::kNoWorkbook;
    }
    const gsf_off_t size = gsf_input_size(static_cast<GsfInput*>(stream_));
    // Every byte of a stream comes from a sector of the file.
    if (size < 0 || static_cast<std::uint64_t>(size) > fileSize) {
        *error = "workbook stream: it declares more bytes than the file holds";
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
