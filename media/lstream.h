// The input stream through which every data and configuration file is read.
// "zd.dat/esound.txt" is served from memory when the archive "zd.dat" holds
// the member "esound.txt" (deciphered and inflated); otherwise the plain
// file of the whole path is opened instead (see media/data_path.h for how
// plain paths are found). Nothing is printed when a member is missing.
//
// The usual pattern:
//   lstream in(path);
//   if (in.Failed()) ...;
//   in.Seek(0, 2); long n = in.Tell(); in.Seek(0, 0); in.Read(buf, n); in.Close();
// or simply ReadWholeFile(path, bytes).
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

class lstream {
 public:
  // Opens for binary input that never creates the file. The mode and the
  // protection are accepted for the callers' sake; the stream only reads.
  explicit lstream(const char* path, int mode = 0, int protection = 0);
  ~lstream();
  lstream(const lstream&) = delete;
  lstream& operator=(const lstream&) = delete;

  // Releases the member or the plain file; harmless when called twice.
  void Close();
  // Copies up to n bytes; from a member, no more than remain.
  void Read(void* dst, unsigned n);
  // whence 0 from the start, 1 from the current position, 2 from the end.
  // Within a member the position is clamped to its length.
  lstream& Seek(long offset, int whence);
  long Tell();
  // 1 while a member is held or the plain file's state is clear.
  int IsGood();
  bool Failed() { return IsGood() == 0; }

  // Looks the path up in its archive and reads the member into the buffer.
  int OpenMember(const char* path);

  int fromArchive = 0;        // 1 while a member is served from memory
  uint8_t* buffer = nullptr;  // the member's bytes (owned)
  unsigned position = 0;
  unsigned size = 0;          // the member's length
  int emptyName = 0;          // opened with an empty path
  FILE* fallback = nullptr;   // the plain file opened instead (owned)

 private:
  void OpenFallback(const char* path);
  bool fallbackTried_ = false;   // a plain file was asked for
  bool fallbackFailed_ = false;  // it did not open, or a read or seek failed
};

// The whole file a data path names (member or plain file); false when it
// cannot be opened or read. An empty file gives true and no bytes.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes);
