/*
 * Turns pictures into square power-of-two textures of at most 256 a side, with an optional mip
 * chain behind level 0 in the same buffer. Both public constructors fill the Image part and then
 * go through FinishSetup, which resizes, builds the chain and converts the format, in that order.
 * TextureFileCache keeps private copies of textures made from files and hands out further copies,
 * while TextureList finds shared textures by name and owns only its nodes. Upload converts to the
 * format the device's texture manager prefers before passing the texture on.
 */
#include "engine/texture.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/render_device.h"
#include "media/data_path.h"
#include "media/helper_window.h"

namespace {
const char kNotFound[] = "VXEN: File \"%s\" not found.";

// Rounds down: 256 gives 8 and 255 gives 7. A side below 2 gives 0.
int Log2(int side) {
  int n = 0;
  while ((1 << (n + 1)) <= side) ++n;
  return n;
}

bool IsPaletteFormat(int format) { return format == Indexed8 || format == FixedPalette8; }

// The palette entry nearest to (r, g, b); the lower index wins a tie.
uint8_t NearestEntry(const uint8_t* palette, int r, int g, int b) {
  int best = 0;
  // Above the largest possible distance, 3 * 255 * 255 = 195075, so entry 0 is taken at the start
  // of the scan.
  int bestDistance = 0x7FFFFFFF;
  for (int i = 0; i < 256; ++i) {
    int dr = palette[3 * i] - r, dg = palette[3 * i + 1] - g, db = palette[3 * i + 2] - b;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return uint8_t(best);
}
}  // namespace

int FloorPowerOfTwo(int v) {
  if (v >= 256) return 256;
  if (v < 1) return 0;
  int p = 1;
  while (p * 2 <= v) p *= 2;
  return p;
}

int MipChainPixels(int levels) {
  // Each total is four times the one before plus one, as in 4 * 85 + 1 = 341; the index is log2 of
  // the side, so 8 stands for 256.
  static const int kTotals[] = {1, 5, 21, 85, 341, 1365, 5461, 21845, 87381};
  if (levels < 0) return 0;
  if (levels > 8) levels = 8;
  return kTotals[levels];
}

Texture::Texture(const char* path, int format, int textureFlags) {
  name.Set(path);
  if (!path || !Load(path) || Failed() || !pixels) FatalError(kNotFound, path ? path : "");
  FinishSetup(format, textureFlags);
}

Texture::Texture(const Image* image, const char* textureName, int format, int textureFlags) {
  name.Set(textureName);
  if (image) {
    width = image->width;
    height = image->height;
    pixelCount = image->pixelCount;
    bytesPerPixel = image->bytesPerPixel;
    bytesPerRow = width * bytesPerPixel;
    this->format = image->format;
    if (image->pixels && pixelCount > 0 && bytesPerPixel > 0) {
      // Widened before multiplying, so that the byte count is not computed in int.
      size_t bytes = size_t(pixelCount) * size_t(bytesPerPixel);
      pixels = static_cast<uint8_t*>(std::malloc(bytes));
      if (pixels) std::memcpy(pixels, image->pixels, bytes);
    }
    if (image->palette) {
      palette = static_cast<uint8_t*>(std::malloc(768));
      if (palette) std::memcpy(palette, image->palette, 768);
    }
    // Error 302 marks a source buffer that did not come across, because malloc failed or the pixel
    // count or pixel size was not positive. A source without pixels is not an error.
    if ((image->pixels && !pixels) || (image->palette && !palette)) {
      error = 302;
      valid = 0;
    }
  }
  FinishSetup(format, textureFlags);
}

Texture* Texture::TextureFromImage(const Image* image, const char* textureName, int format,
                                   int textureFlags) {
  return new Texture(image, textureName, format, textureFlags);
}

Texture::~Texture() = default;

Texture* Texture::Copy() const {
  Texture* t = new Texture;
  t->error = error;
  t->valid = valid;
  t->width = width;
  t->height = height;
  t->pixelCount = pixelCount;
  t->bytesPerPixel = bytesPerPixel;
  t->bytesPerRow = bytesPerRow;
  t->format = format;
  if (pixels) {
    const size_t bytes = size_t(pixelCount > 0 ? pixelCount : 0) * size_t(bytesPerPixel > 0 ? bytesPerPixel : 0);
    // Asks for at least one byte, so that a null result means a failed allocation and not merely
    // an empty picture.
    t->pixels = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
    if (t->pixels) std::memcpy(t->pixels, pixels, bytes);
  }
  if (palette) {
    t->palette = static_cast<uint8_t*>(std::malloc(768));
    if (t->palette) std::memcpy(t->palette, palette, 768);
  }
  if ((pixels && !t->pixels) || (palette && !t->palette)) {
    t->error = 302;
    t->valid = 0;
  }
  // The chain came over with the pixels, since pixelCount covers all levels. reserved is left at
  // 0, so the copy does not claim the source's device handle.
  t->mipLevels = mipLevels;
  t->flags = flags;
  t->name.CopyFrom(name);
  return t;
}

TextureFileCache::~TextureFileCache() { Clear(); }

// Deletes the kept copies only; textures returned by Make are separate objects and live on.
void TextureFileCache::Clear() {
  for (Entry& e : entries_) delete e.texture;
  entries_.clear();
}

// On a hit the caller gets a copy of the kept texture; on a miss it gets the new one and a copy is
// kept. Either way the caller may change or delete its texture without touching the cache.
Texture* TextureFileCache::Make(const char* path, int format, int textureFlags) {
  const std::string& folder = DataFolder();
  const int dither = GetDitherFlag();
  if (path) {
    for (const Entry& e : entries_)
      if (e.format == format && e.flags == textureFlags && e.dither == dither && e.path == path && e.folder == folder)
        return e.texture->Copy();
  }
  Texture* made = new Texture(path, format, textureFlags);
  // Failed or empty textures are not kept, so a later call tries the file again.
  if (path && !made->Failed() && made->pixels) entries_.push_back({folder, path, format, textureFlags, dither, made->Copy()});
  return made;
}

void Texture::FinishSetup(int format, int textureFlags) {
  // Set before Resize, which reads the mipmap bit from here.
  flags = textureFlags;
  Texture::Resize(width, height);
  // Format 0 keeps the picture's own format. The conversion starts from pixels that are already
  // square and may already hold the chain.
  if (format != 0 && format != this->format && pixels) Convert(format);
}

void Texture::Resize(int w, int h) {
  int pw = FloorPowerOfTwo(w), ph = FloorPowerOfTwo(h);
  // The longer side decides: 200 x 100 rounds to 128 and 64 and becomes 128 x 128, and 1000 x 300
  // becomes 256 x 256.
  int side = pw > ph ? pw : ph;
  if (side < 1) {
    // Nothing to fit: an empty picture stays empty.
    mipLevels = 0;
    return;
  }
  mipLevels = Log2(side);
  // The base version does the scaling; an unqualified call would enter this override again without
  // end.
  if (side != width || side != height) Image::Resize(side, side);
  // Only after the resize, because BuildMipmaps insists on a width and height of exactly 1 <<
  // mipLevels.
  if (flags & kTextureMipmaps) BuildMipmaps();
}

namespace {

// The block sums of one level, `channels` a pixel. Two are kept between
// chains, so that a chain neither allocates nor touches fresh pages for them.
std::vector<uint32_t>& SumScratch(int which) {
  // One pair for each thread, so chains built on different threads do not share sums.
  thread_local std::vector<uint32_t> scratch[2];
  return scratch[which];
}

// Level 1's block sums from level 0 (side s), value(pixel, channel) giving
// a level-0 channel.
template <int channels, typename Value>
void SumLevelOne(int s, Value value, std::vector<uint32_t>& out) {
  const int side = s / 2;
  out.resize(size_t(side) * side * size_t(channels));
  uint32_t* o = out.data();
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Index of the block's top left pixel; p + 1, p + s and p + s + 1 are the other three.
      const size_t p = size_t(2 * y) * s + size_t(2 * x);
      for (int c = 0; c < channels; ++c, ++o)
        *o = value(p, c) + value(p + 1, c) + value(p + s, c) + value(p + s + 1, c);
    }
}

// The next level's block sums (side `side`) from the level below: a block's
// sum is the sum of its four quarters' sums, that is the sum over the
// level-0 pixels it covers.
template <int channels>
void SumQuarters(const std::vector<uint32_t>& below, int side, std::vector<uint32_t>& out) {
  // The level below is twice as wide: side 4 with 3 channels reads rows of 24 sums.
  const size_t rowBelow = size_t(side) * 2 * size_t(channels);
  out.resize(size_t(side) * side * size_t(channels));
  uint32_t* o = out.data();
  for (int y = 0; y < side; ++y) {
    const uint32_t* a = below.data() + size_t(2 * y) * rowBelow;
    const uint32_t* b = a + rowBelow;
    // Sums are not divided on the way up. At level 8 one covers 65536 pixels and reaches at most
    // 65536 * 255 = 16711680, which fits 32 bits easily.
    for (int x = 0; x < side; ++x, a += 2 * channels, b += 2 * channels)
      for (int c = 0; c < channels; ++c) *o++ = a[c] + a[channels + c] + b[c] + b[channels + c];
  }
}

// NearestEntry, remembered for the colours already asked for in one chain.
class NearestCache {
 public:
  explicit NearestCache(const uint8_t* palette) : palette_(palette) {}
  uint8_t Find(int r, int g, int b) {
    const uint32_t key = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    // The top 12 bits of the product pick one of the 4096 slots.
    Slot& slot = slots_[(key * 2654435761u) >> 20];
    // The whole colour is compared, so two colours sharing a slot cost a new search but never
    // return the wrong entry. A key has 24 bits, so key + 1 cannot wrap round to the empty mark.
    if (slot.key != key + 1) slot = Slot{key + 1, NearestEntry(palette_, r, g, b)};
    return slot.index;
  }

