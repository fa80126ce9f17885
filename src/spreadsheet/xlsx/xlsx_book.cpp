// Loading order: the package relationships name the workbook part; its relationships name the
// sheets, the styles and the shared strings; the workbook part gives sheet names, states and the
// date system. Styles and shared strings are read before any sheet, which refers to both.
#include "spreadsheet/xlsx/xlsx_book.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "spreadsheet/stored_book.h"
#include "spreadsheet/xlsx/relationships.h"
#include "spreadsheet/xlsx/workbook_part.h"
#include "spreadsheet/xlsx/worksheet_part.h"
#include "spreadsheet/xlsx/zip_archive.h"

namespace tabrix {
namespace {

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

class XlsxBook : public StoredBook {
  public:
    BookKind Kind() const override { return BookKind::kXlsx; }

    void ReadSheetsWhenUsed(bool on) override { whenUsed_ = on; }

    int Load(const std::string& path) override {
        Reset();
        archive_ = std::make_unique<ZipArchive>();
        std::string why;
        ZipArchive::Status s = archive_->Open(path, &why);
        if (s != ZipArchive::kOk)
            return FailOpen(path, s, why);
        return Loaded(LoadArchive(path, *archive_));
    }

    // With sheets read when used, `data` must stay alive as long as the book.
    int LoadMemory(const void* data, std::size_t size, const std::string& name) {
        Reset();
        archive_ = std::make_unique<ZipArchive>();
        std::string why;
        ZipArchive::Status s = archive_->OpenMemory(data, size, &why);
        if (s != ZipArchive::kOk)
            return FailOpen(name, s, why);
        return Loaded(LoadArchive(name, *archive_));
    }

  private:
    // The archive stays open only for sheets still to be read.
    int Loaded(int ok) {
        if (!ok || !whenUsed_)
            archive_.reset();
        return ok;
    }

    int FailOpen(const std::string& name, ZipArchive::Status s, const std::string& why) {
        // "not a xlsx" lets the caller try the older form, as for a workbook under a wrong name.
        if (s == ZipArchive::kNotZip)
            return Fail(name + ": not a xlsx file (" + why + ")");
        if (s == ZipArchive::kUnreadable)
            return Fail(name + ": cannot be read (" + why + ")");
        return Fail(name + ": zip archive: damaged (" + why + ")");
    }

    int LoadArchive(const std::string& name, ZipArchive& archive) {
        std::string error;
        std::vector<Relationship> rels;
        if (!ReadRelationships(archive, "", &rels, &error))
            return Fail(name + ": " + error);
        std::string workbook;
        for (const Relationship& r : rels) {
            if (r.type == "officeDocument" && !r.target.empty()) {
                workbook = r.target;
                break;
            }
        }
        if (workbook.empty() && archive.Has("xl/workbook.xml"))
            workbook = "xl/workbook.xml";
        if (EndsWith(workbook, ".bin")) {
            return Fail(name + ": zip archive: a binary (xlsb) workbook, which cannot be read");
        }
        if (workbook.empty() || !archive.Has(workbook)) {
            return Fail(name + ": zip archive: it holds no workbook part (not an xlsx workbook)");
        }

        WorkbookInfo info;
        if (!ReadWorkbookPart(archive, workbook, &info, &error))
            return Fail(name + ": " + error);
        SetDate1904(info.date1904);

        if (!ReadRelationships(archive, workbook, &rels, &error))
            return Fail(name + ": " + error);
        std::string styles, sharedStrings;
        for (const Relationship& r : rels) {
            if (r.type == "styles" && styles.empty())
                styles = r.target;
            if (r.type == "sharedStrings" && sharedStrings.empty())
                sharedStrings = r.target;
        }
        if (!styles.empty() && archive.Has(styles) &&
            !ReadStylesPart(archive, styles, &Formats(), &error)) {
            return Fail(name + ": " + error);
        }
        if (!sharedStrings.empty() && archive.Has(sharedStrings) &&
            !ReadSharedStringsPart(archive, sharedStrings, &SharedStrings(), &error)) {
            return Fail(name + ": " + error);
        }

        std::unordered_map<std::string, const Relationship*> byId;
        for (const Relationship& r : rels)
            byId.emplace(r.id, &r);  // the first of an id wins
        // A part read for two sheets would let a small file claim any amount of work.
        std::unordered_set<std::string> partsRead;
        for (const WorkbookSheet& sheet : info.sheets) {
            auto found = byId.find(sheet.relId);
            if (found == byId.end()) {
                return Fail(name + ": sheet \"" + sheet.name + "\" names relationship \"" +
                            sheet.relId + "\", which " + workbook + " does not have");
            }
            const Relationship* rel = found->second;
            // Chart sheets and dialog sheets hold no cells; the older form's reader leaves
            // them out too, so sheet indexes agree between the two forms.
            if (rel->type != "worksheet")
                continue;
            if (const std::string fault = TargetFault(*rel, archive); !fault.empty())
                return Fail(name + ": sheet \"" + sheet.name + "\": " + fault);
            if (!partsRead.insert(rel->target).second) {
                return Fail(name + ": sheet \"" + sheet.name + "\" uses the part " + rel->target +
                            " of an earlier sheet");
            }
            if (whenUsed_) {
                AddSheetWhenUsed(sheet.name, sheet.visibility,
                                 [this, name, part = rel->target, sheetName = sheet.name,
                                  visibility = sheet.visibility](std::string* why) {
                                     return ReadSheet(name, part, sheetName, visibility, why);
                                 });
                continue;
            }
            std::unique_ptr<StoredSheet> read =
                ReadSheet(name, rel->target, sheet.name, sheet.visibility, &error);
            if (!read)
                return Fail(error);
            AddSheet(std::move(read));
        }
        FinishLoad();
        return 1;
    }

    // One worksheet part; nullptr with *error = "<file>: <part> line N: <cause>".
    std::unique_ptr<StoredSheet> ReadSheet(const std::string& name, const std::string& part,
                                           const std::string& sheetName, int visibility,
                                           std::string* error) {
        if (!archive_) {
            *error = name + ": the workbook is no longer open";
            return nullptr;
        }
        SheetBuilder builder = NewSheetBuilder();
        std::string why;
        if (!ReadWorksheetPart(*archive_, part, SharedStrings(), Date1904(), &builder, &why)) {
            *error = name + ": " + why;
            return nullptr;
        }
        return builder.Finish(sheetName, visibility);
    }

    bool whenUsed_ = false;
    std::unique_ptr<ZipArchive> archive_;
};

}  // namespace

std::unique_ptr<Book> CreateXlsxBook() {
    return std::make_unique<XlsxBook>();
}

int LoadXlsxFromMemory(Book* book, const void* data, std::size_t size, const std::string& name) {
    auto* xlsx = dynamic_cast<XlsxBook*>(book);
    if (xlsx == nullptr)
        return 0;
    return xlsx->LoadMemory(data, size, name);
}

}  // namespace tabrix
