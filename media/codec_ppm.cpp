/*
 * Reads PPM pictures with a byte-driven parser whose state lives in gPpmParser, and writes raw
 * ones. DecodePpm resets the parser, feeds it pieces, finishes it and moves the output buffer to
 * the image. Header tokens go through EndToken, whose fourth one allocates the output and switches
 * to samples; plain samples keep arriving as tokens, while raw bytes go straight to StoreSample.
 * The state is global, so one picture must be finished before another starts.
 */
#include "media/codec_ppm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "media/codec_support.h"
#include "media/image_file.h"

PpmParser gPpmParser;

namespace {

// A decimal integer with an optional sign; values beyond the int range
// are held at its ends.
long long ParseDecimal(const char* s) {
  int sign = 1;
  if (*s == '-' || *s == '+') sign = *s++ == '-' ? -1 : 1;
  long long v = 0;
  // Stops at the first character that is not a digit: "12x" gives 12 and "abc" gives 0, which the
  // header fields refuse.
  while (*s >= '0' && *s <= '9') {
    v = v * 10 + (*s++ - '0');
    if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
  }
  return sign * v;
}

// Scales a sample by scale / 256. With a maximum of 15 the scale is 65280 / 15 = 4352, so 15
// becomes 255 and 7 becomes 119. Samples beyond the picture are dropped.
void StoreSample(PpmParser& p, long long s) {
  if (p.stored >= p.capacity) return;
  long long v = p.scale == 256 ? s : (s * p.scale) >> 8;
  size_t pixel = p.stored / 3, k = p.stored % 3;
  // The file holds R, G, B and the buffer B, G, R: sample 3, the red of pixel 1, goes to byte 5.
  p.output[pixel * 3 + (2 - k)] = uint8_t(v);
  ++p.stored;
}

// Returns 0 on failure.
int EndToken(PpmParser& p) {
  p.token[p.tokenLength] = 0;
  p.tokenLength = 0;
  if (p.phase == 2) {
    long long s = ParseDecimal(p.token);
    // A negative sample is skipped and takes no place in the output.
    if (s >= 0) StoreSample(p, s);
    return 1;
  }
  // The cases see the old value of field, but inside them it has already moved on; that is why the
  // width, case 1, is recognised by field == 2.
  switch (p.field++) {
    case 0:
      if (!std::strcmp(p.token, "P3"))
        p.mode = 1;
      else if (!std::strcmp(p.token, "P6"))
        p.mode = 2;
      else
        return 0;
      return 1;
    case 1:
    case 2: {
      long long v = ParseDecimal(p.token);
      if (v <= 0) return 0;
      (p.field == 2 ? p.width : p.height) = int(v);
      return 1;
    }
    default: {
      long long v = ParseDecimal(p.token);
      if (v <= 0) return 0;
      p.scale = int(65280 / v);
      size_t bytes = CheckedImageBytes(p.width, p.height, 3);
      p.output = bytes ? static_cast<uint8_t*>(std::calloc(bytes, 1)) : nullptr;
      if (!p.output) return 0;
      p.capacity = bytes;
      p.stored = 0;
      // From the next byte on, PpmParseChunk treats the input as samples. The single separator
      // that ended this token is already used up.
      p.phase = 2;
      return 1;
    }
  }
}

}  // namespace

void PpmResetParser() {
  std::free(gPpmParser.output);
  std::memset(&gPpmParser, 0, sizeof gPpmParser);
  gPpmParser.phase = 1;
  gPpmParser.firstPiece = true;
}

int PpmParseChunk(const uint8_t* bytes, size_t count) {
  PpmParser& p = gPpmParser;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t c = bytes[i];
    if (p.phase == 2 && p.mode == 2) {
      // Raw samples: every byte after the one separator.
      size_t n = count - i;
      while (n-- && p.stored < p.capacity) StoreSample(p, bytes[i++]);
      break;
    }
    if (p.inComment) {
      if (c < 0x20) p.inComment = false;
      continue;
    }
    // Spaces and control characters end a token; a run of them does not produce empty ones.
    if (c < 0x21) {
      if (p.tokenLength > 0 && !EndToken(p)) return 0;
      continue;
    }
    if (p.tokenLength == 0 && c == '#') {
      p.inComment = true;
      continue;
    }
    // An overlong token is dropped and collected afresh, which leaves room for the terminating
    // zero in the 256 bytes.
    if (p.tokenLength == 255) p.tokenLength = 0;
    p.token[p.tokenLength++] = char(c);
  }
  if (p.firstPiece) {
    p.firstPiece = false;
    // The whole header, comments included, must lie in the first piece.
    if (p.phase == 1) return 0;
  }
  return 1;
}

int PpmFinish() {
  PpmParser& p = gPpmParser;
  // The last plain sample may end with the file instead of a separator.
  if (p.phase == 2 && p.mode == 1 && p.tokenLength > 0 && !p.inComment) EndToken(p);
  return p.phase == 2 ? 1 : 0;
}

int DecodePpm(Image* image, const uint8_t* data, size_t size) {
  PpmResetParser();
  bool ok = size > 0;
  for (size_t at = 0; ok && at < size; at += kPpmPieceBytes) {
    size_t n = size - at < kPpmPieceBytes ? size - at : kPpmPieceBytes;
    ok = PpmParseChunk(data + at, n) != 0;
  }
  if (ok) ok = PpmFinish() != 0;
  if (!ok) {
    PpmResetParser();
    return 0;
  }
  SetImagePixels(image, gPpmParser.width, gPpmParser.height, Rgb24, gPpmParser.output, nullptr);
  // The image owns the buffer now; without this the next reset would free it.
  gPpmParser.output = nullptr;
  return 1;
}

int PpmCodec::Load(Image* image, const char* name, void*) {
  std::vector<uint8_t> file;
  if (!image) return 0;
  PpmResetParser();
  if (!ReadImageFile(name, &file)) return 0;
  return DecodePpm(image, file.data(), file.size());
}

int PpmCodec::Save(Image* image, const char* name, void*) {
  if (!image || image->error || image->width <= 0 || image->height <= 0 || !image->pixels) return 0;
  const int f = image->format;
  if (!((f == Indexed8 && image->palette) || f == Argb1555 || f == Rgb565 || f == Rgb24 || f == Argb32)) return 0;
  std::unique_ptr<Image> converted;
  const Image* src = image;
  if (f != Rgb24) {
    // The conversion works on a copy, so the caller's image keeps its format.
    converted.reset(image->Clone());
    if (!converted) return 0;
    converted->Convert(Rgb24);
    if (converted->error || converted->format != Rgb24) return 0;
    src = converted.get();
  }
  FileWriter out(name);
  if (!out.isOpen()) return 0;
  char header[64];
  int n = std::snprintf(header, sizeof header, "P6\n# MOSAK PPM\n%d %d\n255\n", src->width, src->height);
  out.Write(header, size_t(n));
  const size_t count = size_t(src->width) * size_t(src->height);
  std::vector<uint8_t> rgb(count * 3);
  for (size_t i = 0; i < count; ++i) {
    rgb[i * 3 + 0] = src->pixels[i * 3 + 2];
    rgb[i * 3 + 1] = src->pixels[i * 3 + 1];
    rgb[i * 3 + 2] = src->pixels[i * 3 + 0];
  }
  out.Write(rgb.data(), rgb.size());
  return out.Close() ? 1 : 0;
}
