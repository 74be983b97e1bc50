/*
 * Loads a whole file into a vector, taking its length by seeking to the end first; an empty file
 * succeeds with no bytes.
 */
#include "media/image_file.h"

#include "media/lstream.h"

bool ReadImageFile(const char* name, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (!name || !*name) return false;
  lstream in(name);
  if (in.Failed()) return false;
  in.Seek(0, 2);
  const long length = in.Tell();
  in.Seek(0, 0);
  if (length < 0 || uint64_t(length) > kMaxImageFileBytes || in.Failed()) return false;
  if (length > 0) {
    bytes->resize(size_t(length));
    in.Read(bytes->data(), unsigned(length));
    // For archive members the end position must match too, so a short read is refused.
    if (in.Failed() || (in.fromArchive && in.Tell() != length)) {
      bytes->clear();
      return false;
    }
  }
  in.Close();
  return true;
}