 private:
  struct Slot {
    uint32_t key = 0;  // the colour plus one; 0 is empty
    uint8_t index = 0;
  };
  // Borrowed: the palette has to outlive the cache.
  const uint8_t* palette_;
  Slot slots_[4096] = {};
};

// Levels 1..n after level 0 at out: each level's sums from the one below,
// each pixel written by emit(sums of one block, k, out).
template <int channels, typename Value, typename Emit>
void BuildLevels(int n, Value value, Emit emit) {
  std::vector<uint32_t>* sums = &SumScratch(0);
  std::vector<uint32_t>* spare = &SumScratch(1);
  const int s = 1 << n;
  for (int k = 1; k <= n; ++k) {
    const int side = s >> k;
    if (k == 1) {
      SumLevelOne<channels>(s, value, *sums);
    } else {
      SumQuarters<channels>(*sums, side, *spare);
      // sums now names the level just made and spare the one below it, which the next round
      // overwrites.
      std::swap(sums, spare);
    }
    const uint32_t* block = sums->data();
    // Pixels come out row by row and level after level: a side of 4 adds 4 pixels and then 1 to
    // the 16 of level 0.
    for (size_t i = 0; i < size_t(side) * side; ++i, block += channels) emit(block, k);
  }
}

}  // namespace

