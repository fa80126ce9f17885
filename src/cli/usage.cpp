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
for a pattern or a list, an existing folder with /TOext. A workbook with several sheets
gives one file per sheet, named with '_' and the sheet name before the extension. A sheet
without rows gives no file (the log or standard error says so). One batch never writes a
file twice: a later output that would get the name of an earlier one gets '_2' ('_3', ...)
before its extension, and the log and standard error say so.

Batch forms:
  tbrx book.xlsx out.csv                      one workbook
  tbrx 'in/*.xls' all.csv                     every match, one after the other, into one
                                              file; an all.csv from before is appended to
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
Removing:
  /uninstall  (alone on the line) opens the help page's section on removing Tabrix

Output names may hold [date] (2024-03-15), [date:FMT] (yyyy, mm, dd), [time] (hhmmss) and
[time:FMT] (hh, mm, ss). /LOG writes $XDG_STATE_HOME/tabrix/tbrx.log unless a file is named.

Sheet lists (names compared without regard to case, no blanks after the commas):
  /sheetnames:A,B    converts only the sheets named by an entry, whole names
                     ('/sheetnames:Sheet1,Sheet2' does not take a sheet named 'Sheet')
  /exsheetnames:A,B  leaves out the sheets named by an entry, whole names
                     ('/exsheetnames:Sheet10' keeps 'Sheet1')

Conditions (/FILTER2:COL:COND,... and the lines of a /FILTER: file): in a numeric column
COND is a number; otherwise COND, without regard to case, must be the start of the cell
('smith' keeps Smithers), '?' stands for any one character and a leading '*' looks for the
rest anywhere ('*mith'). In front of COND, '!' negates and <, <=, >, >= compare (numbers in
numeric columns, otherwise texts in character-code order). COND empty() keeps empty cells,
!empty() the others. A /FILTER2: condition holds no comma unless its field is in double
quotes. Quote such options for the shell, which would take < and > for redirections:
  tbrx book.xlsx out.csv '/FILTER2:Qty:>=10,Name:!A*'

Files the options name (a template is read for every sheet, the others once; one that cannot
be read stops the batch before anything is written, with status 2):
  /FILTER:FILE       a filter file (.flt): one 'column:condition' line per column
  /template:FILE.tc  a column template: line k describes column k, whatever its name, as
                     'name:LetterWidth.Decimals' (Price:N10.2, Code:C20); the name is the
                     text before the last ':'; a line without ':' leaves its column alone,
                     lines past the last column are not used
  /COLUMNSLIST:FILE  one entry a line: 'name' or 'name:new name'
  /TYPESLIST:FILE    one entry a line: 'name:LetterWidth.Decimals'
  /LIST:FILE         one workbook path a line; blanks, tabs and CR around it are ignored,
                     lines without '.xls' are skipped
A name in /COLUMNS:, /FILTER2:, /TYPES: or /SORTBY: that a sheet has no column for is told
for that sheet (the log, or standard error); the conversion goes on.

Choices that persist: the header setting (on with /HDR /firstrow /autohdr /SRCHDR
/hdrlowercase /hdrcapcase /createonly, off with /nohdr /nowritehdr /nocreatetable), /utf8,
/ALLQUOTES, /insertwithcolumns, the SQL dialect (/ORACLE /MYSQL /MSSQL /SQL2000
/POSTGRESQL) and /CHANNEL are saved when a run ends and hold for every later run until an
option changes them; /utf8, /ALLQUOTES, /insertwithcolumns and /CHANNEL have no option that
turns them off. A command line opens outputs only with /open. The settings (and the recent
source/output history) are kept in $XDG_CONFIG_HOME/tabrix/registry.reg (by default
~/.config/tabrix/registry.reg); delete that file to start again from the defaults.

Exit status:
  0  everything asked was converted (or the history commands did their work)
  1  a single named workbook (or a list entry) could not be opened and no log is open
  2  nothing could be converted (no source, no output, unknown output type, no match, a
     missing output folder, a list, filter or template file that cannot be read)
  3  the batch ran, but a workbook could not be opened or an output could not be written
)";
}

}  // namespace tabrix
