#include "spreadsheet/xls/xls_book.h"

#include <new>

#include "spreadsheet/stored_book.h"
#include "spreadsheet/xls/ole2_container.h"
#include "spreadsheet/xls/workbook_loader.h"

namespace tabrix {

namespace {

class XlsBook final : public StoredBook {
  public:
    BookKind Kind() const override { return BookKind::kXls; }

    int Load(const std::string& path, const std::string& /*tempPath*/) override {
        Reset();
        try {
            std::unique_ptr<WorkbookStream> stream;
            std::string error;
            return Opened(WorkbookStream::OpenFile(path, &stream, &error), error, path) &&
                   LoadStream(*stream, path);
        } catch (const std::bad_alloc&) {
            return Fail(path + ": not enough memory to load the workbook");
        }
    }

    int LoadMemory(std::span<const std::uint8_t> bytes, const std::string& name) {
        Reset();
        try {
            std::unique_ptr<WorkbookStream> stream;
            std::string error;
            return Opened(WorkbookStream::Open(bytes, &stream, &error), error, name) &&
                   LoadStream(*stream, name);
        } catch (const std::bad_alloc&) {
            return Fail(name + ": not enough memory to load the workbook");
        }
    }

  private:
    // 1 when the workbook stream is open; otherwise 0 with the error text set.
    int Opened(ContainerStatus status, const std::string& error, const std::string& name) {
        switch (status) {
            case ContainerStatus::kOk:
                return 1;
            case ContainerStatus::kNotCompoundFile:
                // The caller takes "not a xls" as the cue to try the other kind.
                return Fail(name + ": not a xls file (" + error + ")");
            case ContainerStatus::kEncrypted:
                return Fail(name + ": " + error + "; it cannot be read");
            case ContainerStatus::kNoWorkbook:
            case ContainerStatus::kCorrupt:
            case ContainerStatus::kUnreadable:
                break;
        }
        return Fail(name + ": " + error);
    }

    int LoadStream(ByteSource& stream, const std::string& name) {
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