// Every pixel of level k is the mean of the 2^k x 2^k block of level 0 that
// it covers (truncated), never a mean of means; the block sums are summed up
// level by level, which gives the same totals.
void Texture::BuildMipmaps() {
  const int n = mipLevels;
  const int s = 1 << n;
  // The chain is built on a square of the texture's own side only.
  if (!pixels || width != s || height != s || n < 0 || n > 8 || pixelCount < s * s) return;
  const int total = MipChainPixels(n);

  if (IsPaletteFormat(format)) {
    if (!palette || bytesPerPixel != 1) return;
    uint8_t* chain = static_cast<uint8_t*>(std::malloc(size_t(total)));
    // Without memory the picture keeps its old pixels and pixelCount.
    if (!chain) return;
    std::memcpy(chain, pixels, size_t(s) * s);
    uint8_t* out = chain + size_t(s) * s;
    const uint8_t* level0 = pixels;
    const uint8_t* entries = palette;
    auto nearest = std::make_unique<NearestCache>(palette);
    // The colours behind the indices are averaged, because a mean of indices would name an
    // unrelated entry; the mean is then mapped back to the nearest entry.
    BuildLevels<3>(
        n, [level0, entries](size_t p, int c) { return uint32_t(entries[3 * level0[p] + c]); },
        [&](const uint32_t* sum, int k) {
          *out++ = nearest->Find(int(sum[0] >> (2 * k)), int(sum[1] >> (2 * k)), int(sum[2] >> (2 * k)));
        });
    // Freed only now, since level0 pointed into this buffer during the build.
    std::free(pixels);
    pixels = chain;
    pixelCount = total;
    return;
  }

  // 24-bit pictures are summed as they are: going through Argb32 and back
  // only copies their three bytes and adds an opaque fourth one.
  const bool direct = format == Argb32 || (format == Rgb24 && valid && !error);
  const int original = format;
  if (!direct) {
    pixelCount = s * s;  // level 0 only: an old chain is rebuilt from it
    Convert(Argb32);
    if (format != Argb32) return;
  }
  const int channels = format == Rgb24 ? 3 : 4;
  if (bytesPerPixel != channels || !pixels) return;
  uint8_t* chain = static_cast<uint8_t*>(std::malloc(size_t(total) * size_t(channels)));
  if (!chain) return;
  std::memcpy(chain, pixels, size_t(s) * s * size_t(channels));
  uint8_t* out = chain + size_t(s) * s * size_t(channels);
  const uint8_t* level0 = pixels;
  // The channel count travels as a type, which makes it a compile-time constant for BuildLevels;
  // each count gets its own instance.
  auto build = [&](auto channelCount) {
    constexpr int kChannels = decltype(channelCount)::value;
    BuildLevels<kChannels>(
        n, [level0](size_t p, int c) { return uint32_t(level0[p * kChannels + size_t(c)]); },
        [&](const uint32_t* sum, int k) {
          // A block of level k covers 4^k pixels, so shifting by 2k divides by that: at level 2 a
          // sum of 1000 over 16 pixels gives 62.
          for (int c = 0; c < kChannels; ++c) *out++ = uint8_t(sum[c] >> (2 * k));
        });
  };
  if (channels == 3)
    build(std::integral_constant<int, 3>());
  else
    build(std::integral_constant<int, 4>());
  std::free(pixels);
  pixels = chain;
  pixelCount = total;
  // Runs once pixelCount holds the chain's total, the counterpart of the cut to s * s above.
  if (format != original) Convert(original);
}

