// NeuQuant, the neural-network colour quantiser published by Anthony Dekker
// (1994), with its usual constants.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/codec_support.h"
#include "media/image.h"
#include "media/quantise.h"

namespace {

// Must not exceed 256: a palette position is stored in one byte per pixel.
constexpr int kNetSize = 256;
constexpr int kPrime1 = 499, kPrime2 = 491, kPrime3 = 487, kPrime4 = 503;
constexpr int kMaxNetPos = kNetSize - 1;
constexpr int kNetBiasShift = 4;
constexpr int kCycles = 100;
constexpr int kIntBiasShift = 16;
constexpr int kIntBias = 1 << kIntBiasShift;
constexpr int kGammaShift = 10;
constexpr int kBetaShift = 10;
// 65536 >> 10 = 64, which one win adds to a neuron's frequency; kBetaGamma is what the same win
// takes from its bias.
constexpr int kBeta = kIntBias >> kBetaShift;
constexpr int kBetaGamma = kIntBias << (kGammaShift - kBetaShift);
constexpr int kInitRad = kNetSize >> 3;
constexpr int kRadiusBiasShift = 6;
constexpr int kRadiusBias = 1 << kRadiusBiasShift;
constexpr int kInitRadius = kInitRad * kRadiusBias;
constexpr int kRadiusDec = 30;
constexpr int kAlphaBiasShift = 10;
constexpr int kInitAlpha = 1 << kAlphaBiasShift;
constexpr int kRadBiasShift = 8;
constexpr int kRadBias = 1 << kRadBiasShift;
constexpr int kAlphaRadBShift = kAlphaBiasShift + kRadBiasShift;
// Scale of the radPower entries, 10 bits of alpha and 8 bits of falloff: 1 << 18 = 262144 would be
// a full move onto the sample.
constexpr int kAlphaRadBias = 1 << kAlphaRadBShift;

struct NeuQuantState {
  int network[kNetSize][4];  // blue, green, red (4 fractional bits), colour index
  // While it learns, the network's three colours are kept channel by
  // channel, so that a contest runs down whole rows of numbers.
  int blue[kNetSize], green[kNetSize], red[kNetSize];
  int netIndex[256];
  int bias[kNetSize];
  int freq[kNetSize];
  int radPower[kInitRad];
  const uint8_t* picture;
  int lengthCount;
  int sampleFactor;
};
// One state for the whole process, so two quantisations must not overlap. The calls go Init,
// Learn, Unbias, WritePalette, BuildIndex, then Lookup, because they work in turn on the same
// network.
NeuQuantState gNq;

// The neuron nearest to (b, g, r) is rewarded; the one nearest after its
// bias is returned. Two passes over the network: the distances (and the
// frequency and bias updates, which read nothing else), then the two
// nearest, the lowest position winning a tie, as one pass would find them.
int Contest(int b, int g, int r) {
  int dist[kNetSize];
  int biasDist[kNetSize];
  for (int i = 0; i < kNetSize; ++i) {
    const int d = std::abs(gNq.blue[i] - b) + std::abs(gNq.green[i] - g) + std::abs(gNq.red[i] - r);
    dist[i] = d;
    // The bias has 16 fractional bits and the distance 4, hence the shift by 12. A win takes 65536
    // off the bias, which adds 16 to later biased distances, one whole 8-bit colour step, so a
    // frequent winner gives way to others.
    biasDist[i] = d - (gNq.bias[i] >> (kIntBiasShift - kNetBiasShift));
    // The shift gives 0 while a frequency is below 1024. A neuron starts at 256 and gains 64 a
    // win, so its decay and the matching gain in bias begin after 12 wins.
    const int betafreq = gNq.freq[i] >> kBetaShift;
    gNq.freq[i] -= betafreq;
    gNq.bias[i] += betafreq << kGammaShift;
  }
  int bestd = 0x7FFFFFFF;
  int bestbiasd = bestd;
  int bestpos = -1;
  int bestbiaspos = -1;
  for (int i = 0; i < kNetSize; ++i) {
    if (dist[i] < bestd) {
      bestd = dist[i];
      bestpos = i;
    }
    if (biasDist[i] < bestbiasd) {
      bestbiasd = biasDist[i];
      bestbiaspos = i;
    }
  }
  gNq.freq[bestpos] += kBeta;
  gNq.bias[bestpos] -= kBetaGamma;
  return bestbiaspos;
}

void AlterSingle(int alpha, int i, int b, int g, int r) {
  // An alpha of 1024 puts the neuron right on the sample. At 512, a value of 1600 moves towards
  // 800 by 512 * 800 / 1024 = 400, to 1200. The division truncates towards zero, so a move never
  // overshoots.
  gNq.blue[i] -= (alpha * (gNq.blue[i] - b)) / kInitAlpha;
  gNq.green[i] -= (alpha * (gNq.green[i] - g)) / kInitAlpha;
  gNq.red[i] -= (alpha * (gNq.red[i] - r)) / kInitAlpha;
}

void MoveTowards(int a, int j, int b, int g, int r) {
  // The product fits an int: a does not exceed 262144 and a difference does not exceed 255 << 4 =
  // 4080, about 1.07 billion together.
  gNq.blue[j] -= (a * (gNq.blue[j] - b)) / kAlphaRadBias;
  gNq.green[j] -= (a * (gNq.green[j] - g)) / kAlphaRadBias;
  gNq.red[j] -= (a * (gNq.red[j] - r)) / kAlphaRadBias;
}

void AlterNeighbours(int rad, int i, int b, int g, int r) {
  // Both ends are exclusive, so a neighbour is at most rad - 1 away. For i = 0 and rad = 32, lo
  // becomes -1, the downward walk is empty and j runs from 1 to 31.
  int lo = i - rad;
  if (lo < -1) lo = -1;
  int hi = i + rad;
  if (hi > kNetSize) hi = kNetSize;
  int j = i + 1, k = i - 1, q = 0;
  while (j < hi || k > lo) {
    // Incremented before use, q is the distance from i and peaks at 31, the last entry. Neuron i
    // itself was already moved by AlterSingle.
    int a = gNq.radPower[++q];
    if (j < hi) MoveTowards(a, j++, b, g, r);
    if (k > lo) MoveTowards(a, k--, b, g, r);
  }
}

}  // namespace

