// The set-up of the process-wide lists and buffers before the program entry runs, and their
// tear-down after it returns.
#pragma once

#include "foundation/item_array.h"
#include "foundation/item_list.h"
#include "foundation/text_buffer.h"

namespace tabrix {

struct SourceTable;

// Creates, in this order: typeList, FormatBuffer, FormatBuffer2, recentExports, recentSources
// (capacity 15, growBy 0), filterList, columnNames, sourceFileList, columnNewNames and
// sourceTables, whose items are released through `releaseSourceTable` (may be null while no
// table is ever appended).
void StaticSetUp(ItemList<SourceTable>::ReleaseFunction releaseSourceTable);
// Destroys them in reverse order (the buffers stay to the end of the process): sourceTables,
// columnNewNames, sourceFileList, columnNames, filterList, recentSources, recentExports,
// typeList. The texts held by the recent lists are freed with them.
void StaticTearDown();

// Frees the texts of a recent list and empties it.
void FreeRecentTexts(ItemArray<TextBuffer*>& list);

}  // namespace tabrix
