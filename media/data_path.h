// Where the game's files are looked for. Every relative data path (an
// archive file, or the plain file standing in for a member) is taken
// relative to the data folder, which is the program's own folder unless set.
#pragma once
#include <string>

// An empty folder restores the program's folder. Changing the folder closes
// the open data archive.
void SetDataFolder(const std::string& folder);
const std::string& DataFolder();

// The file a data path names: '\' is read as '/', a relative path lies in
// the data folder, and where the exact name is missing each component is
// matched ignoring case (the data was made on a case-insensitive system).
// A path that matches nothing comes back joined but unchanged otherwise;
// an empty path gives an empty string.
std::string ResolveDataPath(const char* path);

// True when the path names a regular file (following links).
bool IsRegularFile(const std::string& path);