void NeuQuantInit(const uint8_t* bytes, int count, int sampleFactor) {
  // Only the pointer is kept, so the pixels must stay allocated until NeuQuantLearn returns. The
  // count is in bytes, not pixels.
  gNq.picture = bytes;
  gNq.lengthCount = count > 0 ? count : 0;
  gNq.sampleFactor = sampleFactor > 0 ? sampleFactor : 1;
  for (int i = 0; i < kNetSize; ++i) {
    int* p = gNq.network[i];
    // The start is an even grey ramp: (i << 12) / 256 = 16 * i, grey level i with 4 fractional
    // bits, 4080 for the last neuron.
    p[0] = p[1] = p[2] = (i << (kNetBiasShift + 8)) / kNetSize;
    p[3] = i;
    gNq.freq[i] = kIntBias / kNetSize;
    gNq.bias[i] = 0;
  }
  std::memset(gNq.radPower, 0, sizeof gNq.radPower);
}

void NeuQuantLearn() {
  const int length = gNq.lengthCount;
  if (length < 3 || !gNq.picture) return;
  int alphadec = 30 + (gNq.sampleFactor - 1) / 3;
  // 640 by 480 pixels are 921600 bytes; a sampleFactor of 10 gives 30720 samples and a delta of
  // 307, so alpha and radius are reduced 100 times.
  int samplePixels = length / (3 * gNq.sampleFactor);
  int delta = samplePixels / kCycles;  // 0 for a small picture: no cycle ends
  int alpha = kInitAlpha;
  int radius = kInitRadius;
  int rad = radius >> kRadiusBiasShift;
  if (rad <= 1) rad = 0;
  // Influence falls with the square of the distance: at rad 32 and alpha 1024, a neighbour one
  // away gets 1024 * 255, one 31 away 1024 * 15.
  for (int i = 0; i < rad; ++i) gNq.radPower[i] = alpha * (((rad * rad - i * i) * kRadBias) / (rad * rad));

  int step;
  // Samples lie a prime number of pixels apart. If the prime does not divide the length, the walk
  // covers the whole picture before it repeats. For 921600 bytes, 499 leaves 446, so the step is
  // 1497 bytes.
  if (length % kPrime1 != 0)
    step = 3 * kPrime1;
  else if (length % kPrime2 != 0)
    step = 3 * kPrime2;
  else if (length % kPrime3 != 0)
    step = 3 * kPrime3;
  else
    step = 3 * kPrime4;

  for (int i = 0; i < kNetSize; ++i) {
    gNq.blue[i] = gNq.network[i][0];
    gNq.green[i] = gNq.network[i][1];
    gNq.red[i] = gNq.network[i][2];
  }
  // The position wraps by the byte count; a step larger than the whole
  // picture wraps as often as it needs to and never leaves the picture.
  int64_t pos = 0;
  for (int i = 0; i < samplePixels;) {
    const uint8_t* p = gNq.picture + pos;
    int b = p[0] << kNetBiasShift;
    int g = p[1] << kNetBiasShift;
    int r = p[2] << kNetBiasShift;
    int j = Contest(b, g, r);
    AlterSingle(alpha, j, b, g, r);
    if (rad) AlterNeighbours(rad, j, b, g, r);
    pos = (pos + step) % length;
    // Keeps three readable bytes at pos when the length is no multiple of 3.
    if (pos > length - 3) pos = 0;
    ++i;
    if (delta && i % delta == 0) {
      // With alphadec 33 the first reduction takes alpha from 1024 to 993 and radius from 2048 to
      // 1980, so rad falls from 32 to 30.
      alpha -= alpha / alphadec;
      radius -= radius / kRadiusDec;
      rad = radius >> kRadiusBiasShift;
      // With exclusive ends a radius of 1 reaches no neighbour, so 0 skips the call.
      if (rad <= 1) rad = 0;
      if (rad) {
        int factor = alpha * kRadBias / (rad * rad);
        for (int k = 0; k < rad; ++k) gNq.radPower[k] = (rad * rad - k * k) * factor;
      }
    }
  }
  // Without this copy the later steps would see the untrained ramp.
  for (int i = 0; i < kNetSize; ++i) {
    gNq.network[i][0] = gNq.blue[i];
    gNq.network[i][1] = gNq.green[i];
    gNq.network[i][2] = gNq.red[i];
  }
}

