// Where the sound code gets its files: the sound list and the WAV samples are
// read whole through this one function.
#pragma once
#include <cstdint>
#include <vector>

// Reads the whole file named by a data path ("zd.dat/esound.txt": an archive
// member, or the plain file of that path). False when it cannot be read.
bool ReadSoundData(const char* path, std::vector<uint8_t>* bytes);
