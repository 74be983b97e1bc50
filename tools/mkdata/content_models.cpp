/*
 * Supplies a do-nothing step: the data set passed in stays unchanged.
 */
#include "tools/mkdata/dataset.h"

void AddModelData(DataSet&) {}
