/*
 * Creates the four archives first, fixing their order, then lets each content part add files;
 * later parts replace equal paths.
 */
#include "tools/mkdata/dataset.h"

void AddDemoData(DataSet& data) {
  for (const char* a : {"vk.dat", "zd.dat", "vk.cnf", "menufx.dat"}) data.Get(a);
  AddConfigData(data);
  AddPictureData(data);
  AddModelData(data);
  AddSoundData(data);
  AddVehicleData(data);
  AddSplashData(data);
  AddHeistData(data);
  AddRoadData(data);
  AddMenuData(data);
  AddLobbyData(data);
  AddRacePictureData(data);
}
