#include <cstdio>

#include "tools/mkdata/dataset.h"

// Until the archive writer exists, the archives are written as empty files.
bool WriteDataSet(const DataSet& data, const std::string& folder) {
  const char* names[] = {"vk.dat", "zd.dat", "vk.cnf", "menufx.dat"};
  for (const char* n : names) {
    std::string path = folder + "/" + n;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
      std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
      return false;
    }
    std::fclose(f);
  }
  (void)data;
  return true;
}
