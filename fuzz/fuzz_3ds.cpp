// A 3DS model of arbitrary bytes: loaded, posed at a few frames, culled and
// drawn through the recording device, its meshes welded, then destroyed as
// the game destroys its models.
//
// A material's texture map that cannot be read ends the game by design. The
// map's file name is whatever string a chunk inside the map block last read:
// a map name (0xA300) or a material name (0xA000). So every such chunk whose
// string is not one of the textures the scratch folder holds is hidden from
// the loader before the bytes are handed over: its id (bytes 00 A3 or 00 A0)
// becomes one the loader does not know.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/mesh.h"
#include "engine/three_ds_model.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/recording_device.h"
#include "tools/mkdata/image_writers.h"

namespace {

// The textures in the scratch folder; the seed corpus names its materials
// and maps after them.
const char* const kTextures[] = {"t.tga", "red.tga", "glass.tga", "chrome.tga"};

bool NamesATexture(const std::vector<uint8_t>& bytes, size_t chunk) {
  if (chunk + 6 > bytes.size()) return false;
  const uint32_t length = uint32_t(bytes[chunk + 2]) | uint32_t(bytes[chunk + 3]) << 8 |
                          uint32_t(bytes[chunk + 4]) << 16 | uint32_t(bytes[chunk + 5]) << 24;
  for (const char* name : kTextures) {
    const size_t n = std::strlen(name) + 1;  // with its terminating zero, inside the chunk
    if (length >= 6 + n && chunk + 6 + n <= bytes.size() && std::memcmp(&bytes[chunk + 6], name, n) == 0)
      return true;
  }
  return false;
}

void HideUnknownNames(std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != 0x00 || (bytes[i + 1] != 0xA3 && bytes[i + 1] != 0xA0)) continue;
    if (!NamesATexture(bytes, i)) bytes[i + 1] = 0xA4;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    Picture texture(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) texture.Set(x, y, 40 * x, 30 * y, 200, 255 - 20 * x);
    for (const char* name : kTextures) fuzz::WriteFile(fuzz::Scratch() + "/" + name, WriteTga(texture, 32));
    return fuzz::Scratch() + "/";
  }();
  std::vector<uint8_t> bytes(data, data + size);
  HideUnknownNames(bytes);
  const std::string path = dir + "model.3ds";
  fuzz::WriteFile(path, bytes);

  ThreeDSModel* model = new ThreeDSModel(path.c_str(), dir.c_str());
  if (!model->loadFailed && model->root) {
    Scene& scene = *model->root;
    Camera viewer;
    viewer.position = Vec3(0, 0, -20);
    viewer.Attach(&scene);
    for (float frame : {0.0f, 7.5f, 1000.0f}) {
      model->ApplyKeyframes(frame);
      scene.UpdateTransforms();
      scene.Cull(&viewer);
      RecordingDevice device;
      device.logProjectPoint = false;
      scene.Draw(&device, &viewer);
    }
    model->FindNodeObject("HeadL");
    model->FindCameraTarget("Cam");
    for (int i = 0; i < model->MeshCount(); ++i) {
      MeshData* mesh = model->MeshAt(i)->mesh;
      if (!mesh) continue;
      delete[] mesh->ListMaterials();
      mesh->Weld(0.001f);
    }
    viewer.Detach();
  }
  model->DestroyContents();
  delete model;
  return 0;
}
