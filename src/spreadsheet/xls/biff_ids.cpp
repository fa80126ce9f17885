#include "spreadsheet/xls/biff_ids.h"

#include <cstdio>

namespace tabrix::biff {

namespace {

struct NamedId {
    std::uint16_t id;
    const char* name;
};

constexpr NamedId kNames[] = {
    {kBof2, "BOF"},
    {kBof3, "BOF"},
    {kBof4, "BOF"},
    {kBof, "BOF"},
    {kEof, "EOF"},
    {kContinue, "CONTINUE"},
    {kFilePass, "FILEPASS"},
    {kCodePage, "CODEPAGE"},
    {kDateMode, "DATEMODE"},
    {kBoundSheet, "BOUNDSHEET"},
    {kSst, "SST"},
    {kExtSst, "EXTSST"},
    {kFormat, "FORMAT"},
    {kFormat2, "FORMAT"},
    {kXf, "XF"},
    {kFont, "FONT"},
    {kStyle, "STYLE"},
    {kPalette, "PALETTE"},
    {kName, "NAME"},
    {kExternSheet, "EXTERNSHEET"},
    {kSupBook, "SUPBOOK"},
    {kWindow1, "WINDOW1"},
    {kWriteAccess, "WRITEACCESS"},
    {kInterfaceHdr, "INTERFACEHDR"},
    {kDimensions, "DIMENSIONS"},
    {kRow, "ROW"},
    {kNumber, "NUMBER"},
    {kRk, "RK"},
    {kMulRk, "MULRK"},
    {kLabelSst, "LABELSST"},
    {kLabel, "LABEL"},
    {kRString, "RSTRING"},
    {kBoolErr, "BOOLERR"},
    {kFormula, "FORMULA"},
    {kFormula3, "FORMULA"},
    {kFormula4, "FORMULA"},
    {kString, "STRING"},
    {kSharedFormula, "SHRFMLA"},
    {kArray, "ARRAY"},
    {kTable, "TABLE"},
    {kBlank, "BLANK"},
    {kMulBlank, "MULBLANK"},
    {kColInfo, "COLINFO"},
    {kDefColWidth, "DEFCOLWIDTH"},
    {kStandardWidth, "STANDARDWIDTH"},
    {kWindow2, "WINDOW2"},
    {kMsoDrawing, "MSODRAWING"},
    {kObj, "OBJ"},
    {kTxo, "TXO"},
    {kNote, "NOTE"},
    {kDimensions2, "DIMENSIONS"},
    {kBlank2, "BLANK"},
    {kInteger2, "INTEGER"},
    {kNumber2, "NUMBER"},
    {kLabel2, "LABEL"},
    {kBoolErr2, "BOOLERR"},
    {kString2, "STRING"},
    {kArray2, "ARRAY"},
    {kColWidth2, "COLWIDTH"},
    {kTable2, "TABLE"},
    {kTable2b, "TABLE2"},
    {kXf2, "XF"},
    {kIxfe2, "IXFE"},
    {kXf3, "XF"},
    {kXf4, "XF"},
};

}  // namespace

std::string RecordName(std::uint16_t id) {
    for (const NamedId& entry : kNames)
        if (entry.id == id)
            return entry.name;
    char text[24];
    std::snprintf(text, sizeof text, "0x%04X", id);
    return text;
}

}  // namespace tabrix::biff
