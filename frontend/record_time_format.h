// The hall of fame's record times, "01m23s50" for 83.5 seconds: the race
// clock's format, shared with the race pictures once they land (the race
// clock then holds the one FormatRecordTime and this file goes).
#pragma once

// One buffer of its own, overwritten by the next call.
const char* FormatRecordTime(float seconds);
