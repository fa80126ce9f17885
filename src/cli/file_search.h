// Finding files: the wildcard search of a source pattern, the recursive walk of a folder tree,
// and the creation of the folders of an output path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/item_list.h"
#include "foundation/text_buffer.h"

namespace tabrix {

// Whether a file name matches a pattern: '*' any run of characters, '?' one character, letters
// compared without regard to case. A pattern whose extension (after its last '.') has three
// characters also matches names whose extension is longer and begins with a match of them, so
// "*.xls" finds .xls, .xlsx and .xlsm files.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// The names of the regular files (symbolic links followed) in `folder` ("" = the current
// folder) that match `pattern`, in byte order.
std::vector<std::string> MatchingFiles(const std::string& folder, std::string_view pattern);

// Walks `folder` ("" = the current folder): first every sub-folder (recursively, in byte order
// of their names; a folder already visited through a link is not walked again), then the
// folder's own regular files that match `pattern`, in byte order. Each file found, as folder +
// '/' + name (the bare name for the current folder), is appended to `list` as a new TextBuffer
// when `list` is given, and otherwise as a new source table (CreateSourceTable with
// forceHeader 0) to settings.sourceTables. Returns the number of files found.
int EnumerateFiles(const std::string& folder, std::string_view pattern, ItemList<TextBuffer>* list);

// Creates the folder named by the text up to each '/' of `path`, left to right; a folder that
// exists already is fine. The last component is not created. Returns 1 when the folder of the
// path exists afterwards.
int CreateFolders(const std::string& path);

}  // namespace tabrix
