/*
 * Turns the start, end and text events of a worksheet's XML into calls on a SheetBuilder. Start()
 * picks elements by their first letter, then checks the rest of the name, and sets flags that say
 * where in the part the parser stands. StartRow() and StartCell() settle a cell's place, Text()
 * gathers its characters, and EndCell() converts them by cell type once the whole cell has been
 * read. Rows and cells may omit their references, so row_, nextRow_ and nextCol_ carry the
 * position from one element to the next, counted from 0. kNoPlace in any of them means the
 * position is lost until a later reference restores it.
 */
#include "spreadsheet/xlsx/worksheet_handler.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "spreadsheet/iso_date.h"
#include "spreadsheet/sheet_store.h"
#include "spreadsheet/string_pool.h"
#include "spreadsheet/xlsx/cell_ref.h"

namespace tabrix {
namespace {

// Longest text gathered for one cell; far past what a cell can hold (32,767 characters).
constexpr std::size_t kMaxText = 16u << 20;

bool Is(const char* name, const char* want) {
    return std::strcmp(name, want) == 0;
}

// Returns a view into the caller's characters, so the result lasts no longer than they do. Text
// made up of these four characters alone comes back empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) {
        s.remove_prefix(1);
    }
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// The whole trimmed text must be a number: "12abc" fails, though *value may then already hold 12,
// so callers must not use it after a false return. from_chars rejects a leading plus, hence the
// strip, and accepts "inf" and "nan", hence the isfinite test.
bool ParseNumber(std::string_view text, double* value) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(*value);
}