void NeuQuantUnbias() {
  for (int i = 0; i < kNetSize; ++i) {
    for (int j = 0; j < 3; ++j) gNq.network[i][j] >>= kNetBiasShift;
    gNq.network[i][3] = i;
  }
}

// Must run before NeuQuantBuildIndex, while row i is still colour i. The channels go out reversed:
// the third byte of a learnt pixel comes first.
void NeuQuantWritePalette(uint8_t* palette) {
  for (int i = 0; i < kNetSize; ++i) {
    palette[i * 3 + 0] = uint8_t(gNq.network[i][2]);
    palette[i * 3 + 1] = uint8_t(gNq.network[i][1]);
    palette[i * 3 + 2] = uint8_t(gNq.network[i][0]);
  }
}

void NeuQuantBuildIndex() {
  int previouscol = 0, startpos = 0;
  for (int i = 0; i < kNetSize; ++i) {
    int* p = gNq.network[i];
    int smallpos = i;
    int smallval = p[1];
    for (int j = i + 1; j < kNetSize; ++j) {
      if (gNq.network[j][1] < smallval) {
        smallpos = j;
        smallval = gNq.network[j][1];
      }
    }
    int* q = gNq.network[smallpos];
    if (i != smallpos)
      for (int k = 0; k < 4; ++k) {
        int t = q[k];
        q[k] = p[k];
        p[k] = t;
      }
    if (smallval != previouscol) {
      // An entry points to the middle of its green's run. With green 0 in rows 0 to 9 and green 5
      // from row 10, netIndex[0] is (0 + 10) >> 1 = 5 and entries 1 to 4 are 10.
      gNq.netIndex[previouscol] = (startpos + i) >> 1;
      for (int j = previouscol + 1; j < smallval; ++j) gNq.netIndex[j] = i;
      previouscol = smallval;
      startpos = i;
    }
  }
  gNq.netIndex[previouscol] = (startpos + kMaxNetPos) >> 1;
  for (int j = previouscol + 1; j < 256; ++j) gNq.netIndex[j] = kMaxNetPos;
}

