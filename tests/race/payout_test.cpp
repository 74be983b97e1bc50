// The payout list of the success page and what a heist writes into the career.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "race/career.h"
#include "race/payout.h"

namespace {

// Starts from Reset, so the multiplier stays at 1 until the code under test writes its own. The
// flags are passed as int to keep the calls short and narrowed to uint8_t here; the tests pass
// only 0 or 1.
RaceResult Result(float value, float damage, int mint, int high, int tough, int cops) {
  RaceResult r;
  r.Reset();
  r.carValue = value;
  r.damage = damage;
  r.mintCondition = uint8_t(mint);
  r.highScore = uint8_t(high);
  r.toughness = uint8_t(tough);
  r.copCarsWrecked = cops;
  return r;
}

// Rows are found by their y on the page, because their index shifts with the number of bonuses.
// The first match wins and a missing row gives null. The pointer reaches into p.rows, so it is
// good only while that Payout lives.
const PayoutRow* RowAt(const Payout& p, int y) {
  for (const PayoutRow& row : p.rows)
    if (row.y == y) return &row;
  return nullptr;
}

TEST(RaceResult, ResetGivesAMintCarWorthNothing) {
  // Every field is first given a value that differs from its reset value, so a field that Reset
  // skipped would show up.
  RaceResult r;
  r.copCarsWrecked = 5;
  r.mintCondition = 0;
  r.highScore = r.toughness = 1;
  r.carValue = r.damage = 9;
  r.multiplier = 3;
  r.Reset();
  EXPECT_EQ(r.copCarsWrecked, 0);
  EXPECT_EQ(r.mintCondition, 1);
  EXPECT_EQ(r.highScore, 0);
  EXPECT_EQ(r.toughness, 0);
  EXPECT_EQ(r.carValue, 0.0f);
  EXPECT_EQ(r.damage, 0.0f);
  EXPECT_EQ(r.multiplier, 1.0f);
}

// One heist and its two expected sums. blackMarket is (value - damage) * (city + 2); total adds
// the bonuses: 300 for mint, 100 for high score, 250 for toughness and 50 for each cop car. With
// city 1, value 3000, all flags and 2 cops: 3000 * 3 = 9000, then 300 + 100 + 250 + 100 gives
// 9750.
struct PayoutCase {
  int city;
  float value, damage;
  int mint, high, tough, cops;
  float blackMarket, total;
};

class PayoutTable : public ::testing::TestWithParam<PayoutCase> {};

TEST_P(PayoutTable, TotalsFollowTheFormula) {
  const PayoutCase& c = GetParam();
  // The last argument is the cash printed in the bottom row. It takes no part in the sums, so 0
  // will do here.
  Payout p = ComputePayout(Result(c.value, c.damage, c.mint, c.high, c.tough, c.cops), c.city, 0.0f);
  EXPECT_FLOAT_EQ(p.multiplier, float(c.city) + 2.0f);
  EXPECT_FLOAT_EQ(p.blackMarketValue, c.blackMarket);
  EXPECT_FLOAT_EQ(p.total, c.total);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, PayoutTable,
    ::testing::Values(PayoutCase{0, 1250, 0, 1, 0, 0, 0, 2500, 2800},        // Aberdeen, mint only
                      PayoutCase{4, 1600, 0, 1, 1, 0, 3, 9600, 10150},       // Harwich, three cops
                      PayoutCase{9, 1000, 0, 0, 0, 0, 0, 11000, 11000},      // Liverpool: * 11
                      PayoutCase{2, 2000, 500, 0, 0, 1, 0, 6000, 6250},      // damaged, a tyre off
                      PayoutCase{1, 3000, 0, 1, 1, 1, 2, 9000, 9750}));      // every bonus

TEST(Payout, AberdeenRowsReadAsThePageShowsThem) {
  // The 2800 is the player's cash with the payment already in it. ComputePayout prints it as given
  // and does not add the total to it.
  Payout p = ComputePayout(Result(1250, 0, 1, 0, 0, 0), 0, 2800.0f);
  struct Expect {
    int y;
    const char* label;
    const char* value;
  } rows[] = {{86, "Original Value", "1250"},        {106, "Damage", "- 0"},
              {126, "Difficulty Multiplier", "* 2.00"}, {136, "", "------------"},
              {146, "Black Market Value", "2500.0"},  {186, "Mint Condition Bonus", "+300"},
              {226, "Payment Total:", "2800.0 Cr"},   {266, "Your Cash: 2800.0 Cr", ""}};
  // This must be an ASSERT: the loop below indexes the expected table by p.rows.size(), so a
  // longer list would read past the table's end.
  ASSERT_EQ(p.rows.size(), sizeof rows / sizeof rows[0]);
  for (size_t i = 0; i < p.rows.size(); ++i) {
    EXPECT_EQ(p.rows[i].y, rows[i].y) << i;
    EXPECT_EQ(p.rows[i].label, rows[i].label) << i;
    EXPECT_EQ(p.rows[i].value, rows[i].value) << i;
  }
  // The rule under the multiplier flies with the multiplier's row.
  EXPECT_EQ(RowAt(p, 136)->delay, 12350 + 4 * 126);
  // A row normally starts at 12350 + 4 * y, here 12934, so lower rows come in later. The rule at y
  // 136 is the exception and borrows y 126, which gives 12854 in place of 12894.
  EXPECT_EQ(RowAt(p, 146)->delay, 12350 + 4 * 146);
  // The cash line carries its amount inside the label and has an empty value, so there is no value
  // to align.
  EXPECT_FALSE(p.rows.back().alignValue);
  EXPECT_FLOAT_EQ(RowAt(p, 226)->endScale, 0.85f);
  EXPECT_FLOAT_EQ(p.rows.back().endScale, 0.95f);
  EXPECT_FLOAT_EQ(RowAt(p, 86)->endScale, 0.75f);
}

TEST(Payout, BonusRowsStackTwentyApart) {
  // With all four bonuses the rows fill 186 to 246 in steps of 20. The total stands 40 below the
  // last one, at 286, and the cash 40 below that, at 326.
  Payout all = ComputePayout(Result(1000, 0, 1, 1, 1, 4), 3, 0.0f);
  const char* labels[] = {"Mint Condition Bonus", "High Score Bonus", "Toughness Bonus", "Cop Car Bounty 4 * 50"};
  int ys[] = {186, 206, 226, 246};
  for (int i = 0; i < 4; ++i) {
    const PayoutRow* row = RowAt(all, ys[i]);
    ASSERT_NE(row, nullptr) << ys[i];
    EXPECT_EQ(row->label, labels[i]);
    EXPECT_EQ(row->delay, 12350 + 4 * ys[i]);
  }
  EXPECT_EQ(RowAt(all, 246)->value, "+200");
  EXPECT_EQ(all.totalRowY, 286);
  EXPECT_EQ(all.cashRowY, 326);
  EXPECT_EQ(RowAt(all, 286)->delay, 12350 + 4 * 286);

  // Without bonuses the list closes up: the total moves to 186 + 20 = 206 and no row is left at
  // 186.
  Payout none = ComputePayout(Result(1000, 10, 0, 0, 0, 0), 3, 0.0f);
  EXPECT_EQ(none.totalRowY, 206);
  EXPECT_EQ(none.cashRowY, 246);
  EXPECT_EQ(RowAt(none, 186), nullptr);
  EXPECT_EQ(RowAt(none, 106)->value, "- 10");
}

TEST(CityTexts, NamesNextCitiesAndDiaryLines) {
  EXPECT_STREQ(CityName(0), "Aberdeen");
  EXPECT_STREQ(CityName(5), "Southampton");
  EXPECT_STREQ(CityName(9), "Liverpool");
  // A city outside 0 to 9 gives an empty string and not null, so the result can be printed
  // unchecked.
  EXPECT_STREQ(CityName(10), "");
  EXPECT_STREQ(CityName(-1), "");
  EXPECT_STREQ(NextCityLine(0), "Go to Hull.");
  EXPECT_STREQ(NextCityLine(4), "Go to Southhampton.");
  EXPECT_STREQ(NextCityLine(8), "Go to Liverpool.");
  // The last city has no next one. Unlike CityName this returns null, so a caller has to test it
  // before printing.
  EXPECT_EQ(NextCityLine(9), nullptr);
  EXPECT_EQ(DiaryAttempting(2), "Crime Diary: Attempting heist in Port Talbot");
  EXPECT_EQ(DiarySuccessful(0), "Crime Diary: Successful heist in Aberdeen");
  EXPECT_EQ(DiaryCaught(7), "Crime Diary: Caught by police in Dover");
  EXPECT_EQ(DiaryAborted(8), "Crime Diary: Aborted heist in Ramsgate");
  EXPECT_EQ(DiaryAbandoned(1), "Crime Diary: Abandoned heist in Hull");
  // An unknown city keeps the fixed text and simply ends after "in ".
  EXPECT_EQ(DiaryAbandoned(12), "Crime Diary: Abandoned heist in ");
}

TEST(CityTexts, UnlockBitOpensTheNextCity) {
  // The bit is 1 << (17 + city): city 0 gives bit 17, city 8 gives bit 25. City 9 opens nothing,
  // so it gets 0 like the numbers out of range.
  EXPECT_EQ(CityDoneBit(0), 0x20000u);
  EXPECT_EQ(CityDoneBit(8), 0x2000000u);
  EXPECT_EQ(CityDoneBit(9), 0u);
  EXPECT_EQ(CityDoneBit(-1), 0u);
}

class PayHeistTest : public ::testing::Test {
 protected:
  CareerState career{nullptr};
  // The tests set only the fields they care about; the zero unlock flags, steal count and total
  // payout they count from come from MakeNewCareer.
  void SetUp() override { career.MakeNewCareer(); }
};

TEST_F(PayHeistTest, AberdeenSuccessEntersTheCareer) {
  career.cash = 100.0f;
  RaceResult r = Result(1250, 0, 1, 0, 0, 0);
  Payout p = PayHeist(&career, &r, 0);
  EXPECT_FLOAT_EQ(p.total, 2800.0f);
  // PayHeist also writes the multiplier back into the race result, which is why it takes a
  // pointer.
  EXPECT_FLOAT_EQ(r.multiplier, 2.0f);
  EXPECT_EQ(career.stealsSucceeded, 1);
  EXPECT_STREQ(career.crimeDiary, "Crime Diary: Successful heist in Aberdeen");
  EXPECT_EQ(career.unlockFlags, 0x20000u);
  EXPECT_FLOAT_EQ(career.cash, 2900.0f);
  EXPECT_FLOAT_EQ(career.totalPayout, 2800.0f);
  EXPECT_FLOAT_EQ(career.largestHeist, 2800.0f);
  // The cash row is built from the balance after payment: 100 + 2800 = 2900.
  EXPECT_EQ(p.rows.back().label, "Your Cash: 2900.0 Cr");
}

TEST_F(PayHeistTest, LiverpoolSetsNoBitAndASmallerHeistKeepsTheLargest) {
  // 50000 lies well above the 11000 this heist pays, so the record has to stay.
  career.largestHeist = 50000.0f;
  RaceResult r = Result(1000, 0, 0, 0, 0, 0);
  Payout p = PayHeist(&career, &r, 9);
  EXPECT_FLOAT_EQ(r.multiplier, 11.0f);
  EXPECT_FLOAT_EQ(p.total, 11000.0f);
  EXPECT_EQ(career.unlockFlags, 0u);
  EXPECT_FLOAT_EQ(career.largestHeist, 50000.0f);
}

TEST_F(PayHeistTest, AnEqualTotalLeavesTheLargestHeist) {
  career.largestHeist = 2800.0f;
  // totalPayout is a running sum, 1 + 2800 = 2801, while largestHeist is a maximum and stays at
  // 2800.
  career.totalPayout = 1.0f;
  RaceResult r = Result(1250, 0, 1, 0, 0, 0);
  PayHeist(&career, &r, 0);
  EXPECT_FLOAT_EQ(career.largestHeist, 2800.0f);
  EXPECT_FLOAT_EQ(career.totalPayout, 2801.0f);
}

TEST(Payout, NoCareerPaysNothingAndDoesNotCrash) {
  RaceResult r = Result(1250, 0, 1, 0, 0, 0);
  // With a null career the payout is still worked out and returned; only the writes to the career
  // drop out.
  Payout p = PayHeist(nullptr, &r, 0);
  EXPECT_FLOAT_EQ(p.total, 2800.0f);
  SetCrimeDiary(nullptr, "x");
}

TEST(Payout, ALongDiaryLineIsCutToFit) {
  CareerState career(nullptr);
  career.MakeNewCareer();
  SetCrimeDiary(&career, std::string(400, 'x'));
  // strlen also relies on the terminating zero, so the cut has to leave room for it after the 254
  // characters.
  EXPECT_EQ(std::strlen(career.crimeDiary), 254u);
}

}  // namespace
