// What a heist pays and what it writes into the career: the payout list of
// the success page (rows, values, positions and delays), the unlock bit of
// the city, the crime diary lines and the city names they use.
//
// The payout is worked out in single-precision floats, in this order:
//   ((carValue - damage) x (city + 2)) + 300 mint + 100 high score
//   + 250 toughness + 50 per police car wrecked.
// The message panel draws the rows; this file only computes them, so the
// figures can be checked without a screen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CareerState;

// The payout input that the race fills during a heist (one per heist).
struct RaceResult {
  int32_t copCarsWrecked = 0;
  uint8_t mintCondition = 1;  // no damage at all
  uint8_t highScore = 0;      // the time beats the city's third hall-of-fame time
  uint8_t toughness = 0;      // a wheel reached damage level 2
  float carValue = 0.0f;
  float damage = 0.0f;        // in credits, never above carValue
  float multiplier = 1.0f;    // city + 2, written when the success page is built

  void Reset();
};

// "Aberdeen" .. "Liverpool" for cities 0..9, "" for any other number.
const char* CityName(int city);
// The EndMenu line that offers the next city: "Go to Hull." for city 0 ..
// "Go to Liverpool." for city 8; null for 9 and any other number.
const char* NextCityLine(int city);

// The crime diary lines, each the fixed text followed by the city's name.
std::string DiaryAttempting(int city);  // "Crime Diary: Attempting heist in "
std::string DiarySuccessful(int city);  // "Crime Diary: Successful heist in "
std::string DiaryCaught(int city);      // "Crime Diary: Caught by police in "
std::string DiaryAborted(int city);     // "Crime Diary: Aborted heist in "
std::string DiaryAbandoned(int city);   // "Crime Diary: Abandoned heist in "
// Writes a diary line into the career (cut to fit its 255 bytes).
void SetCrimeDiary(CareerState* career, const std::string& line);

// The unlock bit a success in a city earns: 0x20000 << city for 0..8, else 0.
uint32_t CityDoneBit(int city);

// One line of the payout list. A row has a label at x = 110 and a value that
// ends at x = 530 (the panel right-aligns it with the font's text width).
struct PayoutRow {
  int y = 0;
  std::string label;  // may be empty (the rule under the multiplier)
  std::string value;  // may be empty (the cash line has only a label)
  float endScale = 0.75f;
  int delay = 0;      // 12350 + 4 y, in milliseconds
  bool alignValue = true;
};

struct Payout {
  float blackMarketValue = 0.0f;  // (carValue - damage) x multiplier
  float total = 0.0f;             // with every bonus
  float multiplier = 0.0f;
  std::vector<PayoutRow> rows;    // in drawing order
  int totalRowY = 0;
  int cashRowY = 0;
};

// The row delay rule of the payout list.
inline int PayoutRowDelay(int y) { return 12350 + 4 * y; }

// Works out the payout list for a result and a city (pure). The last row
// shows cashAfter, the career's cash once the total is paid.
Payout ComputePayout(const RaceResult& result, int city, float cashAfter);

// The success page's work on the career, in its order: steals succeeded + 1
// and the diary line; the multiplier (city + 2) into the result; the city's
// unlock bit; cash and total payout + the total, and the largest heist when
// the total beats it. Returns the list to show. A null career pays nothing
// and returns the list with cash 0.
Payout PayHeist(CareerState* career, RaceResult* result, int city);
