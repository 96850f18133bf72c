#pragma once
// How the settings program ends, for the programs that start it and wait. The
// program ends with 5100 (OK), 5101 (Cancel or the close box) or -1 (no dialog
// was shown: another instance runs, the headless run is done, or a settings
// file could not be opened or read). A Linux exit status keeps the low 8 bits
// only, so a waiting parent sees 236, 237 and 255.

namespace v7::settings {

inline constexpr int kExitCodeOk = 5100;
inline constexpr int kExitCodeCancel = 5101;
inline constexpr int kExitCodeNoDialog = -1;

inline constexpr int kExitStatusOk = kExitCodeOk & 0xff;              // 236
inline constexpr int kExitStatusCancel = kExitCodeCancel & 0xff;      // 237
inline constexpr int kExitStatusNoDialog = kExitCodeNoDialog & 0xff;  // 255

}  // namespace v7::settings
