// A fresh process-wide settings record for each test, as a new process starts with.
#pragma once

#include <new>

#include "foundation/conversion_settings.h"
#include "foundation/static_setup.h"

namespace tabrix {

// The record is one global object: a test destroys it in place and builds it again, so every
// field is back at its start value, then sets the lists up as program start does.
inline void FreshSettings(ItemList<SourceTable>::ReleaseFunction releaseSourceTable) {
    settings.~ConversionSettings();
    new (&settings) ConversionSettings();
    StaticSetUp(releaseSourceTable);
}

}  // namespace tabrix
