// The race as the cars see it: the road under their wheels (the road
// geometry's ground height and off-road flag), the limiters of the block a
// car is on, and the race around them (the car slot being processed, the
// player's car, the race's chaotic generator and the sound slots). Set-up
// plugs these in for the length of a race; the cars drive on a flat road of
// their own otherwise.
#pragma once

// Plugs the race into the cars; Disconnect puts their own world back.
void ConnectRaceWorld();
void DisconnectRaceWorld();