int NeuQuantLookup(int b, int g, int r) {
  // Above the largest distance, 3 * 255 = 765, so the first row looked at is accepted.
  int bestd = 1000;
  int best = -1;
  int i = gNq.netIndex[g & 255];
  int j = i - 1;
  while (i < kNetSize || j >= 0) {
    if (i < kNetSize) {
      int* p = gNq.network[i];
      int dist = p[1] - g;
      // The rows are sorted by green, so from here on the green gap alone rules them out. With g
      // 100 and a best of 20, the upward walk ends at the first green of 120 or more.
      if (dist >= bestd) {
        i = kNetSize;
      } else {
        ++i;
        if (dist < 0) dist = -dist;
        dist += std::abs(p[0] - b);
        if (dist < bestd) {
          dist += std::abs(p[2] - r);
          if (dist < bestd) {
            bestd = dist;
            best = p[3];
          }
        }
      }
    }
    if (j >= 0) {
      int* p = gNq.network[j];
      int dist = g - p[1];
      if (dist >= bestd) {
        j = -1;
      } else {
        --j;
        if (dist < 0) dist = -dist;
        dist += std::abs(p[0] - b);
        if (dist < bestd) {
          dist += std::abs(p[2] - r);
          if (dist < bestd) {
            bestd = dist;
            best = p[3];
          }
        }
      }
    }
  }
  return best < 0 ? 0 : best;
}

void QuantizeNeuQuant(Image* image) {
  if (!image) return;
  image->Convert(Rgb24);
  if (image->error || image->format != Rgb24) return;
  size_t count = image->pixelCount > 0 ? size_t(image->pixelCount) : 0;
  if (count * 3 > size_t(0x7FFFFFFF)) {
    image->error = 302;
    return;
  }
  uint8_t* palette = image->palette ? image->palette : AllocPalette();
  // A request for 0 bytes may return null, which would pass for a failure. The indices need their
  // own block because the lookups still read the pixels.
  uint8_t* indices = static_cast<uint8_t*>(std::malloc(count ? count : 1));
  if (!palette || !indices) {
    // Frees only a palette allocated here, never one the image already had.
    if (palette != image->palette) std::free(palette);
    std::free(indices);
    image->error = 302;
    return;
  }
  image->palette = palette;
  NeuQuantInit(image->pixels, int(count * 3), 10);
  NeuQuantLearn();
  NeuQuantUnbias();
  NeuQuantWritePalette(palette);
  NeuQuantBuildIndex();
  // A picture repeats its colours: each one is looked up once (the answer
  // depends on the colour alone), remembered in a small table.
  struct Seen {
    uint32_t colour;  // plus one; 0 is empty
    uint8_t index;
  };
  std::vector<Seen> seen(4096, Seen{0, 0});
  const uint8_t* p = image->pixels;
  for (size_t i = 0; i < count; ++i, p += 3) {
    const uint32_t colour = (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16) + 1;
    // The product wraps at 32 bits and its top 12 bits choose one of the 4096 slots. Two colours
    // that share a slot replace each other, which costs a lookup but gives no wrong index.
    Seen& slot = seen[(colour * 2654435761u) >> 20];
    if (slot.colour != colour) slot = Seen{colour, uint8_t(NeuQuantLookup(p[0], p[1], p[2]))};
    indices[i] = slot.index;
  }
  std::free(image->pixels);
  image->pixels = indices;
  image->bytesPerPixel = 1;
  image->bytesPerRow = image->width;
  image->format = Indexed8;
}
