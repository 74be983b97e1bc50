/*
 * Keeps a material's blended flag in step with the values it depends on: each transparency or
 * blend setter stores first and then has UpdateBlendFlag derive the flag again, so direct writes
 * to those fields need that call too.
 */
#include "engine/material.h"

Material::Material() { UpdateBlendFlag(); }

Material::~Material() = default;

void Material::SetTransparency(int t) {
  transparency = t;
  UpdateBlendFlag();
}

void Material::SetSourceBlend(int code) {
  srcBlend = code;
  UpdateBlendFlag();
}

void Material::SetDestBlend(int code) {
  dstBlend = code;
  UpdateBlendFlag();
}

void Material::SetBlend(int src, int dst) {
  srcBlend = src;
  dstBlend = dst;
  UpdateBlendFlag();
}

void Material::CopyFrom(const Material& other) {
  if (&other == this) return;
  shadeMode = other.shadeMode;
  transparency = other.transparency;
  srcBlend = other.srcBlend;
  dstBlend = other.dstBlend;
  name.CopyFrom(other.name);
  texture = other.texture;
  texture2 = other.texture2;
  reserved = other.reserved;
  r = other.r;
  g = other.g;
  b = other.b;
  opacity = other.opacity;
  for (int i = 0; i < 3; ++i) extra[i] = other.extra[i];
  // Includes the derived blended bit, which still fits because the values behind it were copied
  // above.
  flags = other.flags;
}

void Material::UpdateBlendFlag() {
  // The pair tests below run last and override transparency: source 4 with destination 0 ends
  // unblended even at transparency 1.
  bool blended = transparency > 0 || srcBlend != 1 || dstBlend != 0;
  // Pairs that leave the destination alone, or only darken it by its own
  // colour, are drawn without the blending pass.
  if (dstBlend == 0 && (srcBlend == 4 || srcBlend == 5)) blended = false;
  if ((dstBlend == 2 || dstBlend == 6) && (srcBlend == 3 || srcBlend == 7)) blended = false;
  if (blended)
    flags |= kMaterialBlended;
  else
    flags &= ~kMaterialBlended;
}

Sprite::Sprite(Material* m) : material(m), corner0(), corner1() {}
