#include "spreadsheet/xls/ole2_container.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <cstring>

namespace tabrix {

namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// libgsf looks names up case-sensitively; writers differ in the case they use.
constexpr const char* kWorkbookNames[] = {"Workbook", "WORKBOOK", "workbook",
                                          "Book",     "BOOK",     "book"};

// Owns one GObject reference.
template <typename T>
class GRef {
  public:
    explicit GRef(T* object = nullptr) : object_(object) {}
    GRef(const GRef&) = delete;
    GRef& operator=(const GRef&) = delete;
    ~GRef() {
        if (object_)
            g_object_unref(object_);
    }
    T* get() const { return object_; }
    void reset(T* object) {
        if (object_)
            g_object_unref(object_);
        object_ = object;
    }

  private:
    T* object_;
};

void IgnoreLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void InitGsfOnce() {
    static const bool done = [] {
        gsf_init();
        // libgsf logs what it finds wrong in a broken file; the load's error text says it,
        // and the console stays the program's.
        const GLogLevelFlags levels =
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                        G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
        for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:utils"})
            g_log_set_handler(domain, levels, IgnoreLog, nullptr);
        return true;
    }();
    (void)done;
}

std::uint32_t U32At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// The header fields libgsf leans on before it can report a problem: a file that fails here
// would make it log, or on some paths leak what it had built, without telling us more.
bool HeaderLooksSound(std::span<const std::uint8_t> file, std::string* error) {
    constexpr std::size_t kHeaderSize = 512;
    if (file.size() < kHeaderSize) {
        *error = "broken compound file (shorter than its header)";
        return false;
    }
    const unsigned sectorShift = file[30] | (file[31] << 8);
    const unsigned miniShift = file[32] | (file[33] << 8);
    if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6 || file[28] != 0xFE ||
        file[29] != 0xFF) {
        *error = "broken compound file (bad header)";
        return false;
    }
    // The first directory sector must lie in the file and begin with the root entry.
    const std::uint64_t sectorSize = std::uint64_t{1} << sectorShift;
    const std::uint64_t directory = (std::uint64_t{U32At(file, 48)} + 1) * sectorSize;
    constexpr std::size_t kTypeOffset = 66;
    constexpr std::uint8_t kRootType = 5;
    if (directory + 128 > file.size() || file[directory + kTypeOffset] != kRootType) {
        *error = "broken compound file (no root directory entry)";
        return false;
    }
    return true;
}

}  // namespace

ContainerStatus ReadWorkbookStream(std::span<const std::uint8_t> file,
                                   std::vector<std::uint8_t>* stream, std::string* error) {
    stream->clear();
    if (file.size() < sizeof kSignature ||
        std::memcmp(file.data(), kSignature, sizeof kSignature) != 0) {
        *error = file.empty() ? "the file is empty" : "no compound-file signature";
        return ContainerStatus::kNotCompoundFile;
    }
    if (!HeaderLooksSound(file, error))
        return ContainerStatus::kCorrupt;
    InitGsfOnce();
    GRef<GsfInput> input(
        gsf_input_memory_new(file.data(), static_cast<gsf_off_t>(file.size()), FALSE));
    if (!input.get()) {
        *error = "cannot read the compound file";
        return ContainerStatus::kCorrupt;
    }
    GError* gerror = nullptr;
    GRef<GsfInfile> root(gsf_infile_msole_new(input.get(), &gerror));
    if (!root.get()) {
        *error = "broken compound file";
        if (gerror && gerror->message)
            *error += std::string(" (") + gerror->message + ")";
        if (gerror)
            g_error_free(gerror);
        return ContainerStatus::kCorrupt;
    }
    if (gerror)
        g_error_free(gerror);

    GRef<GsfInput> workbook;
    for (const char* name : kWorkbookNames) {
        workbook.reset(gsf_infile_child_by_name(root.get(), name));
        if (workbook.get())
            break;
    }
    if (!workbook.get()) {
        GsfInput* package = gsf_infile_child_by_name(root.get(), "EncryptedPackage");
        if (package) {
            g_object_unref(package);
            *error = "the workbook is encrypted (password-protected)";
            return ContainerStatus::kEncrypted;
        }
        *error = "the compound file holds no Workbook or Book stream";
        return ContainerStatus::kNoWorkbook;
    }

    const gsf_off_t size = gsf_input_size(workbook.get());
    if (size < 0 || static_cast<std::uint64_t>(size) > file.size()) {
        *error = "the workbook stream declares more bytes than the file holds";
        return ContainerStatus::kCorrupt;
    }
    stream->resize(static_cast<std::size_t>(size));
    if (size > 0 &&
        !gsf_input_read(workbook.get(), static_cast<std::size_t>(size), stream->data())) {
        stream->clear();
        *error = "the workbook stream cannot be read (broken sector chain)";
        return ContainerStatus::kCorrupt;
    }
    return ContainerStatus::kOk;
}

}  // namespace tabrix
