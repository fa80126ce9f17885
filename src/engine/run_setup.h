// The set-up of a run before any file exists: the column names, types and structure, the
// selected positions, and the choices a run makes that last beyond it.
#pragma once

#include "contract/format_writer.h"
#include "formats/format_table.h"

namespace tabrix {

// Names from the header row (/SRCHDR), the type list, and the measured structure when the
// format needs it.
void PrepareColumns(SourceTable& table, const FormatRow& format);
// The selected positions and the last of them.
void SelectPositions(RunState& run);

// The one place where a run changes settings for the runs after it; callers rely on each:
// - the OutputFormat holds the engine format (callers put their code back);
// - a delimiter "tab" or "space" becomes the character itself;
// - after a format that leaves "," as the delimiter (SQL), it stays ",";
// - a negative sort column becomes the first selected position;
// - a writer that needs the OEM code page switches it on for the rest of the process.
void SettleLastingChoices(const RunState& run, const FormatRow& format, const FormatWriter& writer);

}  // namespace tabrix
