// Pictures larger than the device's largest texture (256 by 256), drawn as
// a grid of textured quads: the menu backgrounds. The picture is cut once
// into tiles of at most 256 by 256, each a TiledImage of one texture; a draw
// maps the screen rectangle and the four corner values onto the tiles so the
// whole picture behaves like one quad, and the seam offsets move the shared
// inner edges of the tiles to make it wobble.
//
// A picture of at most 256 by 256 is not split: it becomes a single texture
// with an empty rectangle, and only a tile (which gets its rectangle from its
// parent) is ever drawn that way.
#pragma once

struct Material;
class Image;
class RenderDevice;
class Texture;

constexpr int kMaxTiles = 32;   // a picture up to 2048 x 1024 or 1024 x 2048
constexpr int kTileSide = 256;

// Per-corner values of a draw, the caller's corners ordered top-left,
// top-right, bottom-left, bottom-right.
struct TiledImageCorners {
  float depth[4];
  float alpha[4];
  float colour[4][3];
};

struct ScreenRect {
  float left, top, right, bottom;
};

class TiledImage {
 public:
  explicit TiledImage(const char* path);
  explicit TiledImage(Image* image);
  ~TiledImage();
  TiledImage(const TiledImage&) = delete;
  TiledImage& operator=(const TiledImage&) = delete;

  void Load(const char* path);
  // A picture that would need more than kMaxTiles tiles is refused.
  void Build(Image* image);
  // Shade mode, transparency, opacity and both blend codes of the template,
  // for every tile.
  void SetMaterial(const Material& source);
  // 0 while invalid; otherwise the result of the last upload.
  int Upload(RenderDevice* device);
  void Release(RenderDevice* device);
  void Draw(RenderDevice* device, const ScreenRect& screen, const TiledImageCorners& corners);

  int invalid = 1;
  float seamX = 0, seamY = 0;
  // The picture's rectangle: (0, 0, width, height) for a tiled picture, a
  // tile's place in its parent for a tile, empty otherwise.
  float left = 0, top = 0, right = 0, bottom = 0;
  TiledImage* tiles[kMaxTiles] = {};  // row by row, left to right
  Texture* texture = nullptr;
  Material* material = nullptr;

 private:
  void Clear();
  // The single texture of a tile; corners clockwise from the top-left.
  void DrawTile(RenderDevice* device, const ScreenRect& screen, const float depth[4], const float alpha[4],
                const float colour[4][3]);
};
