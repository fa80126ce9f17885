/*
 * Writes an RTF document piece by piece: each call turns the current style fields into control
 * words and hands the text to Put, which sends it to the open file. Begin resets the styles,
 * builds the font and colour tables and either starts a document or continues a finished one;
 * Close ends it. A table row is RowStart, one CellStart per cell, the cells' paragraphs each ended
 * by CellEnd, then RowEnd. The head must come out byte for byte the same for the same fonts,
 * colours and code page, because appending compares it with the start of the file.
 */
#include "rtf/rtf_document.h"
#include "platform/digits.h"

#include <charconv>
#include <iterator>

namespace tabrix {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// The brace ends the group that HeadText opens with "{\rtf1". Begin looks for exactly these seven
// bytes at the end of a file to append to, so a change here makes earlier documents unfit for
// appending.
constexpr std::string_view kClosing = "\r\n\\par}";

// The word of `value` in a table of words; nothing for a value outside it.
template <std::size_t N>
std::string_view WordOf(const char* const (&words)[N], std::int32_t value) {
    // The sign is tested before the cast, which would turn a negative value into a huge index. An
    // unknown value thus writes no word rather than failing.
    return value >= 0 && static_cast<std::size_t>(value) < N ? words[value] : "";
}

// In this and the following word tables the position is the number held in the style field, so
// entries must not be reordered; an empty entry means that no word is written.
const char* const kSectionBreaks[] = {"\\sbknone", "\\sbkcol", "\\sbkpage", "\\sbkeven",
                                      "\\sbkodd"};
const char* const kParagraphBreaks[] = {"", "\\page", "\\column", "\\line"};
const char* const kAlignments[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
const char* const kTabKinds[] = {"", "\\tqc", "\\tqr", "\\tqdec"};
const char* const kTabLeaders[] = {"",       "\\tldot", "\\tlmdot", "\\tlhyph",
                                   "\\tlul", "\\tlth",  "\\tleq"};
const char* const kBorderSides[] = {"", "\\brdrt", "\\brdrb", "\\brdrl", "\\brdrr", "\\box"};
const char* const kBorderKinds[] = {
    "\\brdrs",          "\\brdrth",     "\\brdrsh",     "\\brdrdb",     "\\brdrdot",
    "\\brdrdash",       "\\brdrhair",   "\\brdrinset",  "\\brdrdashsm", "\\brdrdashd",
    "\\brdrdashdd",     "\\brdroutset", "\\brdrtriple", "\\brdrwavy",   "\\brdrwavydb",
    "\\brdrdashdotstr", "\\brdremboss", "\\brdrengrave"};
// These lack the backslash because they are endings: paragraphs put "\bg" in front and cells
// "\clbg", so value 1 gives "\bghoriz" or "\clbghoriz".
const char* const kPatterns[] = {"",        "horiz",   "vert",    "fdiag",  "bdiag",
                                 "cross",   "dcross",  "dkhoriz", "dkvert", "dkfdiag",
                                 "dkbdiag", "dkcross", "dkdcross"};
const char* const kUnderlines[] = {
    "\\ulnone",    "\\ul",         "\\uld",       "\\uldash",     "\\uldashd", "\\uldashdd",
    "\\uldb",      "\\ulhwave",    "\\ulldash",   "\\ulth",       "\\ulthd",   "\\ulthdash",
    "\\ulthdashd", "\\ulthdashdd", "\\ulthldash", "\\ululdbwave", "\\ulw",     "\\ulwave"};
const char* const kRowAlignments[] = {"\\trql", "\\trqc", "\\trqr"};
const char* const kVerticalAlignments[] = {"\\clvertalt", "\\clvertalc", "\\clvertalb"};
const char* const kTextFlows[] = {"\\cltxlrtb", "\\cltxtbrl", "\\cltxbtlr", "\\cltxlrtbv",
                                  "\\cltxtbrlv"};

struct DefaultFont {
    const char* family;
    const char* name;
};
// The position becomes the font number that "\f" refers to; the head's "\deff0" makes the first
// entry the default font.
const DefaultFont kDefaultFonts[] = {{"\\froman", "Times New Roman"},
                                     {"\\fswiss", "Arial"},
                                     {"\\fmodern", "Courier New"},
                                     {"\\fscript", "Cursive"},
                                     {"\\fdecor", "Old English"},
                                     {"\\ftech", "Symbol"},
                                     {"\\fbidi", "Miriam"}};

struct Colour {
    int red, green, blue;
};
// Colour numbers in the styles count from 0 in this table, so 0 is black and 1 is red.
const Colour kDefaultColours[] = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},    {0, 0, 255},
                                  {255, 255, 0}, {255, 0, 255}, {0, 255, 255},  {255, 255, 255},
                                  {128, 0, 0},   {0, 128, 0},   {0, 0, 128},    {128, 128, 0},
                                  {128, 0, 128}, {0, 128, 128}, {128, 128, 128}};

