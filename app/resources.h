// The program's resources, by their resource ids: dialog templates 100 and
// 102, string 101, icon 128 and the logo bitmap 131. The pictures are drawn
// by res/make-images.sh (res/lumo.ico and its PNG copies, res/lumo-logo.bmp).
#pragma once

#include <string>

#include "app/resource_ids.h"

namespace lumo {

inline constexpr int IDD_ABOUTBOX = LUMO_IDD_ABOUTBOX;
inline constexpr int IDS_ABOUTBOX = LUMO_IDS_ABOUTBOX;
inline constexpr int IDD_MAIN = LUMO_IDD_MAIN;
inline constexpr int IDR_MAINFRAME = LUMO_IDR_MAINFRAME;  // the application icon
inline constexpr int IDB_LOGO = LUMO_IDB_LOGO;

// The maker's details shown in the About box.
inline constexpr const char* kMakerUrl = "https://lumo-controller.example/";
inline constexpr const char* kSupportLine = "For support contact support@lumo-controller.example";
inline constexpr const char* kCopyrightLine = "Copyright (C) 2026 Lumo";

// A string resource; empty when there is none with that id.
std::string loadString(int id);

}  // namespace lumo
