// The parts of the menus' demo data: the menu pictures, the showroom of car
// selection and the two logo intros.
#pragma once

struct DataSet;

void AddMenuPictureData(DataSet& data);
void AddLogoIntroData(DataSet& data);
void AddShowroomData(DataSet& data);