// A control word with its number: "\fs20".
void Word(std::string& out, std::string_view word, std::int64_t value) {
    out += word;
    AppendNumber(out, value);
}

// A control word alone when `on`, or its form ending in 0 when `off` is given.
void Toggle(std::string& out, bool on, std::string_view word, std::string_view off = {}) {
    out += on ? word : off;
}

// The ";"-separated pieces of a list; the piece after a trailing ";" does not count.
template <typename Each>
void ForEachPiece(std::string_view list, Each each) {
    // "a;b;" gives a and b, since nothing is left after the last separator; "a;;b" gives a, an
    // empty piece and b; an empty list gives no call at all.
    while (!list.empty()) {
        const std::size_t end = list.find(';');
        each(list.substr(0, end));
        if (end == std::string_view::npos)
            break;
        list.remove_prefix(end + 1);
    }
}

// With charset 0 and code page 1252, the second default font becomes
// "{\f1\fswiss\fcharset0\cpg1252 Arial}". The space ends the number, so that the name is not read
// as part of the control word.
void AppendFontEntry(std::string& out, std::size_t index, std::string_view family,
                     std::string_view name, const RtfCodePage& codePage) {
    Word(out, "{\\f", static_cast<std::int64_t>(index));
    out += family;
    Word(out, "\\fcharset", codePage.charset);
    Word(out, "\\cpg", codePage.number);
    out += ' ';
    out += name;
    out += '}';
}

// Takes the numbers as text, so the digits of a caller's list are copied as they stand, without
// being parsed.
void AppendColour(std::string& out, std::string_view red, std::string_view green,
                  std::string_view blue) {
    out += "\\red";
    out += red;
    out += "\\green";
    out += green;
    out += "\\blue";
    out += blue;
    out += ';';
}

}  // namespace

// Puts all style groups back to their defaults, so styles set before opening are lost and must be
// set afterwards. The code page is not reset: it goes into each font entry here and must be chosen
// before the document is opened.
void RtfDocument::Reset(std::string_view fontList, std::string_view colourList) {
    page_ = PageSetup{};
    section_ = SectionSetup{};
    paragraph_ = ParagraphStyle{};
    row_ = RowStyle{};
    cell_ = CellStyle{};

    fontTable_.clear();
    if (fontList.empty()) {
        for (std::size_t i = 0; i < std::size(kDefaultFonts); ++i)
            AppendFontEntry(fontTable_, i, kDefaultFonts[i].family, kDefaultFonts[i].name,
                            codePage_);
    } else {
        std::size_t index = 0;
        // Fonts from the caller's list carry no family, hence "\fnil"; their order in the list
        // gives their numbers.
        ForEachPiece(fontList, [&](std::string_view name) {
            AppendFontEntry(fontTable_, index++, "\\fnil", name, codePage_);
        });
    }

    colourTable_.clear();
    if (colourList.empty()) {
        for (const Colour& colour : kDefaultColours) {
            Word(colourTable_, "\\red", colour.red);
            Word(colourTable_, "\\green", colour.green);
            Word(colourTable_, "\\blue", colour.blue);
            colourTable_ += ';';
        }
    } else {
        // Three numbers to a colour; a last colour given in part has 0 for what is missing.
        std::string_view triple[3];
        // "10;20;30;40" writes the colour 10,20,30 when the third number arrives, and the 40 left
        // over becomes 40,0,0 after the loop. The pieces are views into colourList and are used
        // only while it is alive.
        int have = 0;
        ForEachPiece(colourList, [&](std::string_view number) {
            triple[have++] = number;
            if (have == 3) {
                AppendColour(colourTable_, triple[0], triple[1], triple[2]);
                have = 0;
            }
        });
        if (have > 0)
            AppendColour(colourTable_, triple[0], have > 1 ? triple[1] : "0", "0");
    }
}

