// temporary: removed when the car models land
// Stand-ins for the twelve car models and the brake lights of zd.dat that
// the race preloader needs before the car models of the demo data exist:
// one small box named "Body" each, and a red lamp picture per brake light.
// Written first, so the real car data replaces every one of them.
#include <set>
#include <string>

#include "race/road_tables.h"
#include "tools/mkdata/content_road_art.h"

using namespace roadart;

void AddVehiclePlaceholderData(DataSet& data) {
  for (const VehicleModelInfo& v : kVehicleModelTable) {
    ModelBuilder m;
    const int paint = m.Material("placeholder", "", 180, 30, 30);
    m.Box(paint, -1, 1, 0, 1, -2, 2, 1, true);
    AddAtPath(data, v.model, m.Write("Body"));
  }
  std::set<std::string> done;
  for (const auto& pair : kBrakeLightTexturePaths)
    for (int off = 0; off < 2; ++off) {
      const std::string path = pair[off];
      if (path.rfind("zd.dat/", 0) != 0 || !done.insert(path).second) continue;
      Picture p(32, 32);
      FillRect(p, 0, 0, 32, 32, off ? Rgb{0.3f, 0.02f, 0.02f} : Rgb{1.0f, 0.1f, 0.05f});
      if (path.size() > 4 && path.substr(path.size() - 4) == ".jpg")
        AddAtPath(data, path, WriteJpeg(p));
      else
        AddAtPath(data, path, WriteBmp24(p));
    }
}
