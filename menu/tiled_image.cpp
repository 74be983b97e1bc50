/*
 * Cuts a large picture into tiles and draws them so that they act as one quad. Build makes either
 * a grid of child objects, each with one texture, or a single texture and material for a small
 * picture; uploading, releasing and material changes pass from the parent to its children. Draw
 * gives each tile its share of the screen rectangle and of the corner values, then DrawTile sends
 * the quad. The invalid flag drops only when a build has fully succeeded, and Upload and Draw do
 * nothing until then.
 */
#include "menu/tiled_image.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/material.h"
#include "engine/render_device.h"
#include "engine/texture.h"
#include "media/image.h"

namespace {

float Lerp(float a, float b, float f) { return a + (b - a) * f; }

// The caller's corners are top-left, top-right, bottom-left, bottom-right.
float Bilinear(const float k[4], float fx, float fy) {
  // Blends along the top and bottom edges first, then between the two results, so k must be in the
  // caller's order and not clockwise.
  return Lerp(Lerp(k[0], k[1], fx), Lerp(k[2], k[3], fx), fy);
}

}  // namespace

TiledImage::TiledImage(const char* path) { Load(path); }

TiledImage::TiledImage(Image* image) { Build(image); }

TiledImage::~TiledImage() { Clear(); }

// Deleting a tile clears it in turn. The pointers are set to null because Build calls this on an
// object that lives on.
void TiledImage::Clear() {
  for (TiledImage*& tile : tiles) {
    delete tile;
    tile = nullptr;
  }
  delete texture;
  texture = nullptr;
  delete material;
  material = nullptr;
}

// A failed load only marks the picture invalid; tiles from an earlier load stay owned until the
// next Build or the destructor.
void TiledImage::Load(const char* path) {
  Image* image = path ? new (std::nothrow) Image(path) : nullptr;
  if (image && !image->error && image->valid && image->pixels)
    Build(image);
  else
    invalid = 1;
  delete image;
}

void TiledImage::Build(Image* image) {
  // Set before anything can fail, so each early return below leaves the picture refused. Tiles
  // made up to that point stay owned and go with the next Clear.
  invalid = 1;
  seamX = seamY = 0;
  Clear();
  if (!image || image->error || !image->pixels || image->width <= 0 || image->height <= 0) return;
  const int w = image->width, h = image->height;

  if (w > kTileSide || h > kTileSide) {
    left = top = 0;
    right = float(w);
    bottom = float(h);
    // Subtracting 1 before dividing rounds up without adding an empty tile: a width of 640 gives 3
    // columns, and 512 gives exactly 2.
    const int columns = (w - 1) / kTileSide + 1, rows = (h - 1) / kTileSide + 1;
    if (int64_t(columns) * rows > kMaxTiles) {
      std::printf("Tiled image: a %d x %d picture needs more than %d tiles\n", w, h, kMaxTiles);
      std::fflush(stdout);
      return;
    }
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const int x1 = kTileSide * c, y1 = kTileSide * r;
        // The last column and row are cut at the picture's edge: at a width of 640 the third tile
        // runs from 512 to 640.
        const int x2 = x1 + kTileSide < w ? x1 + kTileSide : w, y2 = y1 + kTileSide < h ? y1 + kTileSide : h;
        Image* part = image->Crop(ImageRect{x1, y1, x2, y2});
        if (!part || part->error) {
          delete part;
          return;
        }
        // The part is at most 256 on each side, so this nested build takes the single-texture path
        // and never splits again.
        TiledImage* tile = new (std::nothrow) TiledImage(part);
        const int pw = part->width, ph = part->height;
        delete part;
        // Stored before the check, so that Clear also frees a tile that failed to build.
        tiles[r * columns + c] = tile;
        if (!tile || tile->invalid) return;
        // The single-texture build leaves the rectangle alone, so the parent has to set it here;
        // Draw needs it to place the tile.
        tile->left = float(x1);
        tile->top = float(y1);
        tile->right = float(x1 + pw);
        tile->bottom = float(y1 + ph);
      }
    }
    invalid = 0;
    return;
  }

  texture = Texture::TextureFromImage(image, "whatever", Rgb565, 0);
  if (!texture || texture->error) return;
  material = new (std::nothrow) Material;
  if (!material) return;
  material->SetShadeMode(2);
  material->SetTransparency(0);
  material->flags |= kMaterialTwoSided;
  material->r = material->g = material->b = 1.0f;
  material->extra[0] = material->extra[1] = material->extra[2] = 1.0f;
  material->opacity = 1.0f;
  material->texture = texture;
  material->SetBlend(1, 0);
  invalid = 0;
}