// Unsigned from_chars takes no sign and reports overflow, so "-1" and "4294967296" both fail. As
// in ParseNumber, a failure on trailing characters can leave a partial value behind.
bool ParseIndex(std::string_view text, std::uint32_t* value) {
    text = Trim(text);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// A missing type means a number, but an empty one falls to the default case and is unknown. The
// t[1] tests keep longer names that share a first letter from passing, so "bool" is not taken for
// "b".
WorksheetHandler::CellKind WorksheetHandler::KindOf(const char* t) {
    if (t == nullptr)
        return kKindNumber;
    switch (t[0]) {
        case 'n':
            return t[1] == '\0' ? kKindNumber : kKindUnknown;
        case 's':
            if (t[1] == '\0')
                return kKindShared;
            return Is(t, "str") ? kKindStr : kKindUnknown;
        case 'i':
            return Is(t, "inlineStr") ? kKindInline : kKindUnknown;
        case 'b':
            return t[1] == '\0' ? kKindBool : kKindUnknown;
        case 'e':
            return t[1] == '\0' ? kKindError : kKindUnknown;
        case 'd':
            return t[1] == '\0' ? kKindDate : kKindUnknown;
        default:
            return kKindUnknown;
    }
}

void WorksheetHandler::Start(const char* name, XmlAttrs attrs) {
    switch (name[0]) {
        case 'c':
            if (name[1] == '\0' && inRow_) {
                StartCell(attrs);
            } else if (inCols_ && !inSheetData_ && Is(name, "col")) {
                Column(attrs);
            } else if (!inSheetData_ && Is(name, "cols")) {
                inCols_ = true;
            }
            break;
        case 'v':
            if (name[1] == '\0' && inCell_) {
                // Set by the element itself, not by its text, so <v></v> differs from no <v> at
                // all: a string cell then holds an empty string instead of being blank.
                haveV_ = true;
                value_.clear();
                wantText_ = true;
            }
            break;
        case 'i':
            if (inCell_ && Is(name, "is")) {
                inIs_ = true;
                haveIs_ = true;
                inline_.clear();
            }
            break;
        case 't':
            // Each <t> starts value_ afresh, while inline_ keeps the runs already finished. Inside
            // <rPh> wantText_ stays off, so the matching end tag adds nothing to inline_.
            if (name[1] == '\0' && inIs_ && phonetic_ == 0) {
                value_.clear();
                wantText_ = true;
            }
            break;
        case 'r':
            if (name[1] == '\0')
                break;  // a rich-text run: its <t> is what counts
            // A row counts only after a sheetData start tag has been seen, so a handler given one
            // run of rows must be fed that start tag first.
            if (inSheetData_ && Is(name, "row")) {
                StartRow(attrs);
            } else if (inIs_ && Is(name, "rPh")) {
                ++phonetic_;
            }
            break;
        case 's':
            // Rows of a nested sheetData count as rows of the outer one, so that where a
            // run of rows is cut never changes what they mean.
            if (Is(name, "sheetData")) {
                if (inSheetData_)
                    ++nestedSheetData_;
                inSheetData_ = true;
            } else if (!inSheetData_ && Is(name, "sheetFormatPr")) {
                const char* w = FindAttr(attrs, "defaultColWidth");
                double width;
                if (w && ParseNumber(w, &width) && width >= 0) {
                    // Column() falls back on this value as it stands at that moment, so it reaches
                    // only the col records that come after this element. A negative or unreadable
                    // width leaves the earlier default in place.
                    defaultWidth_ = width;
                    b_->SetDefaultColWidth(width);
                }
            }
            break;
        default:
            break;
    }
}

void WorksheetHandler::End(const char* name) {
    switch (name[0]) {
        case 'c':
            if (name[1] == '\0' && inCell_) {
                EndCell();
            } else if (Is(name, "cols")) {
                inCols_ = false;
            }
            break;
        case 'v':
            if (name[1] == '\0')
                wantText_ = false;
            break;
        case 't':
            if (name[1] == '\0' && inIs_ && wantText_) {
                // Each run is unescaped by itself before joining, so the end of one run and the
                // start of the next are not read together as one escape. EndCell() can therefore
                // pass inline_ on as it is.
                AppendUnescaped(value_, inline_);
                wantText_ = false;
            }
            break;
        case 'i':
            if (Is(name, "is"))
                inIs_ = false;
            break;
        case 'r':
            if (Is(name, "row")) {
                inRow_ = false;
                // Adding 1 to kNoPlace would wrap to 0 and put the following rows at the top of
                // the sheet. row_ may have been moved by a cell's own reference since the row
                // began.
                nextRow_ = row_ == kNoPlace ? kNoPlace : row_ + 1;
            } else if (Is(name, "rPh") && phonetic_ > 0) {
                --phonetic_;
            }
            break;
        case 's':
            if (Is(name, "sheetData")) {
                // With one sheetData inside another, the inner start raises the count to 1, the
                // inner end lowers it to 0, and the outer end then clears the flag.
                if (nestedSheetData_ > 0) {
                    --nestedSheetData_;
                } else {
                    inSheetData_ = false;
                }
            }
            break;
        default:
            break;
    }
}

void WorksheetHandler::Text(const char* data, int length) {
    // Checked before appending, and with the finished runs in inline_ included, so the limit holds
    // for a whole inline string and not just for each run.
    if (value_.size() + inline_.size() + static_cast<std::size_t>(length) > kMaxText) {
        Fail("a cell text is longer than 16 MiB");
        return;
    }
    value_.append(data, static_cast<std::size_t>(length));
}

void WorksheetHandler::StartRow(XmlAttrs attrs) {
    inRow_ = true;
    nextCol_ = 0;
    const char* r = FindAttr(attrs, "r");
    if (r == nullptr) {
        row_ = nextRow_;
        // In a run cut from the middle of a part, nextRow_ is still 0 here and says nothing about
        // the real row, so the flag tells the caller that this result rests on rows it did not
        // see.
        if (!rowKnown_)
            dependsOnPrevious_ = true;
        return;
    }
    // Set even when the number turns out to be unreadable: the rows after it then have no place,
    // whatever came before the run.
    rowKnown_ = true;
    CellRefStatus s = ParseRowNumber(r, &row_);
    if (s != CellRefStatus::kOk) {
        // Its cells that name their own place still count; the others have none.
        b_->Warn(CellWarning::kPosition,
                 "row " + (s == CellRefStatus::kOutOfRange ? std::string(r) : ShownText(r)),
                 std::string(s == CellRefStatus::kOutOfRange ? "the row is past row 1048576"
                                                             : "not a row number") +
                     "; its cells without a reference, and the rows after it without a "
                     "number, are left out");
        row_ = kNoPlace;
    }
}

void WorksheetHandler::StartCell(XmlAttrs attrs) {
    inCell_ = true;
    haveV_ = haveIs_ = false;
    kind_ = kKindNumber;
    xf_ = 0;
    const char* ref = nullptr;
    for (; attrs[0]; attrs += 2) {
        const char* a = LocalName(attrs[0]);
        if (a[1] != '\0')
            continue;
        if (a[0] == 'r') {
            ref = attrs[1];
        } else if (a[0] == 't') {
            kind_ = KindOf(attrs[1]);
            if (kind_ == kKindUnknown)
                typeText_ = attrs[1];
        } else if (a[0] == 's') {
            // ParseIndex may have stored the 3 of "3x" before failing, so the format is put back
            // to 0.
            if (!ParseIndex(attrs[1], &xf_))
                xf_ = 0;
        }
    }
    leftOut_ = false;
    if (ref == nullptr) {
        cellRow_ = row_;
        cellCol_ = nextCol_;
        // After a row or a cell whose place is unknown, a cell without a reference has none
        // either: the warning about that row or cell covers it.
        leftOut_ = row_ == kNoPlace || nextCol_ == kNoPlace;
        return;
    }
    CellRefStatus s = ParseCellRef(ref, &cellRow_, &cellCol_);
    if (s != CellRefStatus::kOk) {
        // A reference past the sheet is letters and digits, bounded in length: shown as is.
        b_->Warn(CellWarning::kPosition,
                 "cell " + (s == CellRefStatus::kOutOfRange ? std::string(ref) : ShownText(ref)),
                 std::string(s == CellRefStatus::kOutOfRange ? "the cell is past XFD1048576"
                                                             : "not a cell reference") +
                     "; it is left out, with the cells after it that have no reference");
        leftOut_ = true;
        // EndCell() carries this into nextCol_, which leaves out the following cells without a
        // reference until a cell names its place or a new row starts.
        cellCol_ = kNoPlace;
        return;
    }
    // The cell's reference overrides the row's number. If row 5 holds a cell C9, row_ becomes 8, a
    // next cell without a reference lands in D9, and a next row without a number is row 10.
    row_ = cellRow_;
    rowKnown_ = true;
}

void WorksheetHandler::EndCell() {
    inCell_ = false;
    wantText_ = false;
    // Done before the early returns, so a cell that is left out still takes up its column for the
    // cells after it.
    nextCol_ = cellCol_ == kNoPlace ? kNoPlace : cellCol_ + 1;
    if (Failed() || leftOut_)
        return;
    // Counted on past the last column or row: left out, with the builder's warning.
    if (!b_->Inside(cellRow_, cellCol_))
        return;
    xf_ = b_->CheckXf(cellRow_, cellCol_, xf_);
    int ok = 1;
    switch (kind_) {
        case kKindNumber: {
            // A cell with an <is> but no <v> is read as an inline string even though its type says
            // number, or is missing.
            if (haveIs_ && !haveV_) {
                ok = b_->AddString(cellRow_, cellCol_, inline_, xf_);
                break;
            }
            if (!haveV_ || Trim(value_).empty()) {
                ok = b_->AddBlank(cellRow_, cellCol_, xf_);
                break;
            }
            double v;
            if (!ParseNumber(value_, &v)) {
                b_->Warn(CellWarning::kNumber, "cell " + CellName(cellRow_, cellCol_),
                         "the value " + ShownText(Trim(value_)) +
                             " is not a finite number; the cell is read as empty");
                ok = b_->AddBlank(cellRow_, cellCol_, xf_);
                break;
            }
            ok = b_->AddNumber(cellRow_, cellCol_, v, xf_);
            break;
        }
        case kKindShared: {
            if (!haveV_) {
                ok = b_->AddBlank(cellRow_, cellCol_, xf_);
                break;
            }
            std::uint32_t index;
            // Unlike a number cell, an empty <v> here fails to parse and gives a warning, not a
            // silent blank.
            if (!ParseIndex(value_, &index)) {
                b_->Warn(CellWarning::kSharedString, "cell " + CellName(cellRow_, cellCol_),
                         "the shared-string index " + ShownText(Trim(value_)) +
                             " is not a number; the cell is read as empty");
                ok = b_->AddBlank(cellRow_, cellCol_, xf_);
                break;
            }
            // An index past the table makes an empty cell, with the builder's warning.
            ok = b_->AddSharedString(cellRow_, cellCol_, index, xf_);
            break;
        }
        case kKindStr:
            if (!haveV_) {
                ok = b_->AddBlank(cellRow_, cellCol_, xf_);
            } else {
                // The text is not trimmed, so leading and trailing spaces remain part of the
                // string.
                unescaped_.clear();
                AppendUnescaped(value_, unescaped_);
                ok = b_->AddString(cellRow_, cellCol_, unescaped_, xf_);
            }
            break;
        case kKindInline:
            // <is> wins over <v> when both are present. Text from <v> has not been unescaped yet,
            // so it goes through the scratch string.
            if (haveIs_) {
                ok = b_->AddString(cellRow_, cellCol_, inline_, xf_);
            } else if (haveV_) {
                unescaped_.clear();
                AppendUnescaped(value_, unescaped_);
                ok = b_->AddString(cellRow_, cellCol_, unescaped_, xf_);
            } else {
                ok = b_->AddBlank(cellRow_, cellCol_, xf_);
            }
            break;
        case kKindBool: {
            if (!haveV_) {
                ok = b_->AddBlank(cellRow_, cellCol_, xf_);
                break;
            }
            std::string_view t = Trim(value_);
            // The comparison is case-sensitive: "TRUE" ends in BadValue().
            if (t == "1" || t == "true") {
                ok = b_->AddBool(cellRow_, cellCol_, true, xf_);
            } else if (t == "0" || t == "false") {
                ok = b_->AddBool(cellRow_, cellCol_, false, xf_);
            } else {
                ok = BadValue("boolean");
            }
            break;
        }
        case kKindError:
            // The error's text is not passed on, just the cell's place and format.
            ok = b_->AddError(cellRow_, cellCol_, xf_);
            break;
        case kKindDate: {
            if (!haveV_ || Trim(value_).empty()) {
                ok = b_->AddBlank(cellRow_, cellCol_, xf_);
                break;
            }
            double v;
            // A date becomes a plain number counted in the workbook's date system; the cell's
            // format goes along with it unchanged.
            if (!ParseIsoDate(Trim(value_), date1904_, &v)) {
                ok = BadValue("date");
                break;
            }
            ok = b_->AddNumber(cellRow_, cellCol_, v, xf_);
            break;
        }
        case kKindUnknown:
            b_->Warn(CellWarning::kValue, "cell " + CellName(cellRow_, cellCol_),
                     "unknown cell type " + ShownText(typeText_) + "; the cell is read as empty");
            ok = b_->AddBlank(cellRow_, cellCol_, xf_);
            break;
    }
    // Every branch leaves the builder's result in ok, and a 0 from any of them stops the read here
    // with the cell's name.
    if (!ok)
        Fail("cell " + CellName(cellRow_, cellCol_) + ": too much text in the sheet");
}

int WorksheetHandler::BadValue(const char* what) {
    b_->Warn(CellWarning::kValue, "cell " + CellName(cellRow_, cellCol_),
             std::string("the ") + what + " " + ShownText(Trim(value_)) +
                 " cannot be read; the cell is read as empty");
    // Returns the builder's result, so EndCell() can treat it like any other add.
    return b_->AddBlank(cellRow_, cellCol_, xf_);
}

void WorksheetHandler::Column(XmlAttrs attrs) {
    std::uint32_t first, last;
    const char* mn = FindAttr(attrs, "min");
    const char* mx = FindAttr(attrs, "max");
    // Rejecting 0 matters for the subtraction below, where first - 1 would wrap round to the
    // largest index.
    if (!mn || !mx || !ParseIndex(mn, &first) || !ParseIndex(mx, &last) || first == 0 ||
        last < first) {
        return;  // a column record that names no columns changes nothing
    }
    double width = defaultWidth_;
    const char* w = FindAttr(attrs, "width");
    // ParseNumber may have written to width before failing, and a negative width parses well, so
    // the default is set again in both cases.
    if (w && !(ParseNumber(w, &width) && width >= 0))
        width = defaultWidth_;
    // The record counts columns from 1 with both ends included, the builder from 0: min 2 and max
    // 4 become 1 to 3.
    b_->SetColumns(first - 1, last - 1, width, XmlTrue(FindAttr(attrs, "hidden")));
}

}  // namespace tabrix
