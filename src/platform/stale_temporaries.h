// Temporary files that a killed run left behind. A new file is written under a temporary name
// (its final name's stem, ".tbrx-" and six letters or digits) and renamed when complete; a run
// killed in between cannot remove it, so a later run in the same folder does.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace tabrix {

// The marker between a temporary file's stem and its six random characters.
inline constexpr std::string_view kTemporaryMarker = ".tbrx-";

// The stem of a temporary file's name (the part before ".tbrx-XXXXXX"), or an empty view when
// the name is no temporary file's.
std::string_view TemporaryStem(std::string_view name);

// Removes the files of `folder` that are certainly stale temporaries of ours: a name whose
// stem `ours` accepts, a regular file owned by this user, untouched (status change time) for
// at least `minimumAge` seconds, and locked by no process (a run that is still writing holds
// a lock on its temporary file). Returns how many were removed; a folder that cannot be read
// removes nothing.
int RemoveStaleTemporaries(const std::string& folder,
                           const std::function<bool(std::string_view stem)>& ours,
                           std::time_t minimumAge);

}  // namespace tabrix
