// The field=value edits of "lumo-cli set", checked whole before any is made.
#pragma once

#include <string>
#include <vector>

#include "settings/settings_block.h"

namespace lumo {

// The ranges a setting takes, as the hints and the help say them: "from 1
// to 4", "0 to 30 mph or 0 to 48 km/h".
std::string fobModeRange();
std::string speedRange();

// Applies the edits with the window's rules (fob modes, remote options, the
// speed limit in mph or km/h). On a bad edit the block is left as it was and
// `error` says what to type instead.
bool applyEdits(const std::vector<std::string>& edits, SettingsBlock& block, std::string& error);

// Where the edits give a speed in km/h that the controller's whole mph do
// not hold exactly (41 km/h is stored as 25 mph, 40 km/h), a note that says
// so; else empty.
std::string speedRoundingNote(const std::vector<std::string>& edits);

}  // namespace lumo
