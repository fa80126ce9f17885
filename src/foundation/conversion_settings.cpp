#include "foundation/conversion_settings.h"

namespace tabrix {

ConversionSettings settings;

}  // namespace tabrix
