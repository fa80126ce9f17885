#include "spreadsheet/xlsx/workbook_part.h"

#include <charconv>
#include <cstring>
#include <memory>

#include "spreadsheet/book.h"
#include "spreadsheet/format_table.h"
#include "spreadsheet/string_pool.h"
#include "spreadsheet/xlsx/element_runs.h"
#include "spreadsheet/xlsx/xml_stream.h"

namespace tabrix {
namespace {

// Longest text gathered for one string; far past what a cell can hold (32,767 characters).
constexpr std::size_t kMaxText = 16u << 20;

bool Is(const char* name, const char* want) {
    return std::strcmp(name, want) == 0;
}

// A non-negative id attribute; anything else reads as 0 (General).
int IdAttr(const char* text) {
    int v = 0;
    if (text == nullptr)
        return 0;
    auto [end, ec] = std::from_chars(text, text + std::strlen(text), v);
    return ec == std::errc() && *end == '\0' && v >= 0 ? v : 0;
}

class WorkbookHandler : public XmlHandler {
  public:
    explicit WorkbookHandler(WorkbookInfo* info) : info_(info) {}

    void Start(const char* name, XmlAttrs attrs) override {
        if (Is(name, "workbookPr")) {
            info_->date1904 = XmlTrue(FindAttr(attrs, "date1904"));
        } else if (Is(name, "sheets")) {
            inSheets_ = true;
        } else if (inSheets_ && Is(name, "sheet")) {
            WorkbookSheet s;
            const char* n = FindAttr(attrs, "name");
            const char* state = FindAttr(attrs, "state");
            const char* id = FindAttr(attrs, "id");
            if (n)
                s.name = n;
            if (state && Is(state, "hidden"))
                s.visibility = kSheetHidden;
            if (state && Is(state, "veryHidden"))
                s.visibility = kSheetVeryHidden;
            if (id)
                s.relId = id;
            info_->sheets.push_back(std::move(s));
        }
    }
    void End(const char* name) override {
        if (Is(name, "sheets"))
            inSheets_ = false;
    }
    void Text(const char*, int) override {}

  private:
    WorkbookInfo* info_;
    bool inSheets_ = false;
};

class StylesHandler : public XmlHandler {
  public:
    explicit StylesHandler(FormatTable* formats) : formats_(formats) {}

    // Only numFmts and cellXfs directly under the style sheet count: differential formats
    // (dxfs) and cell styles (cellStyleXfs) have numFmt and xf elements of their own.
    void Start(const char* name, XmlAttrs attrs) override {
        ++depth_;
        if (depth_ == 2) {
            inNumFmts_ = Is(name, "numFmts");
            inCellXfs_ = Is(name, "cellXfs");
        } else if (depth_ == 3 && inNumFmts_ && Is(name, "numFmt")) {
            const char* code = FindAttr(attrs, "formatCode");
            formats_->SetNumFormat(IdAttr(FindAttr(attrs, "numFmtId")), code ? code : "");
        } else if (depth_ == 3 && inCellXfs_ && Is(name, "xf")) {
            formats_->AddXf(IdAttr(FindAttr(attrs, "numFmtId")));
        }
    }
    void End(const char*) override {
        if (depth_ == 2)
            inNumFmts_ = inCellXfs_ = false;
        --depth_;
    }
    void Text(const char*, int) override {}

  private:
    FormatTable* formats_;
    int depth_ = 0;
    bool inNumFmts_ = false;
    bool inCellXfs_ = false;
};

// Gathers the text of <t> elements inside <si> (directly or in <r> runs) and leaves out the
// phonetic runs <rPh>. Also serves inline strings (<is>), which have the same inner form.
class SharedStringsHandler : public XmlHandler {
  public:
    explicit SharedStringsHandler(StringPool* pool) : pool_(pool) {}
    // Into a pool of its own, for one run of the items.
    SharedStringsHandler() : pool_(&own_) {}
    StringPool& Pool() { return *pool_; }

    void Start(const char* name, XmlAttrs) override {
        if (Is(name, "si")) {
            inItem_ = true;
            text_.clear();
        } else if (inItem_ && Is(name, "rPh")) {
            ++phonetic_;
        } else if (inItem_ && phonetic_ == 0 && Is(name, "t")) {
            wantText_ = true;
            raw_.clear();
        }
    }
    void End(const char* name) override {
        if (Is(name, "t")) {
            if (wantText_)
                AppendUnescaped(raw_, text_);
            wantText_ = false;
        } else if (Is(name, "rPh")) {
            if (phonetic_ > 0)
                --phonetic_;
        } else if (Is(name, "si") && inItem_) {
            inItem_ = false;
            std::uint32_t index;
            if (!pool_->Add(text_, &index))
                Fail("too many shared strings");
        }
    }
    void Text(const char* data, int length) override {
        if (raw_.size() + static_cast<std::size_t>(length) + text_.size() > kMaxText) {
            Fail("a shared string is longer than 16 MiB");
            return;
        }
        raw_.append(data, static_cast<std::size_t>(length));
    }

  private:
    StringPool own_;
    StringPool* pool_;
    bool inItem_ = false;
    int phonetic_ = 0;
    std::string raw_;
    std::string text_;
};

}  // namespace

int ReadWorkbookPart(ZipArchive& archive, std::string_view part, WorkbookInfo* info,
                     std::string* error) {
    WorkbookHandler handler(info);
    return ParsePart(archive, part, handler, error);
}

int ReadStylesPart(ZipArchive& archive, std::string_view part, FormatTable* formats,
                   std::string* error) {
    StylesHandler handler(formats);
    return ParsePart(archive, part, handler, error);
}

int ReadSharedStringsPart(ZipArchive& archive, std::string_view part, StringPool* pool,
                          std::string* error) {
    // The table of a large book is most of its load: the scanner reads it several times
    // faster than expat, which reads it again from the start whenever the scanner declines.
    {
        StringPool scanned;
        SharedStringsHandler outer(&scanned);
        ElementRunHandlers runs;
        runs.make = [] { return std::make_unique<SharedStringsHandler>(); };
        runs.take = [&scanned](XmlHandler& handler) {
            StringPool& run = static_cast<SharedStringsHandler&>(handler).Pool();
            std::uint32_t first;
            if (scanned.Size() == 0) {
                scanned = std::move(run);
                return true;
            }
            return scanned.AddAll(run, &first) != 0;
        };
        if (ScanElementRuns(archive, part, "sst", "si", outer, runs)) {
            if (pool->Size() == 0) {
                *pool = std::move(scanned);
                return 1;
            }
            std::uint32_t first;
            if (pool->AddAll(scanned, &first))
                return 1;
        }
    }
    SharedStringsHandler handler(pool);
    return ParsePart(archive, part, handler, error);
}

}  // namespace tabrix
