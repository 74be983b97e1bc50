#include "tools/mkdata/dataset.h"

void AddSoundData(DataSet&) {}
