#include "cli/output_naming.h"

#include "foundation/text_functions.h"

namespace tabrix {

namespace {

// The position of the '.' that starts the file name's extension, or npos.
std::size_t ExtensionDot(std::string_view path) {
    const std::size_t nameStart = path.size() - FileNamePart(path).size();
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos || dot < nameStart ? std::string_view::npos : dot;
}

// `outputPath` with `text` inserted before the extension of its file name.
std::string BeforeExtension(std::string_view outputPath, const std::string& text) {
    const std::size_t dot = ExtensionDot(outputPath);
    std::string path(outputPath);
    path.insert(dot == std::string_view::npos ? path.size() : dot, text);
    return path;
}

}  // namespace

std::string_view FileNamePart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string FileExtension(std::string_view path) {
    const std::size_t dot = ExtensionDot(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string ReplaceFromFirstXls(std::string_view fileName, std::string_view extension) {
    const std::size_t xls = FindNoCase(fileName, ".xls");
    std::string name(fileName.substr(0, xls == kNotFound ? fileName.size() : xls));
    name.append(extension);
    return name;
}

std::string OutputInFolder(std::string_view outputFolder, std::string_view sourcePath,
                           std::string_view extension) {
    return std::string(outputFolder) + ReplaceFromFirstXls(FileNamePart(sourcePath), extension);
}

std::string MirroredOutput(std::string_view sourcePath, std::string_view walkedFolder,
                           std::string_view outputFolder, std::string_view extension) {
    const std::size_t dot = ExtensionDot(sourcePath);
    std::string path(sourcePath.substr(0, dot == std::string_view::npos ? sourcePath.size() : dot));
    path.append(extension);
    // Only the walked folder at the start is the tree's root; the same text deeper in the tree
    // is a folder of the tree and stays.
    std::string_view relative = path;
    if (!walkedFolder.empty() && relative.starts_with(walkedFolder)) {
        relative.remove_prefix(walkedFolder.size());
        while (!relative.empty() && relative.front() == '/')
            relative.remove_prefix(1);
    }
    return std::string(outputFolder) + std::string(relative);
}

std::string SheetNameForFileName(std::string_view sheetName) {
    std::string name(sheetName);
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    return name;
}

std::string WithSheetSuffix(std::string_view outputPath, std::string_view sheetName) {
    return BeforeExtension(outputPath, "_" + SheetNameForFileName(sheetName));
}

std::string WithCopyNumber(std::string_view outputPath, int number) {
    return BeforeExtension(outputPath, "_" + std::to_string(number));
}

}  // namespace tabrix
