// Which of the four table variants a run writes, and what each variant is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dbase/dbf_format.h"

namespace tabrix {

// The variant of a run. A command-line run takes `dbfVersion` (the byte set by /DBASE3,
// /DBASE4, /VFP or /dbase7), or dBase III when none of those was given (`versionDefault`); the
// wizard takes the OutputFormat: 1 dBase III, 2 dBase IV, 3 Visual FoxPro, 4 dBase 7. An
// unknown byte or format gives dBase III.
DbfVariant DecideDbfVariant(bool commandLine, bool versionDefault, std::uint8_t dbfVersion,
                            int outputFormat);

// The version byte of a table without memo fields.
std::uint8_t BaseVersionByte(DbfVariant variant);
// "dBase III", "dBase IV", "Visual FoxPro", "dBase 7".
const char* VariantName(DbfVariant variant);
// The most fields a table of the variant may hold.
std::size_t MaxFieldCount(DbfVariant variant);

}  // namespace tabrix