// Leaves the outermost group open; the rest of the document lies inside it until Close writes the
// closing brace.
std::string RtfDocument::HeadText() const {
    std::string head;
    Word(head, "{\\rtf1\\ansi\\ansicpg", codePage_.number);
    head += "\\deff0{\\fonttbl";
    head += fontTable_;
    head += "}{\\colortbl";
    head += colourTable_;
    head += "}{\\*\\generator Fieldscope;}";
    head += kLineEnd;
    head += "{\\info{\\author Fieldscope}{\\company Orvane}}";
    return head;
}

std::string RtfDocument::PageSetupText() const {
    std::string text;
    Word(text, "\\viewkind", page_.viewKind);
    Word(text, "\\viewscale", page_.viewScale);
    Word(text, "\\paperw", page_.paperWidth);
    Word(text, "\\paperh", page_.paperHeight);
    Word(text, "\\margl", page_.leftMargin);
    Word(text, "\\margr", page_.rightMargin);
    Word(text, "\\margt", page_.topMargin);
    Word(text, "\\margb", page_.bottomMargin);
    Word(text, "\\gutter", page_.gutter);
    Toggle(text, page_.facingPages, "\\facingp");
    Toggle(text, page_.annotationsProtected, "\\annotprot");
    return text;
}

// Builds the text from section_ without changing it, so Begin can measure the result before
// deciding whether the file must be cut.
std::string RtfDocument::SectionText() const {
    const SectionSetup& s = section_;
    std::string text(kLineEnd);
    Toggle(text, s.newSection, "\\sect");
    Toggle(text, s.defaultSection, "\\sectd");
    // Page number positions and columns are written only when their switch is on; the sizes,
    // margins and distances after them are written regardless.
    if (s.pageNumbers) {
        Word(text, "\\pgnx", s.pageNumberX);
        Word(text, "\\pgny", s.pageNumberY);
    }
    text += WordOf(kSectionBreaks, s.breakKind);
    if (s.columns) {
        Word(text, "\\cols", s.columnCount);
        Word(text, "\\colsx", s.columnSpacing);
        Toggle(text, s.lineBetweenColumns, "\\linebetcol");
    }
    Word(text, "\\pgwsxn", s.pageWidth);
    Word(text, "\\pghsxn", s.pageHeight);
    Word(text, "\\marglsxn", s.leftMargin);
    Word(text, "\\margrsxn", s.rightMargin);
    Word(text, "\\margtsxn", s.topMargin);
    Word(text, "\\margbsxn", s.bottomMargin);
    Word(text, "\\guttersxn", s.gutter);
    Word(text, "\\headery", s.headerDistance);
    Word(text, "\\footery", s.footerDistance);
    return text;
}

// The caller names the result that stands for its kind of piece. It comes back both when no
// document is open and when the file is no longer good after the write.
RtfResult RtfDocument::Put(const std::string& piece, RtfResult shortResult) {
    if (!file_)
        return shortResult;
    file_->Write(piece);
    return file_->Good() ? RtfResult::kSuccess : shortResult;
}

RtfResult RtfDocument::Open(RunFiles& files, const std::string& path, std::string_view fontList,
                            std::string_view colourList, std::string* error) {
    return Begin(files, path, fontList, colourList, false, error);
}

