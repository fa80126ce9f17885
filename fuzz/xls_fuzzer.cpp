// Feeds arbitrary bytes to the .xls reader, reads back what it loaded and converts it into
// every output format. Input that starts with the compound-file signature, or with a BIFF2-4
// BOF (a worksheet file of the older forms), goes through the whole load as a file would;
// anything else is taken as a BIFF5-8 workbook stream itself, so that mutations reach the
// records instead of breaking the container almost every time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "fuzz_support.h"
#include "spreadsheet/file_signature.h"
#include "spreadsheet/stored_book.h"
#include "spreadsheet/xls/workbook_loader.h"
#include "spreadsheet/xls/xls_book.h"

namespace {

class StreamBook final : public tabrix::StoredBook {
  public:
    tabrix::BookKind Kind() const override { return tabrix::BookKind::kXls; }
    int Load(const std::string&) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tabrix::fuzz::Sandbox();
    std::span<const std::uint8_t> bytes(data, size);
    const tabrix::FileSignature signature = tabrix::SignatureOf(bytes);
    std::unique_ptr<tabrix::Book> loaded;
    if (signature == tabrix::FileSignature::kCompoundFile ||
        signature == tabrix::FileSignature::kBiffStream) {
        auto book = tabrix::CreateXlsBook();
        if (tabrix::LoadXlsFromMemory(*book, bytes, "fuzz.xls"))
            loaded = std::move(book);
        else if (book->ErrorMessage().rfind("fuzz.xls: ", 0) != 0)
            tabrix::fuzz::Fail("a failure must name the file: " + book->ErrorMessage());
    } else {
        auto book = std::make_unique<StreamBook>();
        std::string error;
        tabrix::SpanSource source(bytes);
        if (tabrix::LoadWorkbookStream(source, book.get(), &error) == tabrix::LoadStatus::kOk)
            loaded = std::move(book);
        else if (error.empty())
            tabrix::fuzz::Fail("a failure must say why");
    }
    if (loaded) {
        tabrix::fuzz::Walk(*loaded);
        tabrix::fuzz::ConvertEverySheet(std::move(loaded), tabrix::fuzz::VariantOf(data, size));
    }
    return 0;
}
