// The game's fonts: the glyph strip each is cut from, the characters the
// strip shows from left to right (one byte each, codes above 127 Latin-1),
// the advance of a blank and the extra advance after every glyph.
//
// The start-up builds the first four; the race builds the speed digits, the
// dial numerals and the statistics digits for the chosen car. The demo data
// builder draws every strip from this same table.
#pragma once

struct FontFile {
  const char* path;
  const char* chars;
  int spaceWidth;
  int spacing;
};

// Built at start-up, in this order.
inline constexpr FontFile kDebugFont = {
    "zd.dat/font/debug.tga", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz:0123456789.-+\xE4\xF6\xFC", 4, -2};
// The punctuation holds the apostrophe twice: that glyph gets the width of
// both and the picture of the second.
inline constexpr FontFile kSmallMenuFont = {"zd.dat/menu/nfont.tga",
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                            "!'#@$%&/()=+'-?\"^*,.;:<>|"
                                            "\xC4\xE4\xDC\xFC\xD6\xF6",
                                            8, -3};
inline constexpr FontFile kLargeDisplayFont = {"vk.dat/menu/phont.tga", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\xDC", 12,
                                               4};
inline constexpr FontFile kTechnoFont = {"zd.dat/menu/techno.tga",
                                         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.!':*"
                                         "\xF6\xE4\xC4\xFC",
                                         12, 0};

// The race's HUD fonts.
inline constexpr const char kSpeedDigitChars[] = "0123456789KM";
inline constexpr const char kDialNumeralChars[] = "0123456789";
inline constexpr FontFile kSpeedDigitFonts[] = {
    {"vk.dat/overlay/vauhti.tga", kSpeedDigitChars, 8, 0},
    {"vk.dat/overlay/vauhtiY.tga", kSpeedDigitChars, 8, 0},
    {"vk.dat/overlay/vauhtiR.tga", kSpeedDigitChars, 8, 0},
    {"vk.dat/overlay/vauhtiB.tga", kSpeedDigitChars, 8, 0},
};
inline constexpr FontFile kDialNumeralFonts[] = {
    {"vk.dat/font/numeralO.tga", kDialNumeralChars, 12, 0},
    {"vk.dat/font/numeralR.tga", kDialNumeralChars, 12, 0},
    {"vk.dat/font/numeralY.tga", kDialNumeralChars, 12, 0},
};
inline constexpr FontFile kStatisticsFont = {"zd.dat/font/stats.tga", "0123456789/:.", 12, 0};
