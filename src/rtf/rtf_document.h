// A small writer of Rich Text Format documents: one document file with its head (font table,
// colour table, generator and information groups, page set-up, first section), then sections,
// paragraphs and table rows on request, closed by a final paragraph mark.
//
// Each element is described by a format record (PageSetup, SectionSetup, ParagraphStyle,
// RowStyle, CellStyle) that the caller fills in before the call that writes that kind of
// element; the records keep their values from call to call, and Open resets them. The state
// belongs to the document object: several documents may be written at once.
//
// Texts are RTF fragments: a paragraph text, a font name and a colour number are written as
// they are given, so a caller escapes plain text first (RtfTextEncoder does). Line ends are
// CR LF, whatever the platform.
//
// The file is opened through the run's files, so it is put in place only when the run
// succeeds. Writes to it are gathered: a failed write shows in the result of the call that
// made it or of a later one, and always in the run's finish.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "contract/run_files.h"
#include "platform/output_file.h"

namespace tabrix {

enum class RtfResult : int {
    kSuccess = 4096,
    kNotOpened = 1,       // the file could not be opened (or not appended to)
    kNotClosed = 2,       // the document could not be closed
    kHeadShort = 3,       // the document head was not written completely
    kPageSetupShort = 4,  // the page set-up was not written completely
    kSectionShort = 5,    // a section was not written completely
    kParagraphShort = 6,  // a paragraph was not written completely
    kRowShort = 8,        // a table row or cell piece was not written completely
};

// The code page the document's bytes are in, as its head names it: \ansicpg and the fonts'
// \cpg take the number, their \fcharset the character set.
struct RtfCodePage {
    int number = 1252;
    int charset = 0;
};

// Lengths in twips.
struct PageSetup {
    std::int32_t viewKind = 1;
    std::int32_t viewScale = 100;  // percent
    std::int32_t paperWidth = 12240;
    std::int32_t paperHeight = 15840;
    std::int32_t leftMargin = 1800;
    std::int32_t rightMargin = 1800;
    std::int32_t topMargin = 1440;
    std::int32_t bottomMargin = 1440;
    bool facingPages = false;
    std::int32_t gutter = 0;
    bool annotationsProtected = false;
};

struct SectionSetup {
    // 0 none, 1 column, 2 page, 3 even page, 4 odd page; other values write nothing.
    std::int32_t breakKind = 0;
    bool newSection = false;  // "\sect": NewSection switches it on
    bool defaultSection = true;
    std::int32_t pageWidth = 12240;
    std::int32_t pageHeight = 15840;
    std::int32_t leftMargin = 1800;
    std::int32_t rightMargin = 1800;
    std::int32_t topMargin = 1440;
    std::int32_t bottomMargin = 1440;
    std::int32_t gutter = 0;
    std::int32_t headerDistance = 720;
    std::int32_t footerDistance = 720;
    bool pageNumbers = false;  // with the two positions below
    std::int32_t pageNumberX = 720;
    std::int32_t pageNumberY = 720;
    bool columns = false;  // with the count and spacing below
    std::int32_t columnCount = 1;
    std::int32_t columnSpacing = 720;
    bool lineBetweenColumns = false;  // only with columns
};

struct ParagraphStyle {
    std::int32_t breakKind = 0;  // 1 page, 2 column, 3 line; other values nothing
    bool newParagraph = false;   // set by each Paragraph call
    bool defaultParagraph = true;
    std::int32_t alignment = 0;  // 0 left, 1 centred, 2 right, 3 justified
    std::int32_t firstLineIndent = 0;
    std::int32_t leftIndent = 0;
    std::int32_t rightIndent = 0;
    std::int32_t spaceBefore = 0;
    std::int32_t spaceAfter = 0;
    std::int32_t lineSpacing = 0;
    std::string text;      // set by each Paragraph call
    bool tabOnly = false;  // the paragraph is "\tab" and the text alone
    bool inTable = false;  // "\intbl", else "\plain"
    bool tabStop = false;  // with the three fields below
    std::int32_t tabPosition = 0;
    std::int32_t tabKind = 0;    // 1 centred, 2 right, 3 decimal
    std::int32_t tabLeader = 0;  // 1 dots, 2 middle dots, 3 hyphens, 4 underline, 5 thick, 6 equal
    bool bullet = false;         // with the three fields below
    std::int32_t bulletLevel = 11;
    std::int32_t bulletSpacing = 360;
    std::uint8_t bulletCharacter = 0x95;  // a byte of the document's code page
    bool border = false;                  // with the five fields below
    std::int32_t borderSide = 0;          // 1 top, 2 bottom, 3 left, 4 right, 5 box
    std::int32_t borderKind = 0;          // see the border kinds of RtfBorderWord
    std::int32_t borderWidth = 0;
    std::int32_t borderColour = 0;
    std::int32_t borderSpacing = 0;
    bool shading = false;  // with the four fields below
    std::int32_t shadingPercentage = 0;
    std::int32_t shadingPattern = 0;  // 0 none, 1 horizontal ... 12 dark diagonal cross
    std::int32_t patternForeground = 0;
    std::int32_t patternBackground = 0;
    std::int32_t animation = 0;
    bool bold = false;
    bool capitals = false;
    std::int32_t reserved = 0;  // not written
    std::int32_t colour = 0;
    std::int32_t characterScale = 100;  // percent
    bool embossed = false;
    std::int32_t expansion = 0;
    std::int32_t font = 0;
    std::int32_t fontSize = 20;  // half-points
    bool italic = false;
    bool engraved = false;
    std::int32_t kerning = 0;
    bool outline = false;
    bool smallCapitals = false;
    bool shadow = false;
    bool strikeThrough = false;
    bool doubleStrikeThrough = false;
    bool subscript = false;
    bool superscript = false;
    std::int32_t underlineKind = 0;  // 0 none, 1 single ... 17 wave
};

struct RowStyle {
    std::int32_t alignment = 0;  // 0 left, 1 centred, 2 right
    std::int32_t rowHeight = 0;
    std::int32_t rightPadding = 0;
    std::int32_t topPadding = 0;
    std::int32_t bottomPadding = 0;
    std::int32_t leftPadding = 0;
    std::int32_t leftIndent = 0;
};

struct ShadingSpec {
    bool on = false;
    std::int32_t percentage = 0;
    std::int32_t pattern = 0;
    std::int32_t foreground = 0;
    std::int32_t background = 0;
};

struct BorderSpec {
    bool on = false;
    std::int32_t reserved = 0;  // not written
    std::int32_t kind = 0;
    std::int32_t width = 5;
    std::int32_t colour = 0;
    std::int32_t spacing = 0;
};

struct CellStyle {
    std::int32_t verticalAlignment = 1;      // 0 top, 1 centre, 2 bottom
    std::array<std::int32_t, 4> reserved{};  // not written
    // 0 left to right, top to bottom; 1 top to bottom, right to left; 2 bottom to top, left to
    // right; 3 and 4 the vertical forms of 0 and 1.
    std::int32_t textFlow = 0;
    ShadingSpec shading;
    BorderSpec left;
    BorderSpec right;
    BorderSpec top;
    BorderSpec bottom;
};

class RtfDocument {
  public:
    // `codePage`: what the caller's texts are written in; it stays for every document.
    explicit RtfDocument(RtfCodePage codePage = {}) : codePage_(codePage) {}
    RtfDocument(const RtfDocument&) = delete;
    RtfDocument& operator=(const RtfDocument&) = delete;

