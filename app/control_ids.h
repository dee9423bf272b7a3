// Control ids of the main window (dialog template 102) and the About box
// (template 100), and the window's timers.
#pragma once

#include "platform/dialog_surface.h"

namespace lumo {

inline constexpr int kNoControlId = -1;  // static decoration, never addressed

namespace main_ids {
inline constexpr int kConnect = 1000;
inline constexpr int kConnectionStatus = 1001;
inline constexpr int kSpeedEdit = 1002;
inline constexpr int kSpeedSpin = 1003;
inline constexpr int kFob1First = 1005;  // 1005-1008: key fob #1 modes 1-4
inline constexpr int kFob2First = 1009;  // 1009-1012: key fob #2 modes 1-4
inline constexpr int kClose = 1013;
inline constexpr int kAbout = 1014;
inline constexpr int kUnit = 1015;
inline constexpr int kLoad = 1016;
inline constexpr int kStatusLine = 1017;
inline constexpr int kProgress = 1018;
inline constexpr int kRemoteFirst = 1019;  // 1019-1021 open, 1022-1024 close
inline constexpr int kUpdateList = 1025;
inline constexpr int kPortList = 1026;
}  // namespace main_ids

namespace about_ids {
inline constexpr int kOk = kIdOk;
inline constexpr int kTitle = 1006;
inline constexpr int kLink = 1009;
}  // namespace about_ids

inline constexpr TimerId UPLOAD_TIMER_ID = 11293;
inline constexpr TimerId PORT_REFRESH_TIMER_ID = 11294;
// Shows a refused close request in the status line's place for a moment
// during an upload, where the progress bar stands otherwise.
inline constexpr TimerId CLOSE_NOTICE_TIMER_ID = 11295;
inline constexpr unsigned kPortRefreshDelayMs = 500;
inline constexpr unsigned kCloseNoticeMs = 2000;

// The system menu commands of the entries the window adds: multiples of 16
// below 0xF000, as Windows keeps the low four bits of a system command and
// the values from 0xF000 on for its own.
inline constexpr unsigned IDM_ABOUTBOX = 16;
inline constexpr unsigned IDM_SAVE_SETTINGS = 32;
inline constexpr unsigned IDM_RESTORE_SETTINGS = 48;
inline constexpr unsigned IDM_USE_FILE_SETTINGS = 64;

}  // namespace lumo
