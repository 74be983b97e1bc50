/*
 * Refuses a missing or empty path, then reads the file.
 */
#include "media/sound_data.h"

#include "media/lstream.h"

bool ReadSoundData(const char* path, std::vector<uint8_t>* bytes) {
  if (!path || !*path || !bytes) return false;
  bytes->clear();
  return ReadWholeFile(path, *bytes);
}