// A split picture has no material of its own, so only its tiles change. Texture and colours are
// not taken from the source.
void TiledImage::SetMaterial(const Material& source) {
  for (TiledImage* tile : tiles)
    if (tile) tile->SetMaterial(source);
  if (!material) return;
  material->SetShadeMode(source.shadeMode);
  material->SetTransparency(source.transparency);
  material->opacity = source.opacity;
  material->SetSourceBlend(source.srcBlend);
  material->SetDestBlend(source.dstBlend);
}

int TiledImage::Upload(RenderDevice* device) {
  if (invalid || !device) return 0;
  int result = 0;
  for (TiledImage* tile : tiles)
    if (tile) result = tile->Upload(device);
  if (texture) result = texture->Upload(device) ? 1 : 0;
  return result;
}

// Unlike Upload this does not test invalid, so a partly built picture hands back its textures too.
void TiledImage::Release(RenderDevice* device) {
  if (!device || !device->textureManager) return;
  for (TiledImage* tile : tiles)
    if (tile) tile->Release(device);
  if (texture) device->textureManager->Release(texture);
}

void TiledImage::Draw(RenderDevice* device, const ScreenRect& screen, const TiledImageCorners& k) {
  // An empty rectangle is turned away here because the scale factors below divide by its width and
  // height.
  if (!device || invalid || right == left || bottom == top) return;

  bool tiled = false;
  for (TiledImage* tile : tiles) tiled = tiled || tile;
  if (!tiled) {
    DrawTile(device, screen, k.depth, k.alpha, k.colour);
    return;
  }

  const float sx = (screen.right - screen.left) / (right - left);
  const float sy = (screen.bottom - screen.top) / (bottom - top);
  float channel[3][4];
  // Turns the colours from one triple per corner into one array per channel, the form Bilinear
  // takes.
  for (int ch = 0; ch < 3; ++ch)
    for (int i = 0; i < 4; ++i) channel[ch][i] = k.colour[i][ch];

  for (TiledImage* tile : tiles) {
    if (!tile) continue;
    // A split picture starts at (0, 0), so right and bottom are its width and height. At a width
    // of 640 the middle column covers 0.4 to 0.8.
    const float fx0 = (tile->left - left) / right, fy0 = (tile->top - top) / bottom;
    const float fx1 = (tile->right - left) / right, fy1 = (tile->bottom - top) / bottom;
    // The caller's corners come row by row but the quad's go clockwise, so the last two swap; each
    // value is sampled at the position its vertex will have.
    const float fx[4] = {fx0, fx1, fx1, fx0}, fy[4] = {fy0, fy0, fy1, fy1};  // clockwise
    float depth[4], alpha[4], colour[4][3];
    for (int i = 0; i < 4; ++i) {
      depth[i] = Bilinear(k.depth, fx[i], fy[i]);
      alpha[i] = Bilinear(k.alpha, fx[i], fy[i]);
      for (int ch = 0; ch < 3; ++ch) colour[i][ch] = Bilinear(channel[ch], fx[i], fy[i]);
    }
    ScreenRect r = {screen.left + tile->left * sx, screen.top + tile->top * sy, screen.left + tile->right * sx,
                    screen.top + tile->bottom * sy};
    // Edges at the picture's border stay; shared inner edges move together.
    if (fy0 > 0.1f) r.top += seamY;
    if (fy1 < 0.9f) r.bottom += seamY;
    // At a width of 640 the inner edges lie at 0.4 and 0.8, where the tiles on both sides move by
    // seamX and no gap opens; the outer edges at 0 and 1 pass neither test.
    if (fx0 > 0.1f) r.left += seamX;
    if (fx1 < 0.9f) r.right += seamX;
    tile->DrawTile(device, r, depth, alpha, colour);
  }
}

void TiledImage::DrawTile(RenderDevice* device, const ScreenRect& r, const float depth[4], const float alpha[4],
                          const float colour[4][3]) {
  if (!texture || !material) return;
  const float pos[4][2] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
  const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  RenderVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    // Zeroed first so that vertex fields not set below hold no leftover stack data.
    std::memset(&quad[i], 0, sizeof quad[i]);
    quad[i].position = Vec3(pos[i][0], pos[i][1], depth[i]);
    quad[i].r = colour[i][0];
    quad[i].g = colour[i][1];
    quad[i].b = colour[i][2];
    quad[i].alpha = alpha[i];
    quad[i].uv0 = quad[i].uv1 = Vec2(uv[i][0], uv[i][1]);
  }
  device->SetMaterial(material);
  device->DrawPolygon(quad, 4);
}
