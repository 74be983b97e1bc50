// The demo data set: every file the game reads, by archive, before it is
// written out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DataFile {
  std::string path;  // member path inside the archive, '/' separators
  std::vector<uint8_t> bytes;
};

struct DataSet {
  // Archive file name ("vk.dat", "zd.dat", "vk.cnf", "menufx.dat") and its members.
  struct Archive {
    std::string name;
    std::vector<DataFile> files;
  };
  std::vector<Archive> archives;

  // Adds (or replaces) one member.
  void Add(const std::string& archive, const std::string& path, std::vector<uint8_t> bytes);
  void AddText(const std::string& archive, const std::string& path, const std::string& text);
  Archive& Get(const std::string& archive);
};

// Each part of the game adds its own files.
// Everything but the fonts, in the order mkdata writes it (tests build their
// data sets from it too).
void AddDemoData(DataSet& data);
void AddConfigData(DataSet& data);   // car tuning, tracks, track AI
void AddPictureData(DataSet& data);  // pictures, fonts, pointer, backgrounds
void AddModelData(DataSet& data);    // 3DS models
void AddSoundData(DataSet& data);    // sound list, samples, music
void AddFontData(DataSet& data);     // font strips, the mouse pointer, the menu icons
void AddVehicleData(DataSet& data);  // the vehicles' models and pictures
void AddSplashData(DataSet& data);   // the splash picture and its mask
void AddHeistData(DataSet& data);    // the in-game icons of the message panel
void AddRoadData(DataSet& data);     // road sections, roadside models, race textures
void AddMenuData(DataSet& data);     // menu pictures, the showroom, the logo intros
void AddLobbyData(DataSet& data);    // the network lobby's logo and backgrounds
void AddRacePictureData(DataSet& data);  // flares, shadow, sky, smoke, speedometer

// Writes the four archives into the folder; false (with a line on standard
// error) when one cannot be written.
bool WriteDataSet(const DataSet& data, const std::string& folder);
