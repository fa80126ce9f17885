// The BIFF record ids the .xls reader knows, in one table, and their names for error texts.
// Ids are those of BIFF8; where BIFF5/7 or BIFF2-4 use the same id for a record of a different
// layout, the parse function looks at the version.
#pragma once

#include <cstdint>
#include <string>

namespace tabrix::biff {

// Substream structure.
constexpr std::uint16_t kBof2 = 0x0009;      // BOF of a BIFF2 worksheet stream
constexpr std::uint16_t kBof3 = 0x0209;      // BOF of a BIFF3 worksheet stream
constexpr std::uint16_t kBof4 = 0x0409;      // BOF of a BIFF4 worksheet (or workbook) stream
constexpr std::uint16_t kBof = 0x0809;       // BOF: version and kind of the substream that follows
constexpr std::uint16_t kEof = 0x000A;       // EOF: end of the current substream
constexpr std::uint16_t kContinue = 0x003C;  // CONTINUE: more payload of the record before it

// Workbook globals.
constexpr std::uint16_t kFilePass = 0x002F;      // FILEPASS: the rest of the stream is encrypted
constexpr std::uint16_t kCodePage = 0x0042;      // CODEPAGE: code page of 8-bit strings
constexpr std::uint16_t kDateMode = 0x0022;      // DATEMODE: 1 = dates count from 1904
constexpr std::uint16_t kBoundSheet = 0x0085;    // BOUNDSHEET: name, visibility, kind, offset
constexpr std::uint16_t kSst = 0x00FC;           // SST: the shared string table
constexpr std::uint16_t kExtSst = 0x00FF;        // EXTSST: index into the SST (ignored)
constexpr std::uint16_t kFormat = 0x041E;        // FORMAT: a number-format string and its id
constexpr std::uint16_t kFormat2 = 0x001E;       // FORMAT of BIFF2/3: numbered by its position
constexpr std::uint16_t kXf = 0x00E0;            // XF: a cell or style format
constexpr std::uint16_t kFont = 0x0031;          // FONT (ignored)
constexpr std::uint16_t kStyle = 0x0293;         // STYLE (ignored)
constexpr std::uint16_t kPalette = 0x0092;       // PALETTE (ignored)
constexpr std::uint16_t kName = 0x0018;          // NAME: a defined name (ignored)
constexpr std::uint16_t kExternSheet = 0x0017;   // EXTERNSHEET (ignored)
constexpr std::uint16_t kSupBook = 0x01AE;       // SUPBOOK (ignored)
constexpr std::uint16_t kWindow1 = 0x003D;       // WINDOW1 (ignored)
constexpr std::uint16_t kWriteAccess = 0x005C;   // WRITEACCESS: name of the last writer (ignored)
constexpr std::uint16_t kInterfaceHdr = 0x00E1;  // INTERFACEHDR (ignored)

// Worksheet substream.
constexpr std::uint16_t kDimensions = 0x0200;     // DIMENSIONS: declared used range (not trusted)
constexpr std::uint16_t kRow = 0x0208;            // ROW: row height and format (ignored)
constexpr std::uint16_t kNumber = 0x0203;         // NUMBER: a cell holding a double
constexpr std::uint16_t kRk = 0x027E;             // RK: a cell holding a packed number
constexpr std::uint16_t kMulRk = 0x00BD;          // MULRK: a run of RK cells in one row
constexpr std::uint16_t kLabelSst = 0x00FD;       // LABELSST: a string cell by SST index
constexpr std::uint16_t kLabel = 0x0204;          // LABEL: a string cell with its text
constexpr std::uint16_t kRString = 0x00D6;        // RSTRING: a rich-text string cell
constexpr std::uint16_t kBoolErr = 0x0205;        // BOOLERR: a boolean or error cell
constexpr std::uint16_t kFormula = 0x0006;        // FORMULA: a formula cell and its cached value
constexpr std::uint16_t kFormula3 = 0x0206;       // FORMULA of BIFF3
constexpr std::uint16_t kFormula4 = 0x0406;       // FORMULA of BIFF4
constexpr std::uint16_t kString = 0x0207;         // STRING: the cached text of the formula before
constexpr std::uint16_t kSharedFormula = 0x04BC;  // SHRFMLA: may sit between FORMULA and STRING
constexpr std::uint16_t kArray = 0x0221;          // ARRAY: may sit between FORMULA and STRING
constexpr std::uint16_t kTable = 0x0236;          // TABLE: may sit between FORMULA and STRING
constexpr std::uint16_t kBlank = 0x0201;          // BLANK: a formatted cell without a value
constexpr std::uint16_t kMulBlank = 0x00BE;       // MULBLANK: a run of BLANK cells in one row
constexpr std::uint16_t kColInfo = 0x007D;        // COLINFO: width and hidden flag of columns
constexpr std::uint16_t kDefColWidth = 0x0055;    // DEFCOLWIDTH: default width in characters
constexpr std::uint16_t kStandardWidth = 0x0099;  // STANDARDWIDTH: default width in 1/256 chars
constexpr std::uint16_t kWindow2 = 0x023E;        // WINDOW2 (ignored)
constexpr std::uint16_t kMsoDrawing = 0x00EC;     // MSODRAWING: drawing data (ignored)
constexpr std::uint16_t kObj = 0x005D;            // OBJ: an embedded object (ignored)
constexpr std::uint16_t kTxo = 0x01B6;            // TXO: a text box (ignored)
constexpr std::uint16_t kNote = 0x001C;           // NOTE: a cell comment (ignored)

// Records of the BIFF2-4 worksheet streams that BIFF5-8 do not have. FORMULA (0x0006) and
// FORMAT (0x041E) of these forms share the BIFF8 ids with other layouts; cells of BIFF3-4
// (NUMBER, RK, LABEL, BOOLERR, BLANK) and COLINFO use the BIFF8 ids and layouts.
constexpr std::uint16_t kDimensions2 = 0x0000;  // DIMENSIONS of BIFF2 (not trusted)
constexpr std::uint16_t kBlank2 = 0x0001;       // BLANK of BIFF2: cell attributes, no value
constexpr std::uint16_t kInteger2 = 0x0002;     // INTEGER: a cell holding an unsigned 16-bit number
constexpr std::uint16_t kNumber2 = 0x0003;      // NUMBER of BIFF2
constexpr std::uint16_t kLabel2 = 0x0004;       // LABEL of BIFF2: text with a 1-byte length
constexpr std::uint16_t kBoolErr2 = 0x0005;     // BOOLERR of BIFF2
constexpr std::uint16_t kString2 = 0x0007;      // STRING of BIFF2: text with a 1-byte length
constexpr std::uint16_t kArray2 = 0x0021;       // ARRAY of BIFF2: may sit between FORMULA, STRING
constexpr std::uint16_t kColWidth2 = 0x0024;    // COLWIDTH: widths of a range of BIFF2 columns
constexpr std::uint16_t kTable2 = 0x0036;       // TABLE of BIFF2: may sit between FORMULA, STRING
constexpr std::uint16_t kTable2b = 0x0037;      // TABLE2 of BIFF2: likewise
constexpr std::uint16_t kXf2 = 0x0043;          // XF of BIFF2 (4 bytes)
constexpr std::uint16_t kIxfe2 = 0x0044;        // IXFE: the XF index of BIFF2 cells that say 63
constexpr std::uint16_t kXf3 = 0x0243;          // XF of BIFF3 (12 bytes)
constexpr std::uint16_t kXf4 = 0x0443;          // XF of BIFF4 (12 bytes)

// BOF substream kinds.
constexpr std::uint16_t kBofGlobals = 0x0005;
constexpr std::uint16_t kBofWorksheet = 0x0010;
constexpr std::uint16_t kBofChart = 0x0020;
constexpr std::uint16_t kBofMacroSheet = 0x0040;
constexpr std::uint16_t kBofWorkbook4 = 0x0100;  // BIFF4 workbook: several sheets in one stream

// BOF versions.
constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kBiff5 = 0x0500;  // BIFF5 and BIFF7 share it

// BOUNDSHEET kinds.
constexpr std::uint8_t kSheetKindWorksheet = 0x00;

// The record's name ("NUMBER"), or its id ("0x1234") when it is not in the table.
std::string RecordName(std::uint16_t id);

}  // namespace tabrix::biff
