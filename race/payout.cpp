/*
 * Turns a heist's result into the rows of the payout list and books the money in the career.
 * PayHeist updates the career's counter, diary and unlock bit, then calls ComputePayout once for
 * the total and once more to show the resulting cash. ComputePayout changes nothing outside the
 * Payout it returns, so it can be repeated freely, while each PayHeist call with a career pays
 * again.
 */
#include "race/payout.h"

#include <cstdio>
#include <cstring>

#include "race/career.h"

// These values match the defaults in the struct, so a reset result equals a new one; change both
// together. Mint condition starts at 1, so a result left untouched still earns that bonus.
void RaceResult::Reset() {
  copCarsWrecked = 0;
  mintCondition = 1;
  highScore = 0;
  toughness = 0;
  carValue = 0.0f;
  damage = 0.0f;
  multiplier = 1.0f;
}

namespace {

const char* const kCityNames[10] = {"Aberdeen",    "Hull",     "Port Talbot", "Plymouth", "Harwich",
                                    "Southampton", "Newhaven", "Dover",       "Ramsgate", "Liverpool"};

// The spelling of the fifth line is the one the page has always shown.
const char* const kNextCityLines[9] = {"Go to Hull.",    "Go to Port Talbot.", "Go to Plymouth.",
                                       "Go to Harwich.", "Go to Southhampton.", "Go to Newhaven.",
                                       "Go to Dover.",   "Go to Ramsgate.",     "Go to Liverpool."};

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void AddRow(Payout* p, int y, std::string label, std::string value, float endScale, int delay,
            bool alignValue = true) {
  PayoutRow row;
  row.y = y;
  row.label = std::move(label);
  row.value = std::move(value);
  row.endScale = endScale;
  row.delay = delay;
  row.alignValue = alignValue;
  p->rows.push_back(std::move(row));
}

}  // namespace

const char* CityName(int city) { return city >= 0 && city < 10 ? kCityNames[city] : ""; }

const char* NextCityLine(int city) { return city >= 0 && city < 9 ? kNextCityLines[city] : nullptr; }

std::string DiaryAttempting(int city) { return std::string("Crime Diary: Attempting heist in ") + CityName(city); }
std::string DiarySuccessful(int city) { return std::string("Crime Diary: Successful heist in ") + CityName(city); }
std::string DiaryCaught(int city) { return std::string("Crime Diary: Caught by police in ") + CityName(city); }
std::string DiaryAborted(int city) { return std::string("Crime Diary: Aborted heist in ") + CityName(city); }
std::string DiaryAbandoned(int city) { return std::string("Crime Diary: Abandoned heist in ") + CityName(city); }

void SetCrimeDiary(CareerState* career, const std::string& line) {
  if (!career) return;
  size_t n = line.size() < sizeof career->crimeDiary - 1 ? line.size() : sizeof career->crimeDiary - 1;
  // Clearing the whole buffer first removes the tail of a longer earlier line and leaves a zero
  // after the text, as n stops one byte short of the size.
  std::memset(career->crimeDiary, 0, sizeof career->crimeDiary);
  std::memcpy(career->crimeDiary, line.data(), n);
}

uint32_t CityDoneBit(int city) { return city >= 0 && city <= 8 ? 0x20000u << city : 0u; }

// The bonuses are added after the multiplication, so the city does not scale them. Value 1000,
// damage 200 and city 1 give 800 * 3 = 2400, and the mint bonus makes it 2700.
Payout ComputePayout(const RaceResult& result, int city, float cashAfter) {
  Payout p;
  float total = result.carValue;
  AddRow(&p, 86, "Original Value", Format("%.0f", result.carValue), 0.75f, PayoutRowDelay(86));
  total = total - result.damage;
  AddRow(&p, 106, "Damage", Format("- %.0f", result.damage), 0.75f, PayoutRowDelay(106));
  float multiplier = float(city) + 2.0f;
  p.multiplier = multiplier;
  total = total * multiplier;
  AddRow(&p, 126, "Difficulty Multiplier", Format("* %.2f", multiplier), 0.75f, PayoutRowDelay(126));
  // The rule borrows the delay of row 126 (12854 ms), so it sets off together with the multiplier.
  AddRow(&p, 136, "", "------------", 0.75f, PayoutRowDelay(126));
  AddRow(&p, 146, "Black Market Value", Format("%.1f", total), 0.75f, PayoutRowDelay(146));
  p.blackMarketValue = total;

  // Each bonus steps y down by 20 before adding its row, so a bonus that does not apply leaves no
  // hole. With mint alone the bonus is at 186, the total at 226 and the cash at 266.
  int y = 166;
  if (result.mintCondition) {
    y += 20;
    AddRow(&p, y, "Mint Condition Bonus", "+300", 0.75f, PayoutRowDelay(y));
    total = total + 300.0f;
  }
  if (result.highScore) {
    y += 20;
    AddRow(&p, y, "High Score Bonus", "+100", 0.75f, PayoutRowDelay(y));
    total = total + 100.0f;
  }
  if (result.toughness) {
    y += 20;
    AddRow(&p, y, "Toughness Bonus", "+250", 0.75f, PayoutRowDelay(y));
    total = total + 250.0f;
  }
  if (result.copCarsWrecked > 0) {
    y += 20;
    char label[64];
    std::snprintf(label, sizeof label, "Cop Car Bounty %d * 50", result.copCarsWrecked);
    float bounty = float(result.copCarsWrecked) * 50.0f;
    AddRow(&p, y, label, Format("+%.0f", bounty), 0.75f, PayoutRowDelay(y));
    total = total + bounty;
  }
  p.total = total;

  p.totalRowY = y + 40;
  AddRow(&p, p.totalRowY, "Payment Total:", Format("%.1f Cr", total), 0.85f, PayoutRowDelay(p.totalRowY));
  p.cashRowY = p.totalRowY + 40;
  AddRow(&p, p.cashRowY, Format("Your Cash: %.1f Cr", cashAfter), "", 0.95f, PayoutRowDelay(p.cashRowY),
         false);
  return p;
}

Payout PayHeist(CareerState* career, RaceResult* result, int city) {
  RaceResult none;
  // A null result is replaced by a default one, which has no car value but still the mint bonus,
  // so it pays 300.
  if (!result) result = &none;
  if (career) {
    career->stealsSucceeded += 1;
    SetCrimeDiary(career, DiarySuccessful(city));
  }
  result->multiplier = float(city) + 2.0f;
  if (career) career->unlockFlags |= CityDoneBit(city);
  // The total does not depend on the cash, so work it out first and show
  // the new cash in the last row.
  Payout p = ComputePayout(*result, city, 0.0f);
  if (!career) return p;
  career->cash += p.total;
  career->totalPayout += p.total;
  if (p.total > career->largestHeist) career->largestHeist = p.total;
  return ComputePayout(*result, city, career->cash);
}
