#include "tools/mkdata/dataset.h"

void AddConfigData(DataSet&) {}
