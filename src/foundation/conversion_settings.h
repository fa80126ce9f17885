// ConversionSettings: every option of a conversion, in one process-wide record (`settings`).
// The registry load, the command-line parser and the wizard pages write its fields; every other
// part of the program reads the fields it needs directly. There is no reset between
// conversions. Each field carries its value at program start.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "foundation/column_info.h"
#include "foundation/item_array.h"
#include "foundation/item_list.h"
#include "foundation/output_format.h"
#include "foundation/text_buffer.h"

namespace tabrix {

struct SourceTable;

struct ConversionSettings {
    // Source and sheet selection
    ItemList<SourceTable> sourceTables;  // its current item is the current table
    ItemList<TextBuffer> sourceFileList;
    std::string includeSheets;  // /sheetnames:
    std::string excludeSheets;  // /exsheetnames:
    std::int32_t allToChar = 0;
    std::int32_t sourceNoHeader = 0;
    std::int32_t firstRowHeader = 0;
    std::int32_t autoHeader = 0;
    std::int32_t keepDate = 0;
    std::int32_t removeSource = 0;
    std::int32_t recurseFolders = 0;

    // Columns and rows
    ItemList<TextBuffer> columnNames;
    ItemList<TextBuffer> columnNewNames;  // parallel to columnNames
    std::int32_t excludeListed = 0;
    std::vector<std::int32_t> columnOrder;  // per output position: the source column
    std::int32_t columnOrderCount = 0;
    std::vector<std::int32_t> excludedColumns;  // per output position: 1 = left out
    ItemList<ColumnInfo> typeList;
    ItemList<FilterPair> filterList;
    std::optional<std::string> wholeRowFilter;
    std::int32_t skipEmptyRows = 0;
    std::int32_t skipDuplicates = 0;
    std::int32_t sortEnabled = 0;
    std::int32_t sortColumn = -1;
    std::int32_t sortAscending = 1;

    // Output file and run
    std::int32_t outputFormat = kFormatDbase3;
    std::string outputPath;
    std::int32_t appendOutput = 0;
    std::int32_t openAfter = 1;
    std::int32_t utf8 = 0;
    std::int32_t noBom = 0;
    std::int32_t commandLineMode = 0;
    std::int32_t folderMode = 0;
    std::int32_t columnsEdited = 0;

    // Delimited and fixed-width text
    std::string delimiter;  // up to 5 characters
    // The date settings are four adjacent bytes: the quote character, a 0 (so that the first
    // two form a one-character text), the date order and the date separator.
    char quoteChar = 0;  // 0 = none
    char quoteTerminator = 0;
    char dateOrder = '0';  // '0' m/d/y, '1' d/m/y, '2' y/m/d
    char dateSeparator = '/';
    std::int32_t allQuotes = 0;
    std::string lineEnd = "\r\n";
    char decimalSeparator = '.';
    std::int32_t writeHeader = 1;
    std::int32_t headerLowerCase = 0;
    std::int32_t headerCapCase = 0;
    std::int32_t fixedWidth = 0;
    std::int32_t padLeft = 0;
    std::int32_t noTrim = 0;
    std::int32_t rowId = 0;
    std::int32_t explicitDateOrder = 0;

    // SQL and Clipper scripts
    std::int32_t sqlDialect = 0;  // 0 ANSI, 1 Oracle, 2 MySQL, 3 MS SQL, 4 PostgreSQL
    std::int32_t insertWithColumns = 0;
    std::int32_t createOnly = 0;
    std::int32_t writeGo = 0;
    std::int32_t goEvery = 100;

    // HTML
    std::string htmlTitle;                       // up to 257 characters
    std::string htmlTextColor;                   // up to 19 characters
    std::string htmlBackground;                  // up to 19 characters
    std::uint32_t htmlTextColorRgb = 0;          // 0x00BBGGRR
    std::uint32_t htmlBackgroundRgb = 0xFFFFFF;  // 0x00BBGGRR
    std::int32_t htmlAsForm = 0;
    std::int32_t numberRows = 0;
    std::int32_t htmlPaging = 0;
    std::int32_t rowsPerPage = 50;
    std::int32_t htmlBorder = 1;

    // XML, RSS and JSON
    std::string xmlRootTag;
    std::string xmlRecordTag;
    std::int32_t rss2 = 0;
    std::int32_t rssChannel = 0;

    // Workbook output
    std::int32_t sheetsToBooks = 0;
    std::int32_t sheetsIntoOneBook = 0;
    std::int32_t workbookHeaderRow = 0;
    std::int32_t xlsAsXml = 0;

    // DBF
    std::uint8_t dbfVersion = 0x03;
    std::int32_t dbfVersionDefault = 0;
    std::uint8_t dbfLanguageDriver = 0;
    std::int32_t oemText = 0;  // bit 0 of the flag word

    // Logging and console
    std::FILE* logFile = nullptr;
    std::int32_t logTimeStamps = 1;
    std::FILE* consoleOutput = nullptr;

    // Wizard state kept between program runs
    std::string sourcePath;
    std::string exportPath;
    std::string lastSource;
    std::string lastExport;
    std::int16_t lastExportType = 0;  // an OutputFormat, 0 = none
    std::int32_t lastDelimiter = 0;
    std::int32_t language = 0;  // 0 = built-in texts
    ItemArray<TextBuffer*> recentSources{15, 0};
    ItemArray<TextBuffer*> recentExports{15, 0};

    // The quote character as a text of zero or one character.
    std::string_view QuoteText() const { return std::string_view(&quoteChar, quoteChar ? 1 : 0); }
};

// The one record of the process.
extern ConversionSettings settings;

}  // namespace tabrix