bool Texture::Upload(RenderDevice* device) {
  if (!device || !device->textureManager) return false;
  TextureManager* manager = device->textureManager;
  int preferred = manager->GetPreferredFormat(this);
  // A preferred format of 0 leaves the texture as it is. The conversion changes this texture
  // itself, not a copy.
  if (preferred != 0 && preferred != format && pixels) Convert(preferred);
  if (manager->Upload(this) == 0) return false;
  return manager->IsUploaded(this) != 0;
}

TextureList::~TextureList() { Clear(); }

Texture* TextureList::Find(const char* textureName) const {
  if (!textureName) return nullptr;
  for (TextureListNode* node = head; node; node = node->next) {
    const char* held = node->texture ? node->texture->name.Raw() : nullptr;
    if (held && std::strcmp(held, textureName) == 0) return node->texture;
  }
  return nullptr;
}

void TextureList::PushHead(Texture* texture) {
  TextureListNode* node = new TextureListNode{head, nullptr, texture};
  if (head)
    head->prev = node;
  else
    tail = node;
  head = node;
  ++count;
}

Texture* TextureList::Load(const char* path, int textureFlags) {
  // A hit is returned as it stands, with the flags it was first made with; textureFlags matters
  // only for a new load.
  if (Texture* found = Find(path)) return found;
  Texture* texture = new Texture(path, 0, textureFlags);
  PushHead(texture);
  return texture;
}

Texture* TextureList::LoadAsMipmapped(const char* path) {
  if (Texture* found = Find(path)) return found;
  Image image;
  if (!path || !image.Load(path) || image.Failed() || !image.pixels) FatalError(kNotFound, path ? path : "");
  // Formats not named in the switch, Rgb24 for one, end up as Rgb565; the named ones are kept.
  int target = Rgb565;
  switch (image.format) {
    case Indexed8:
    case Gray8:
    case Argb1555:
    case Argb4444:
    case Argb32:
      target = image.format;
      break;
    default:
      break;
  }
  Texture* texture = Texture::TextureFromImage(&image, path, target, kTextureDeviceBit | kTextureMipmaps);
  PushHead(texture);
  return texture;
}

Texture* TextureList::Add(Texture* texture) {
  if (!texture) return nullptr;
  if (Texture* found = Find(texture->name.Raw())) return found;
  PushHead(texture);
  return texture;
}

void TextureList::UploadAll(RenderDevice* device) {
  if (!device) return;
  for (TextureListNode* node = head; node; node = node->next)
    if (node->texture) node->texture->Upload(device);
}

Texture** TextureList::ToArray() const {
  if (count == 0 || !head) return nullptr;
  // One more than count, for the closing null.
  Texture** array = new Texture*[size_t(count) + 1];
  int i = 0;
  for (TextureListNode* node = head; node && i < count; node = node->next) array[i++] = node->texture;
  array[i] = nullptr;
  return array;
}

// Whoever owns the textures has to delete them before this call, as
// ModelContainer::DestroyContents does, because the nodes are the list's only way to reach them.
void TextureList::Clear() {
  TextureListNode* node = head;
  while (node) {
    TextureListNode* next = node->next;
    delete node;
    node = next;
  }
  head = tail = nullptr;
  count = 0;
}
