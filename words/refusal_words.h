// Why a file is not uploaded, in the words both lumo-cli and the window
// give: each reason names the line or the addresses and says that nothing
// was erased.
#pragma once

#include <string>
#include <vector>

#include "update/update_file.h"
#include "update/upload_check.h"

namespace lumo {

// One reason in words.
std::string refusalReason(const UploadRefusal& refusal);
// Every reason of the plan in words, the most telling first; empty when the
// file may be uploaded.
std::vector<std::string> uploadRefusals(const UploadPlan& plan);
// The first reason, or empty.
std::string uploadRefusal(const UploadPlan& plan);

// The plain note on the vector records, or empty when the file has none.
std::string vectorsNote(const AddressTally& vectors);

// A count with its noun: "1 packet", "2 packets".
std::string counted(unsigned count, const char* one, const char* many);

}  // namespace lumo
