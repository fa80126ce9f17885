// The element callbacks of a worksheet part: column widths and hidden state (<cols>), the default
// width (<sheetFormatPr>) and every cell of <sheetData>, handed to a SheetBuilder. One handler
// reads a whole part, or one run of rows cut from it (see row_runs.h).
#pragma once

#include <cstdint>
#include <string>

#include "spreadsheet/xlsx/xml_stream.h"

namespace tabrix {

class SheetBuilder;
class StringPool;

class WorksheetHandler : public XmlHandler {
  public:
    // `rowKnown` is false for a run of rows cut from the middle of a part: a row there without
    // a number would follow a row this handler never saw (DependsOnPrevious then says so).
    // `shared` and `builder` must outlive the handler.
    WorksheetHandler(const StringPool& shared, bool date1904, SheetBuilder* builder,
                     bool rowKnown = true)
        : shared_(shared), date1904_(date1904), b_(builder), rowKnown_(rowKnown) {}

    bool DependsOnPrevious() const { return dependsOnPrevious_; }

    void Start(const char* name, XmlAttrs attrs) override;
    void End(const char* name) override;
    void Text(const char* data, int length) override;

  private:
    // The t attribute of a cell.
    enum CellKind : char {
        kKindNumber = 'n',
        kKindShared = 's',
        kKindStr = 'f',  // t="str", a formula's string result
        kKindInline = 'i',
        kKindBool = 'b',
        kKindError = 'e',
        kKindDate = 'd',
        kKindUnknown = '?',
    };
    static CellKind KindOf(const char* t);

    void StartRow(XmlAttrs attrs);
    void StartCell(XmlAttrs attrs);
    void EndCell();
    // A value of the cell's type that cannot be read: a warning and an empty cell.
    int BadValue(const char* what);
    void Column(XmlAttrs attrs);

    const StringPool& shared_;
    bool date1904_;
    SheetBuilder* b_;

    bool inSheetData_ = false, inRow_ = false, inCell_ = false, inCols_ = false;
    bool inIs_ = false, haveV_ = false, haveIs_ = false;
    int phonetic_ = 0;
    long nestedSheetData_ = 0;
    std::uint32_t row_ = 0, nextRow_ = 0, nextCol_ = 0;
    std::uint32_t cellRow_ = 0, cellCol_ = 0, xf_ = 0;
    // The row or column of a row or cell whose number or reference could not be read, and so
    // of the rows and cells after it without one.
    static constexpr std::uint32_t kNoPlace = 0xFFFFFFFF;
    bool leftOut_ = false;  // the current cell is left out (its warning already given)
    CellKind kind_ = kKindNumber;
    std::string typeText_;
    std::string value_;      // text of <v>, or of the current <t> of an inline string
    std::string inline_;     // an inline string's runs, joined and unescaped
    std::string unescaped_;  // scratch
    double defaultWidth_ = 8.43;
    bool rowKnown_;
    bool dependsOnPrevious_ = false;
};

}  // namespace tabrix