RtfResult RtfDocument::OpenToAppend(RunFiles& files, const std::string& path,
                                    std::string_view fontList, std::string_view colourList,
                                    std::string* error) {
    return Begin(files, path, fontList, colourList, true, error);
}

RtfResult RtfDocument::Begin(RunFiles& files, const std::string& path, std::string_view fontList,
                             std::string_view colourList, bool append, std::string* error) {
    // Cleared before anything can fail, so after an unsuccessful opening later calls report their
    // failure instead of writing to the previous file.
    file_ = nullptr;
    continues_ = false;
    Reset(fontList, colourList);
    std::string cause;
    OutputFile* file = files.Open(path, append, &cause);
    if (!file) {
        if (error)
            *error = cause;
        return RtfResult::kNotOpened;
    }
    const std::string head = HeadText();
    const std::string pageSetup = PageSetupText();
    // A file opened for appending but still empty skips this branch and gets a complete head like
    // a new one.
    if (file->Size() > 0) {
        // Appending: the document must be one this writer finished, with this very head.
        const std::uint64_t size = file->Size();
        std::string start;
        std::string end;
        const std::size_t headLength = head.size() + pageSetup.size();
        // The start is read first because the error message below looks at it. The size is checked
        // before the closing is read, since the subtraction would wrap around for a file shorter
        // than the closing.
        const bool read = file->ReadAt(0, headLength, &start) &&
                          size >= headLength + kClosing.size() &&
                          file->ReadAt(size - kClosing.size(), kClosing.size(), &end);
        if (!read || start != head + pageSetup || end != kClosing) {
            // The first five characters, "{\rtf", decide between the two messages; a start shorter
            // than that compares as different and counts as no RTF.
            if (error)
                *error = start.compare(0, 5, "{\\rtf") != 0
                             ? "rows cannot be appended: the file is no RTF document"
                             : "rows cannot be appended: the file is no RTF document closed by "
                               "this program with the same fonts, colours and code page";
            return RtfResult::kNotOpened;
        }
        // The new section takes the closing's place, written over it rather than cut first:
        // a disk that fills up meanwhile still lets the closing be put back.
        file_ = file;
        continues_ = true;
        // Begins a section of its own, so the appended content does not run on in the last section
        // of the existing document.
        section_.newSection = true;
        const std::string section = SectionText();
        // In a file of 1000 bytes the closing starts at 993, and the section is written from
        // there.
        const std::uint64_t at = size - kClosing.size();
        file->WriteAt(at, section);
        // A section shorter than the closing would leave the closing's tail behind it: after 5
        // bytes, the last 2 of the 7 would still stand.
        if (section.size() < kClosing.size())
            file->Truncate(at + section.size());
        return file->Good() ? RtfResult::kSuccess : RtfResult::kHeadShort;
    }
    file_ = file;
    // Head and page setup are separate pieces so that each has its own result; if both fail, the
    // page setup's is returned.
    const RtfResult headResult = Put(head, RtfResult::kHeadShort);
    const RtfResult pageResult = Put(pageSetup, RtfResult::kPageSetupShort);
    Put(SectionText(), RtfResult::kSectionShort);
    if (pageResult != RtfResult::kSuccess)
        return pageResult;
    return headResult;
}

// The closing must go out before file_ is dropped, as Put needs it. Afterwards a second Close
// returns kNotClosed and further pieces are refused. The OutputFile came from the RunFiles passed
// to Begin and is only let go here, not closed or deleted.
RtfResult RtfDocument::Close() {
    if (!file_)
        return RtfResult::kNotClosed;
    fontTable_.clear();
    colourTable_.clear();
    piece_.assign(kClosing);
    const RtfResult result = Put(piece_, RtfResult::kNotClosed);
    file_ = nullptr;
    return result;
}

RtfResult RtfDocument::NewSection() {
    // The flag stays set, so later section texts also begin with "\sect".
    section_.newSection = true;
    return Put(SectionText(), RtfResult::kSectionShort);
}

