/*
 * Keeps the list of picture codecs and picks one by file extension. RegisterImageCodecs fills
 * gCodecRegistry and has to run before FindImageCodec can find the built-in codecs; the search
 * walks the list from its head and asks MatchExtension about each codec's extension list.
 */
#include "media/codec_bmp.h"
#include "media/codec_cel.h"
#include "media/codec_gif.h"
#include "media/codec_iff.h"
#include "media/codec_jpeg.h"
#include "media/codec_pcx.h"
#include "media/codec_png.h"
#include "media/codec_ppm.h"
#include "media/codec_ras.h"
#include "media/codec_tga.h"
#include "media/image.h"

NodeList gCodecRegistry;

// Codecs go in at the head, so one registered later is asked before the earlier ones.
void RegisterImageCodec(ImageCodec* codec) { gCodecRegistry.PushHead(codec); }

void RegisterImageCodecs() {
  static bool built = false;
  // The codecs are themselves the list nodes, so adding them a second time would corrupt the
  // links.
  if (built) return;
  built = true;
  static JpgCodec jpg;
  static PcxCodec pcx;
  static TgaCodec tga;
  static BmpCodec bmp;
  static GifCodec gif;
  static PngCodec png;
  static PpmCodec ppm;
  static CelCodec cel;
  static IffCodec iff;
  static RasCodec ras;
  ImageCodec* order[] = {&jpg, &pcx, &tga, &bmp, &gif, &png, &ppm, &cel, &iff, &ras};
  for (ImageCodec* c : order) RegisterImageCodec(c);
}

namespace {

// Letters compared without case: A-Z and the code-page-437 capitals of
// the Nordic letters.
int FoldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  if (c == 0x8F) return 0x86;
  if (c == 0x8E) return 0x84;
  if (c == 0x99) return 0x94;
  return c;
}

}  // namespace

// Compares the name from its last dot with each entry of a list separated by semicolons. For
// "A.SUN" and ".ras;.sun" the first entry fails at its second character and the next one matches.
int MatchExtension(const char* name, const char* list) {
  if (!name || !list) return 0;
  size_t length = 0;
  while (name[length]) ++length;
  size_t start = 0;
  for (size_t i = length; i-- > 1;) {
    char c = name[i];
    // A separator met before a dot means the file itself has no extension, as in "dir.png/file".
    if (c == '/' || c == '\\' || c == ':') return 0;
    if (c == '.') {
      start = i;
      break;
    }
  }
  const char* ext = name + start;
  const char* p = list;
  while (*p) {
    size_t i = 0;
    bool mismatch = false;
    for (; p[i] && p[i] != ';'; ++i) {
      if (!ext[i]) return 0;
      if (FoldCase(static_cast<unsigned char>(ext[i])) != FoldCase(static_cast<unsigned char>(p[i]))) {
        mismatch = true;
        break;
      }
    }
    // An empty entry must not match.
    if (!mismatch && i > 0) return 1;
    while (*p && *p != ';') ++p;
    if (*p == ';') ++p;
  }
  return 0;
}

ImageCodec* FindImageCodec(const char* name) {
  for (ListNode* n = gCodecRegistry.head; n; n = n->next) {
    ImageCodec* codec = static_cast<ImageCodec*>(n);
    if (MatchExtension(name, codec->extensions)) return codec;
  }
  return nullptr;
}
