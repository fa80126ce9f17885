#include "spreadsheet/xls/xls_book.h"

#include <filesystem>
#include <new>

#include "platform/utf8.h"
#include "spreadsheet/file_signature.h"
#include "spreadsheet/stored_book.h"
#include "spreadsheet/xls/early_biff_loader.h"
#include "spreadsheet/xls/file_source.h"
#include "spreadsheet/xls/ole2_container.h"
#include "spreadsheet/xls/workbook_loader.h"

namespace tabrix {

namespace {

// A BIFF2-4 worksheet holds no sheet name: the file's name without its extension stands for it
// (as the programs of that time showed it), valid UTF-8 whatever bytes the name has.
std::string SheetNameFromFile(const std::string& name) {
    const std::string stem = std::filesystem::path(name).stem().string();
    if (stem.empty())
        return "Sheet1";
    if (IsValidUtf8(stem))
        return stem;
    std::string repaired;
    for (std::size_t pos = 0; pos < stem.size();)
        AppendUtf8(repaired, DecodeUtf8(stem, pos));
    return repaired;
}

class XlsBook final : public StoredBook {
  public:
    BookKind Kind() const override { return BookKind::kXls; }

    int Load(const std::string& path) override {
        Reset();
        try {
            std::string error;
            {
                // The first bytes tell a bare BIFF2-4 worksheet from a compound file.
                std::unique_ptr<FileSource> file;
                if (!FileSource::Open(path, &file, &error))
                    return Fail(path + ": " + error);
                if (SignatureOf(file->Head()) == FileSignature::kBiffStream)
                    return LoadEarly(*file, path);
            }
            std::unique_ptr<WorkbookStream> stream;
            return Opened(WorkbookStream::OpenFile(path, &stream, &error), error, path) &&
                   LoadStream(*stream, path);
        } catch (const std::bad_alloc&) {
            return Fail(path + ": not enough memory to load the workbook");
        }
    }

    int LoadMemory(std::span<const std::uint8_t> bytes, const std::string& name) {
        Reset();
        try {
            if (SignatureOf(bytes) == FileSignature::kBiffStream) {
                SpanSource source(bytes);
                return LoadEarly(source, name);
            }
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
            case ContainerStatus::kNoWorkbook:
            case ContainerStatus::kCorrupt:
            case ContainerStatus::kUnreadable:
                break;
        }
        return Fail(name + ": " + error);
    }

    int LoadStream(ByteSource& stream, const std::string& name) {
        std::string error;
        return Loaded(LoadWorkbookStream(stream, this, &error), error, name);
    }

    int LoadEarly(ByteSource& stream, const std::string& name) {
        std::string error;
        return Loaded(LoadEarlyBiffStream(stream, SheetNameFromFile(name), this, &error), error,
                      name);
    }

    int Loaded(LoadStatus status, const std::string& error, const std::string& name) {
        switch (status) {
            case LoadStatus::kOk:
                return 1;
            case LoadStatus::kEncrypted:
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
