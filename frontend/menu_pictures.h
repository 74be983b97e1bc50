// The pictures several menu screens share, with the line each writes when
// it cannot be made.
#pragma once

inline constexpr const char kTitlePicturePath[] = "zd.dat/kesrun.tga";
inline constexpr const char kExitIconPath[] = "vk.dat/menu/icon_x.tga";
inline constexpr const char kBackIconPath[] = "vk.dat/menu/icon_bck.tga";
inline constexpr const char kForwardIconPath[] = "vk.dat/menu/icon_fwd.tga";

inline constexpr const char kTitlePictureFailed[] = "Could not create icon";
inline constexpr const char kExitIconFailed[] = "Could not create exit icon";
inline constexpr const char kBackIconFailed[] = "Could not create back icon";

// Where the exit and back icons and their link texts sit on every screen.
inline constexpr int kExitIconX = 590, kExitIconY = 16;
inline constexpr float kExitIconScale = 0.55f;
inline constexpr int kBackIconX = 510, kBackIconY = 22;
inline constexpr float kBackIconScale = 0.4f;
inline constexpr float kBackIconStretch = 2.5f;
inline constexpr int kExitLinkX = 605, kBackLinkX = 523, kLinkY = 54;
inline constexpr float kLinkScale = 0.6f;
