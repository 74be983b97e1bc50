/*
 * Checks how a material derives its blended flag, what a copy shares with its source, and the
 * defaults. The flag is recomputed from transparency and the blend pair whenever one of their
 * setters runs, so it always reflects the last such call. Changing the shade mode leaves it alone.
 */
#include "engine/material.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Material, DefaultsAreOpaqueOneSidedWithoutSecondMap) {
  Material m;
  EXPECT_EQ(m.shadeMode, 2);
  EXPECT_EQ(m.transparency, 0);
  EXPECT_EQ(m.srcBlend, 1);
  EXPECT_EQ(m.dstBlend, 0);
  EXPECT_EQ(m.reserved, 1);
  EXPECT_FLOAT_EQ(m.r, 0.5f);
  EXPECT_FLOAT_EQ(m.g, 0.5f);
  EXPECT_FLOAT_EQ(m.b, 0.6f);
  EXPECT_FLOAT_EQ(m.opacity, 1.0f);
  EXPECT_EQ(m.flags, 0);
  EXPECT_STREQ(m.name.Get(), "NULL");
}

struct BlendCase {
  int transparency, src, dst;
  bool blended;
};

TEST(Material, BlendFlagFollowsTransparencyAndBlendPair) {
  // In this table the pair (1, 0) is the one whose result depends on transparency: 0 leaves the
  // flag clear, 1 and 2 set it. The pair (4, 0) stays unblended with transparency 0 and 1 alike.
  const BlendCase cases[] = {
      {0, 1, 0, false}, {1, 1, 0, true},  {0, 4, 5, true},  {0, 1, 1, true},  {0, 4, 1, true},
      {0, 4, 0, false}, {1, 4, 0, false}, {2, 5, 0, false}, {0, 3, 2, false}, {1, 7, 2, false},
      {0, 3, 6, false}, {0, 7, 6, false}, {0, 2, 6, true},  {0, 0, 4, true},  {2, 1, 0, true},
  };
  for (const BlendCase& c : cases) {
    Material m;
    m.SetTransparency(c.transparency);
    m.SetBlend(c.src, c.dst);
    EXPECT_EQ((m.flags & kMaterialBlended) != 0, c.blended)
        << "transparency " << c.transparency << " blend (" << c.src << ", " << c.dst << ")";
  }
}

TEST(Material, SettersRecomputeTheFlagAndShadeModeDoesNot) {
  Material m;
  m.SetTransparency(1);
  EXPECT_EQ(m.flags & kMaterialBlended, kMaterialBlended);
  m.SetTransparency(0);
  EXPECT_EQ(m.flags & kMaterialBlended, 0);
  m.SetTransparency(1);
  m.SetBlend(4, 0);
  EXPECT_EQ(m.flags & kMaterialBlended, 0);
  m.SetSourceBlend(1);
  EXPECT_EQ(m.flags & kMaterialBlended, kMaterialBlended);  // (1, 0) with transparency 1
  m.SetDestBlend(1);
  EXPECT_EQ(m.flags & kMaterialBlended, kMaterialBlended);

  Material plain;
  // Transparency 0 with the pair (1, 0) would clear the flag on a recompute, so its survival shows
  // that SetShadeMode does none.
  plain.flags |= kMaterialBlended;  // set by hand
  plain.SetShadeMode(0);
  EXPECT_EQ(plain.flags & kMaterialBlended, kMaterialBlended);
}

TEST(Material, CopyFromGivesTheCopyItsOwnNameAndSharesTextures) {
  Material copy;
  // The source is destroyed before the copy's name is read, so a shared name buffer would already
  // be gone by then.
  Texture* texture = reinterpret_cast<Texture*>(0x1234);
  {
    Material source;
    source.name.Set("chrome");
    source.texture = texture;
    source.SetBlend(4, 5);
    source.opacity = 0.25f;
    source.flags |= kMaterialTwoSided;
    copy.CopyFrom(source);
    EXPECT_NE(copy.name.Raw(), source.name.Raw());
  }
  EXPECT_STREQ(copy.name.Get(), "chrome");
  EXPECT_EQ(copy.texture, texture);
  EXPECT_EQ(copy.srcBlend, 4);
  EXPECT_EQ(copy.dstBlend, 5);
  EXPECT_FLOAT_EQ(copy.opacity, 0.25f);
  // The blended bit comes from the pair (4, 5), since transparency is still 0.
  EXPECT_EQ(copy.flags, kMaterialTwoSided | kMaterialBlended);
}

TEST(Sprite, KeepsItsMaterialWithScaleOne) {
  Material m;
  Sprite s(&m);
  EXPECT_EQ(s.material, &m);
  EXPECT_FLOAT_EQ(s.scale, 1.0f);
  EXPECT_EQ(s.reserved, 0);
}
