// mkdata FOLDER: writes the demo data set (vk.dat, zd.dat, vk.cnf, menufx.dat).
#include <cstdio>

#include "tools/mkdata/dataset.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdata FOLDER\n");
    return 2;
  }
  DataSet data;
  for (const char* a : {"vk.dat", "zd.dat", "vk.cnf", "menufx.dat"}) data.Get(a);
  AddConfigData(data);
  AddPictureData(data);
  AddModelData(data);
  AddSoundData(data);
  AddFontData(data);
  AddVehicleData(data);
  AddRacePictureData(data);
  return WriteDataSet(data, argv[1]) ? 0 : 1;
}
