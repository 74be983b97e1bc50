// Layout checks of the records the render device reads, on the records that
// carry a virtual table (offsetof does not apply to them).
#include <cstddef>

#include "engine/camera.h"
#include "engine/mesh.h"
#include "engine/scene.h"
#include "engine/texture.h"

namespace {
// The Image part ends at 56 (its fields start in the base object's tail).
static_assert(sizeof(Image) == 56, "Image layout");
static_assert(sizeof(Texture) == 80, "Texture layout");
static_assert(sizeof(SceneNode) == 344, "SceneNode layout");
static_assert(sizeof(Light) == 376, "Light layout");
static_assert(sizeof(Camera) == 376, "Camera layout");
}  // namespace