// Keeps the text and the flag in paragraph_ and builds the output in piece_, whose storage is
// reused from call to call. The text is copied unchanged, so backslashes and braces in it act as
// RTF and must be escaped beforehand if they are meant literally.
RtfResult RtfDocument::Paragraph(std::string_view text, bool newParagraph) {
    ParagraphStyle& p = paragraph_;
    p.newParagraph = newParagraph;
    p.text.assign(text);
    std::string& out = piece_;
    out.clear();
    // A tab-only piece continues the current line: it has no line end and no style words, and the
    // other style fields are ignored.
    if (p.tabOnly) {
        out += "\\tab ";
        out += p.text;
        return Put(out, RtfResult::kParagraphShort);
    }

    out += kLineEnd;
    // The paragraph words.
    Toggle(out, p.newParagraph, "\\par");
    Toggle(out, p.defaultParagraph, "\\pard");
    // Outside a table "\plain" resets the character formatting. It has to stand before the
    // character words further down, or it would undo them.
    Toggle(out, p.inTable, "\\intbl", "\\plain");
    out += WordOf(kParagraphBreaks, p.breakKind);
    out += WordOf(kAlignments, p.alignment);
    // Kind and leader apply to the next "\tx", so the position comes last.
    if (p.tabStop) {
        out += WordOf(kTabKinds, p.tabKind);
        out += WordOf(kTabLeaders, p.tabLeader);
        Word(out, "\\tx", p.tabPosition);
    }
    // The "\*" lets a reader that does not know this group skip it whole.
    if (p.bullet) {
        Word(out, "{\\*\\pn\\pnlvl", p.bulletLevel);
        Word(out, "\\pnsp", p.bulletSpacing);
        out += "\\pntxtb ";
        out += static_cast<char>(p.bulletCharacter);
        out += '}';
    }
    if (p.border) {
        out += WordOf(kBorderSides, p.borderSide);
        out += WordOf(kBorderKinds, p.borderKind);
        Word(out, "\\brdrw", p.borderWidth);
        Word(out, "\\brsp", p.borderSpacing);
        Word(out, "\\brdrcf", p.borderColour);
    }
    if (p.shading) {
        Word(out, "\\shading", p.shadingPercentage);
        const std::string_view pattern = WordOf(kPatterns, p.shadingPattern);
        // Pattern 0 or an unknown one leaves out only the pattern word; percentage and both
        // colours are still written.
        if (!pattern.empty()) {
            out += "\\bg";
            out += pattern;
        }
        Word(out, "\\cfpat", p.patternForeground);
        Word(out, "\\cbpat", p.patternBackground);
    }
    // The indents and spacings.
    Word(out, "\\fi", p.firstLineIndent);
    Word(out, "\\li", p.leftIndent);
    Word(out, "\\ri", p.rightIndent);
    Word(out, "\\sb", p.spaceBefore);
    Word(out, "\\sa", p.spaceAfter);
    Word(out, "\\sl", p.lineSpacing);
    // The character words.
    Word(out, "\\animtext", p.animation);
    Word(out, "\\expndtw", p.expansion);
    Word(out, "\\kerning", p.kerning);
    Word(out, "\\charscalex", p.characterScale);
    Word(out, "\\f", p.font);
    // "\fs" counts half-points: 24 is 12-point text.
    Word(out, "\\fs", p.fontSize);
    Word(out, "\\cf", p.colour);
    // Words with a form ending in 0 are written either way, which cancels what an earlier
    // paragraph turned on. Those without one here, such as "\embo" and "\super", appear only when
    // on.
    Toggle(out, p.bold, "\\b", "\\b0");
    Toggle(out, p.capitals, "\\caps", "\\caps0");
    Toggle(out, p.doubleStrikeThrough, "\\striked1", "\\striked0");
    Toggle(out, p.embossed, "\\embo");
    Toggle(out, p.engraved, "\\impr");
    Toggle(out, p.italic, "\\i", "\\i0");
    Toggle(out, p.outline, "\\outl", "\\outl0");
    Toggle(out, p.shadow, "\\shad", "\\shad0");
    Toggle(out, p.smallCapitals, "\\scaps", "\\scaps0");
    Toggle(out, p.strikeThrough, "\\strike", "\\strike0");
    Toggle(out, p.subscript, "\\sub");
    Toggle(out, p.superscript, "\\super");
    out += WordOf(kUnderlines, p.underlineKind);
    // The space ends the last control word and is swallowed by the reader; without it, text
    // starting with a letter would become part of that word.
    out += ' ';
    out += p.text;
    return Put(out, RtfResult::kParagraphShort);
}

