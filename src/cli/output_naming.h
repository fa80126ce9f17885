// The names of a batch's outputs: the extension that chooses the format, the output of each
// source in a folder or a mirrored tree, and the sheet-name suffix.
#pragma once

#include <string>
#include <string_view>

namespace tabrix {

// The part of a path after its last '/'.
std::string_view FileNamePart(std::string_view path);

// The extension of the file name (the text after the last '.' of the part after the last
// '/'); empty when the file name has no '.'.
std::string FileExtension(std::string_view path);

// The source's file name with the text from its first ".xls" (any case) on replaced by
// `extension` (with its dot), or `extension` appended when it holds no ".xls".
std::string ReplaceFromFirstXls(std::string_view fileName, std::string_view extension);

// The output of a source in an output folder: `outputFolder` (ending in '/', or empty) followed
// by the source's file name as ReplaceFromFirstXls gives it.
std::string OutputInFolder(std::string_view outputFolder, std::string_view sourcePath,
                           std::string_view extension);

// The output of a source found by a walk of `walkedFolder` ("" = the current folder): its path
// with the extension of the file name replaced by `extension` (with its dot; appended when the
// name has none), the walked folder at its start replaced by `outputFolder` (ending in '/').
std::string MirroredOutput(std::string_view sourcePath, std::string_view walkedFolder,
                           std::string_view outputFolder, std::string_view extension);

// A sheet name as part of a file name: '/' and NUL become '_', so that no sheet name can place
// an output in another folder.
std::string SheetNameForFileName(std::string_view sheetName);

// `outputPath` with '_' and the sheet name inserted before the extension of its file name (at
// its end when the file name has no '.').
std::string WithSheetSuffix(std::string_view outputPath, std::string_view sheetName);

// `outputPath` with '_' and `number` inserted before the extension of its file name (at its
// end when the file name has no '.'): out.csv, 2 gives out_2.csv.
std::string WithCopyNumber(std::string_view outputPath, int number);

}  // namespace tabrix
