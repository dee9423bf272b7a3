// A dialog template in memory, as DialogBoxIndirectParamW reads it, built
// from the tool's template data: the same windows on Windows as elsewhere.
#pragma once

#include <cstdint>
#include <vector>

#include "app/dialog_templates.h"

namespace lumo {

// The bytes of a DLGTEMPLATE with its DLGITEMTEMPLATEs, DWORD-aligned.
std::vector<std::uint16_t> buildDialogTemplate(const DialogTemplate& dialog);

// The window styles Windows gives a control of the template.
std::uint32_t win32ControlStyle(const ControlTemplate& control);
std::uint32_t win32DialogStyle(const DialogTemplate& dialog);

}  // namespace lumo
