// temporary: removed when the car assembly lands
#include "race/car_assembly.h"

int BuildCarModelSet(CarModelSet*, ThreeDSModel*, ThreeDSModel*, ThreeDSModel*, Texture*, int, float) { return 0; }

int PrepareLodModel(ThreeDSModel*, int, float) { return 0; }
