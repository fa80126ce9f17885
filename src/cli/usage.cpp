#include "cli/usage.h"

#include "cli/build_config.h"

namespace tabrix {

std::string BannerText() {
    return "Tabrix v" TABRIX_VERSION;
}

std::string UsageText() {
    return BannerText() + R"( - converts Excel workbooks (.xls, .xlsx, .xlsm) into other formats

Usage:
  tbrx SOURCE OUTPUT [OPTION ...]   convert headlessly
  tbrx @FILE                        take the command line from the first line of FILE
  tbrx                              open the wizard
  tbrx --help | --version

SOURCE is a workbook, or a wildcard pattern (quote it for the shell); a pattern whose
extension has three characters also finds longer ones ('*.xls' finds .xlsx and .xlsm).
/LIST:FILE names the workbooks in a file, one a line. OUTPUT is a file whose extension
chooses the format (.dbf .txt .csv .tsv .sql .prg .htm .xml .json .rtf .xls .xlsx), or,
for a pattern or a list, a folder with /TOext. A workbook with several sheets gives one
file per sheet, named with '_' and the sheet name before the extension.

Batch forms:
  tbrx book.xlsx out.csv                      one workbook
  tbrx 'in/*.xls' all.csv                     every match, one after the other, into one file
  tbrx 'in/*.xls' outdir /TOcsv               each match into outdir/NAME.csv
  tbrx 'in/*.xls' outdir /TOcsv /recurse      the tree under in/, mirrored under outdir/
  tbrx /LIST:books.txt outdir /TOcsv          the workbooks that books.txt names

Options start with '/', and a value follows its name directly (/sheetnum:2, /SEP;,
/TOcsv). Names are case-insensitive except /OEM /RSS2 /ASXML /MAXPERPAGE= /TITLE= /COLOR=
/BACKGROUND= /BORDER=. Options are evaluated in a fixed order, whatever their place on the
line; of a repeated option the first counts. An argument that starts with '/' and is no
option is a path when it holds another '/', a '.', '*' or '?'; otherwise it is reported
and ignored, as is a third path.

Sheets and source:
  /sheetnum:N  /sheetnames:NAMES  /exsheetnames:NAMES  /nosheetname  /recurse  /LIST:FILE
  /nohdr  /firstrow  /autohdr  /SRCHDR  /AlltoChar  /keepdate  /rmsrc
Columns and rows:
  /COLUMNS:A,B:NewB,...  /COLUMNSLIST:FILE  /EXCLUDE  /TYPES:A:N10.2,B:C20  /TYPESLIST:FILE
  /template:FILE.tc  /FILTER:FILE  /FILTER2:COL:COND,...  /WFILTER:PATTERN  /skipempty
  /SKIPDUPS  /SORTBY:COLUMN  /DESC
Output type:
  /TOext (csv, txt, tsv, dbf, sql, ...)  /DBASE3  /DBASE4  /VFP  /dbase7  /codepageXX  /OEM
Text, CSV and TSV:
  /SEPc  /SEPTAB  /SEPSPACE  /SEPPIPE  /ALLQUOTES  /SINGLEQUOTA  /DOUBLEQUOTA  /HDR
  /nowritehdr  /hdrlowercase  /hdrcapcase  /fixedwidth  /padl  /notrim  /rowid  /comma
  /LF  /utf8  /nobom  /mdy  /dmy  /ymd
SQL and PRG:
  /ORACLE  /MYSQL  /MSSQL  /SQL2000  /POSTGRESQL  /insertwithcolumns  /createonly
  /nocreatetable  /go  /go:N
HTML:
  /TITLE=TEXT  /COLOR=C  /BACKGROUND=C  /BORDER=N  /MAXPERPAGE=N  /ASFORM  /NUMBER
XML, RSS and JSON:
  /roottag:TAG  /recordtag:TAG  /RSS2  /CHANNEL  /ASXML
Workbooks:
  /SHEETS2BOOKS
Run, log and console:
  /open  /LOG  /LOG:FILE  /logappend  /nostamp  /console
History:
  /clearhistory  /historyto:FILE  /historytoadd:FILE

Output names may hold [date] (2024-03-15), [date:FMT] (yyyy, mm, dd), [time] (hhmmss) and
[time:FMT] (hh, mm, ss). /LOG writes $XDG_STATE_HOME/tabrix/tbrx.log unless a file is named.

Exit status:
  0  everything asked was converted (or the history commands did their work)
  1  a single named workbook (or a list entry) could not be opened and no log is open
  2  nothing could be converted (no source, no output, unknown output type, no match)
  3  the batch ran, but a workbook could not be opened or an output could not be written
)";
}

}  // namespace tabrix
