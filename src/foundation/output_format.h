// The output formats by code (the 1-based position in this table), as the output extension or
// the wizard's type list chooses them.
#pragma once

#include <array>
#include <string_view>

namespace tabrix {

enum OutputFormat : int {
    kFormatDbase3 = 1,
    kFormatDbase4 = 2,
    kFormatFoxPro = 3,
    kFormatDbase7 = 4,
    kFormatTxt = 5,
    kFormatHtml = 6,
    kFormatPrg = 7,
    kFormatXml = 8,
    kFormatXls = 9,
    kFormatXlsx = 10,
    kFormatCsv = 11,
    kFormatSql = 12,
    kFormatRtf = 13,
    kFormatTsv = 14,
    kFormatJson = 15,
};

struct OutputFormatInfo {
    int code;
    std::string_view extension;    // with its dot
    std::string_view description;  // as the wizard shows it
};

inline constexpr std::array<OutputFormatInfo, 15> kOutputFormats = {{
    {1, ".dbf", "dBase III files (*.dbf)"},
    {2, ".dbf", "dBase IV files (*.dbf)"},
    {3, ".dbf", "Visual Foxpro (*.dbf)"},
    {4, ".dbf", "dBase Level 7 (*.dbf)"},
    {5, ".txt", "Text files (*.txt)"},
    {6, ".htm", "HTML Documents (*.htm)"},
    {7, ".prg", "Clipper, Foxpro files (*.prg)"},
    {8, ".xml", "XML files (*.xml)"},
    {9, ".xls", "Excel files (*.xls)"},
    {10, ".xlsx", "Excel 2007-2024 files (*.xlsx)"},
    {11, ".csv", "CSV files (*.csv)"},
    {12, ".sql", "SQL files (*.sql)"},
    {13, ".rtf", "RTF files (*.rtf)"},
    {14, ".tsv", "TSV files (*.tsv)"},
    {15, ".json", "JSON files (*.json)"},
}};

// The code of the first row whose extension equals `extension` (with its dot, compared without
// regard to case), so ".dbf" always gives 1; 0 when no row has it.
int OutputFormatByExtension(std::string_view extension);
// The row of a code, or nullptr outside 1..15.
const OutputFormatInfo* OutputFormatByCode(int code);

}  // namespace tabrix