RtfResult RtfDocument::RowStart() {
    std::string& out = piece_;
    out.assign(kLineEnd);
    // "\trowd" returns the row to its defaults, so nothing carries over from the row before and
    // all its properties follow anew.
    out += "\\trowd\\trgaph115";
    out += WordOf(kRowAlignments, row_.alignment);
    Word(out, "\\trleft", row_.leftIndent);
    Word(out, "\\trrh", row_.rowHeight);
    Word(out, "\\trpaddb", row_.bottomPadding);
    // The 3 sets the unit of the padding just written to twips; each of the four sides needs its
    // own.
    out += "\\trpaddfb3";
    Word(out, "\\trpaddl", row_.leftPadding);
    out += "\\trpaddfl3";
    Word(out, "\\trpaddr", row_.rightPadding);
    out += "\\trpaddfr3";
    Word(out, "\\trpaddt", row_.topPadding);
    out += "\\trpaddft3";
    return Put(out, RtfResult::kRowShort);
}

RtfResult RtfDocument::RowEnd() {
    piece_.assign(kLineEnd);
    // "\row" ends the row, and "\pard" then drops the paragraph settings, including "\intbl", so
    // that what follows is not taken for more of the table.
    piece_ += "\\trgaph115\\row\\pard";
    return Put(piece_, RtfResult::kRowShort);
}

// Describes one cell from cell_ and writes no content. rightEdge is a position, not a width: with
// the row starting at 0, cells 2000 and 3000 wide have the edges 2000 and 5000.
RtfResult RtfDocument::CellStart(std::int32_t rightEdge) {
    const CellStyle& c = cell_;
    std::string& out = piece_;
    out.assign(kLineEnd);
    out += "\\tcelld";
    out += WordOf(kVerticalAlignments, c.verticalAlignment);
    out += WordOf(kTextFlows, c.textFlow);
    const std::pair<const BorderSpec*, std::string_view> borders[] = {{&c.bottom, "\\clbrdrb"},
                                                                      {&c.left, "\\clbrdrl"},
                                                                      {&c.right, "\\clbrdrr"},
                                                                      {&c.top, "\\clbrdrt"}};
    // Each side's word must come directly before its kind, width and colour, as these apply to the
    // border named last.
    for (const auto& [border, word] : borders) {
        if (!border->on)
            continue;
        out += word;
        out += WordOf(kBorderKinds, border->kind);
        Word(out, "\\brdrw", border->width);
        Word(out, "\\brsp", border->spacing);
        Word(out, "\\brdrcf", border->colour);
    }
    if (c.shading.on) {
        const std::string_view pattern = WordOf(kPatterns, c.shading.pattern);
        if (!pattern.empty()) {
            out += "\\clbg";
            out += pattern;
        }
        Word(out, "\\clshdng", c.shading.percentage);
        Word(out, "\\clcfpat", c.shading.foreground);
        Word(out, "\\clcbpat", c.shading.background);
    }
    // "\cellx" completes the definition of the cell, so the borders and shading must already be
    // written; words after it would count for the next cell.
    Word(out, "\\cellx", rightEdge);
    return Put(out, RtfResult::kRowShort);
}

RtfResult RtfDocument::CellEnd() {
    piece_.assign(kLineEnd);
    // The trailing space keeps text that follows from joining the control word.
    piece_ += "\\cell ";
    return Put(piece_, RtfResult::kRowShort);
}

}  // namespace tabrix
