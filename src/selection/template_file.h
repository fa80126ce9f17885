// Column templates (".tc" files): the name, type letter, width and decimals of every column of
// a sheet by position, one line "name:LetterWidth.Decimals" per column (Price:N10.2).
#pragma once

#include <string>

namespace tabrix {

// What the Columns dialog shows while a template is loaded into it.
class TemplateDialog {
  public:
    virtual ~TemplateDialog() = default;
    // Row `row` of the dialog's column list now shows this name, type name and width.
    virtual void ShowColumn(int row, const std::string& name, const std::string& typeName,
                            const std::string& width) = 0;
    // The template could not be opened: `text` names the file and the system's reason.
    virtual void ShowSystemError(const std::string& text) = 0;
};

// Line k of the file describes column k of the current table, whatever its name says: a line
// with ':' sets the column's name (the text before the last ':', cut to 254 characters), its
// type letter (the character after that ':'), its width (the digits after the letter, 0 when
// there are none) and, when a '.' follows, its decimals. A line without ':' leaves its column
// alone; a line with a width or decimals above 255 is reported with ShowMessage and leaves
// its column alone too. What a line gives (its letter, a non-zero width, decimals after a
// '.') is marked in typeSet, widthSet and decimalsSet as the user's. Reading stops after the
// last column. `dialog` (may be null) is told about every column set, and about a file that
// cannot be opened. Returns 1 when the file was read, 0 when it could not be opened.
int LoadTemplate(const std::string& path, TemplateDialog* dialog);

// Writes the line of every column of the current table, excluded ones too (CR LF line ends).
// Returns 1, or 0 (after a message naming the file and the cause) when it cannot be written.
int SaveTemplate(const std::string& path);

}  // namespace tabrix
