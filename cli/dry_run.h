// lumo-cli upload --dry-run: what an upload of a file would do, told
// without touching the controller.
#pragma once

#include <string>

#include "cli/cli_support.h"
#include "update/update_catalogue.h"
#include "update/upload_check.h"

namespace lumo::cli {

// What an upload of the file would do, and whether it would start; exits 2
// whenever the real upload would not start or not finish. The packets are
// counted as the upload would send them to the Lumo Controller, packed or
// (`record_by_record`) not.
int dryRun(const std::string& path, const UpdateFile& file, const UploadPlan& plan,
           bool record_by_record, bool json, CliContext& c);

}  // namespace lumo::cli
