#include "spreadsheet/xls/xls_book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "spreadsheet/stored_book.h"
#include "spreadsheet/xls/ole2_container.h"
#include "spreadsheet/xls/workbook_loader.h"

namespace tabrix {

namespace {

// Reads a whole file; false with `error` set when it cannot.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::string("cannot open the file (") + std::strerror(errno) + ")";
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *error = "not a regular file";
        return false;
    }
    bytes->resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? std::string("cannot read the file (") + std::strerror(errno) + ")"
                           : std::string("the file shrank while it was read");
            ::close(fd);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

class XlsBook final : public StoredBook {
  public:
    BookKind Kind() const override { return BookKind::kXls; }

    int Load(const std::string& path, const std::string& /*tempPath*/) override {
        Reset();
        try {
            std::vector<std::uint8_t> bytes;
            std::string error;
            if (!ReadWholeFile(path, &bytes, &error))
                return Fail(path + ": " + error);
            std::vector<std::uint8_t> stream;
            if (!ExtractStream(bytes, path, &stream))
                return 0;
            // The file's bytes are not needed once the stream is out: dropping them keeps the
            // peak memory of a load near the stream and the loaded cells.
            std::vector<std::uint8_t>().swap(bytes);
            return LoadStream(stream, path);
        } catch (const std::bad_alloc&) {
            return Fail(path + ": not enough memory to load the workbook");
        }
    }

    int LoadMemory(std::span<const std::uint8_t> bytes, const std::string& name) {
        Reset();
        try {
            std::vector<std::uint8_t> stream;
            if (!ExtractStream(bytes, name, &stream))
                return 0;
            return LoadStream(stream, name);
        } catch (const std::bad_alloc&) {
            return Fail(name + ": not enough memory to load the workbook");
        }
    }

  private:
    // The workbook stream of the compound file in `bytes`; 0 (the error set) when there is none.
    int ExtractStream(std::span<const std::uint8_t> bytes, const std::string& name,
                      std::vector<std::uint8_t>* stream) {
        std::string error;
        switch (ReadWorkbookStream(bytes, stream, &error)) {
            case ContainerStatus::kOk:
                return 1;
            case ContainerStatus::kNotCompoundFile:
                // The caller takes "not a xls" as the cue to try the other kind.
                return Fail(name + ": not a xls file (" + error + ")");
            case ContainerStatus::kEncrypted:
                return Fail(name + ": " + error + "; it cannot be read");
            case ContainerStatus::kNoWorkbook:
            case ContainerStatus::kCorrupt:
                break;
        }
        return Fail(name + ": " + error);
    }

    int LoadStream(std::span<const std::uint8_t> stream, const std::string& name) {
        std::string error;
        switch (LoadWorkbookStream(stream, this, &error)) {
            case LoadStatus::kOk:
                return 1;
            case LoadStatus::kEncrypted:
                return Fail(name + ": " + error + "; it cannot be read");
            case LoadStatus::kBroken:
                break;
        }
        return Fail(name + ": " + error);
    }
};

}  // namespace

std::unique_ptr<Book> CreateXlsBook() {
    return std::make_unique<XlsBook>();
}

int LoadXlsFromMemory(Book& book, std::span<const std::uint8_t> bytes, const std::string& name) {
    auto* xls = dynamic_cast<XlsBook*>(&book);
    if (!xls)
        return 0;
    return xls->LoadMemory(bytes, name);
}

}  // namespace tabrix
