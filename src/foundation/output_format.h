// The output formats by code, as the output extension or the wizard's type list chooses them;
// the format table (formats/format_table.h) says what each one is.
#pragma once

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

}  // namespace tabrix
