/*
 * Leaves the given data set as it was, adding no entries.
 */
#include "tools/mkdata/dataset.h"

void AddPictureData(DataSet&) {}
