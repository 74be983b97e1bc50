// mkdata FOLDER: writes the demo data set (vk.dat, zd.dat, vk.cnf, menufx.dat).
#include <cstdio>

#include "tools/mkdata/dataset.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdata FOLDER\n");
    return 2;
  }
  DataSet data;
  AddDemoData(data);
  AddFontData(data);  // drawn with FreeType, so only mkdata itself has it
  return WriteDataSet(data, argv[1]) ? 0 : 1;
}