    // Resets the tables and records, opens a new document at `path` (replacing the file when
    // the run succeeds) and writes the head, the page set-up and the first section.
    // `fontList`: names separated by ";" (a trailing ";" allowed), or empty for the seven
    // default fonts. `colourList`: numbers separated by ";", three to a colour (red, green,
    // blue), or empty for the fifteen default colours. Returns kSuccess, kNotOpened (with
    // *error set to the system's text), kHeadShort or kPageSetupShort.
    RtfResult Open(RunFiles& files, const std::string& path, std::string_view fontList,
                   std::string_view colourList, std::string* error = nullptr);
    // The same for a document that later runs add to: an empty or missing file gets a new
    // document; an existing one must be a document this writer closed with the same head (the
    // same fonts, colours and code page, so that what is added reads as intended): its final
    // paragraph mark is taken off and a new section begins, continuing on the same page. A
    // file that is no such document is left as it is: kNotOpened with *error saying why.
    RtfResult OpenToAppend(RunFiles& files, const std::string& path, std::string_view fontList,
                           std::string_view colourList, std::string* error = nullptr);
    // Writes the final paragraph mark; the file itself is finished with the run. kSuccess, or
    // kNotClosed when no document is open or a write failed.
    RtfResult Close();
    bool IsOpen() const { return file_ != nullptr; }
    // Whether the last opening continued an existing document.
    bool Continues() const { return continues_; }

    // A section, with "\sect" (switched on for good). kSuccess or kSectionShort.
    RtfResult NewSection();
    // One paragraph of `text` (an RTF fragment). kSuccess or kParagraphShort.
    RtfResult Paragraph(std::string_view text, bool newParagraph);
    // A table row is RowStart, then for each cell CellStart, the cell's paragraphs and CellEnd,
    // then RowEnd. Each returns kSuccess or kRowShort.
    RtfResult RowStart();
    RtfResult RowEnd();
    // `rightEdge`: of the cell, in twips from the row's left edge.
    RtfResult CellStart(std::int32_t rightEdge);
    RtfResult CellEnd();

    // The format records, for the caller to fill in before the calls that use them.
    PageSetup& PageRecord() { return page_; }
    SectionSetup& SectionRecord() { return section_; }
    ParagraphStyle& ParagraphRecord() { return paragraph_; }
    RowStyle& RowRecord() { return row_; }
    CellStyle& CellRecord() { return cell_; }

  private:
    RtfResult Begin(RunFiles& files, const std::string& path, std::string_view fontList,
                    std::string_view colourList, bool append, std::string* error);
    void Reset(std::string_view fontList, std::string_view colourList);
    std::string HeadText() const;
    std::string PageSetupText() const;
    std::string SectionText() const;
    // Writes one assembled element; `shortResult` when the file has failed.
    RtfResult Put(const std::string& piece, RtfResult shortResult);

    RtfCodePage codePage_;
    OutputFile* file_ = nullptr;  // the run's
    bool continues_ = false;
    std::string fontTable_;
    std::string colourTable_;
    PageSetup page_;
    SectionSetup section_;
    ParagraphStyle paragraph_;
    RowStyle row_;
    CellStyle cell_;
    std::string piece_;  // the element being assembled
};

}  // namespace tabrix
