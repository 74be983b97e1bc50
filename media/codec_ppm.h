// Netpbm portable pixmaps (".ppm"): plain "P3" and raw "P6" files, read by
// a parser fed the file in pieces; written as raw files.
#pragma once
#include <cstddef>
#include <cstdint>

#include "media/image.h"

class PpmCodec : public ImageCodec {
 public:
  PpmCodec() : ImageCodec(".ppm") {}
  int Load(Image* image, const char* name, void* options) override;
  int Save(Image* image, const char* name, void* options) override;
};

// Feeds a whole file held in memory to the parser in 64 KB pieces and hands
// the picture to the image; 1/0.
int DecodePpm(Image* image, const uint8_t* data, size_t size);

// The streaming parser's state, kept between pieces so that tokens may span
// piece boundaries.
struct PpmParser {
  char token[256];
  int tokenLength;
  bool inComment;
  int field;  // 0 magic, 1 width, 2 height, 3 maximum value, 4 and up samples
  int mode;   // 1 plain "P3", 2 raw "P6"
  int phase;  // 1 header, 2 samples
  bool firstPiece;
  int width, height;
  int scale;  // 65280 / maximum value
  uint8_t* output;  // width x height x 3 bytes B, G, R (malloc'd, zeroed)
  size_t capacity;
  size_t stored;
};
extern PpmParser gPpmParser;

// Starts a new file (frees an output the parser still holds).
void PpmResetParser();
// Feeds the next piece of the file: 1 to go on, 0 on failure.
int PpmParseChunk(const uint8_t* bytes, size_t count);
// The end of the file also ends the token being read; 1 when the header was
// complete.
int PpmFinish();
// The pieces the loader feeds.
constexpr size_t kPpmPieceBytes = 64 * 1024;
