// The sound list and the 48 sound slots.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/data_path.h"
#include "media/sound.h"
#include "platform/audio.h"
#include "race/career.h"
#include "race/sound_list.h"
#include "tools/mkdata/content_sounds.h"
#include "tools/mkdata/wav_writer.h"

namespace {

void WriteFile(const std::string& path, const std::string& text) {
  // Binary mode keeps the line ends exactly as the tests spell them, a lone CR included. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> Beep() {
  WavSpec desc;
  // The samples are one constant level; the tests ask whether a file loads and plays, not how it
  // sounds.
  return WriteWav(desc, std::vector<float>(2000, 0.25f));
}

// A data folder whose "zd.dat" is a plain folder standing in for the archive.
class SoundListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last 0 keeps a driver already chosen in the environment. Otherwise the dummy driver lets
    // the tests run on a machine without a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name is part of the path, so tests running side by side do not overwrite each
    // other's lists.
    folder = std::string(KR_TEST_DIR) + "/soundlist_" + info->name();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);  // nothing left from an earlier run (a saved career)
    mkdir(folder.c_str(), 0755);
    mkdir((folder + "/zd.dat").c_str(), 0755);
    mkdir((folder + "/zd.dat/snd").c_str(), 0755);
    SetDataFolder(folder);
    // The pointer is null when no audio device could be opened. Pausing keeps a short sample from
    // running out while a test asks whether it is playing.
    if (AudioDevice* d = GetSoundDevice()->audio) d->Pause(true);
  }
  void TearDown() override {
    SetSoundsEnabled(0);
    // Tests that call LoadSoundList directly fill the slots without going through
    // SetSoundsEnabled(1), so the slots are emptied here as well. The loop variable is a reference
    // to the pointer: without that, the array would keep dangling addresses for the next test.
    for (SoundSample*& s : gSoundSlots) {
      delete s;
      s = nullptr;
    }
    SetDataFolder("");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  void List(const std::string& text) { WriteFile(folder + "/zd.dat/esound.txt", text); }
  void Wav(const std::string& name) { WriteBytes(folder + "/zd.dat/snd/" + name, Beep()); }
  std::string folder;
};

TEST(SoundSlotOfKey, KeysAndSlots) {
  struct Case {
    char type, key;
    int slot;
  };
  // S keys run 1 to 9, then 0, for slots 0 to 9, and A to Q for 10 to 26. From R on one more is
  // added: R is letter 17, and 17 + 11 = 28. V keys A to H give 37 to 44. Other pairs, lower case
  // included, give -1.
  const Case cases[] = {
      {'S', '1', 0},  {'S', '3', 2},  {'S', '9', 8},  {'S', '0', 9},  {'S', 'A', 10}, {'S', 'B', 11},
      {'S', 'P', 25}, {'S', 'Q', 26}, {'S', 'R', 28}, {'S', 'S', 29}, {'S', 'V', 32}, {'S', 'W', 33},
      {'S', 'Z', 36}, {'V', 'A', 37}, {'V', 'G', 43}, {'V', 'H', 44}, {'V', 'I', -1}, {'V', '1', -1},
      {'S', 'a', -1}, {'S', '-', -1}, {'F', '1', -1}, {'X', 'A', -1},
  };
  for (const Case& c : cases) EXPECT_EQ(SoundSlotOfKey(c.type, c.key), c.slot) << c.type << c.key;
  // No key names slot 27 or 45 to 47.
  for (char type : {'S', 'V'})
    for (int k = 0; k < 256; ++k) {
      // Where char is signed, char(k) is negative from 128 on, so this also covers keys that would
      // be bad table indexes. A refused key gives -1, which passes both checks.
      int slot = SoundSlotOfKey(type, char(k));
      EXPECT_NE(slot, 27);
      EXPECT_LT(slot, 45);
    }
}

TEST(IsSpeechSlot, TheSpeechSlots) {
  std::vector<int> speech;
  // The range starts one below the first slot and ends one above the last, so numbers outside the
  // table are asked about too and must not count as speech.
  for (int s = -1; s <= 48; ++s)
    if (IsSpeechSlot(s)) speech.push_back(s);
  EXPECT_EQ(speech, (std::vector<int>{25, 26, 28, 29, 30, 31, 32, 37, 38, 39, 40, 41, 42, 43}));
}

TEST(GetSoundSlot, OutOfRangeAndEmptyAreTheSilentSample) {
  // A caller gets a sample for any number, never null, and may call Play or IsPlaying on it
  // straight away; on the silent sample both answer 0.
  EXPECT_EQ(GetSoundSlot(48), &gSilentSample);
  EXPECT_EQ(GetSoundSlot(-1), &gSilentSample);
  EXPECT_EQ(GetSoundSlot(5), &gSilentSample);  // nothing loaded
  EXPECT_EQ(gSilentSample.IsReady(), 0);
  EXPECT_EQ(gSilentSample.Play(), 0);
  EXPECT_EQ(gSilentSample.IsPlaying(), 0);
}

TEST_F(SoundListTest, LinesNameTheirSlots) {
  Wav("a.wav");
  Wav("b.wav");
  Wav("c.wav");
  Wav("d.wav");
  // A valid line is a dash, two key characters, a blank and a file name, or a number for the F
  // keys. The bad lines stand between good ones to show that one of them does not stop the rest
  // from being read.
  List("A comment line\r\n"
       "-S3 zd.dat/snd/a.wav\r\n"
       "-S0 zd.dat/snd/b.wav   \t\n"  // trailing blanks dropped
       "-SR zd.dat/snd/c.wav\r"        // a lone CR ends a line too
       "-VA zd.dat/snd/d.wav\n"
       "-SX\n"                         // too short: ignored
       "-S5 zd.dat/snd/missing.wav\n"
       "-SZ zd.dat/snd/this_name_is_far_too_long_for_its_slot_01234567.wav\n"
       "-QQ zd.dat/snd/a.wav\n"        // unknown key
       " -S1 zd.dat/snd/a.wav\n"       // does not begin with the dash
       "-F1 12\n-F6   -7\n-F7 99\n");
  LoadSoundList("zd.dat/esound.txt");
  EXPECT_STREQ(gSoundSlotNames[2], "zd.dat/snd/a.wav");
  EXPECT_STREQ(gSoundSlotNames[9], "zd.dat/snd/b.wav");
  EXPECT_STREQ(gSoundSlotNames[28], "zd.dat/snd/c.wav");
  EXPECT_STREQ(gSoundSlotNames[27], "");
  EXPECT_STREQ(gSoundSlotNames[37], "zd.dat/snd/d.wav");
  // The line itself is valid, so the name is kept even though the file does not exist. A name that
  // is too long is refused earlier and leaves both the name and the sample empty.
  EXPECT_STREQ(gSoundSlotNames[4], "zd.dat/snd/missing.wav");
  EXPECT_STREQ(gSoundSlotNames[36], "");  // refused
  EXPECT_STREQ(gSoundSlotNames[0], "");
  EXPECT_EQ(gSoundListValues[0], 12);
  // F keys count from 1 and the values from 0, so F6 lands in entry 5. Blanks before the number
  // are skipped and its sign is kept.
  EXPECT_EQ(gSoundListValues[5], -7);
  for (int slot : {2, 9, 28, 37}) {
    ASSERT_NE(gSoundSlots[slot], nullptr) << slot;
    EXPECT_EQ(gSoundSlots[slot]->IsReady(), 1) << slot;
    EXPECT_EQ(GetSoundSlot(slot), gSoundSlots[slot]) << slot;
  }
  // A sample file that cannot be read leaves a silent sample in its slot.
  ASSERT_NE(gSoundSlots[4], nullptr);
  EXPECT_EQ(gSoundSlots[4]->IsReady(), 0);
  for (int slot : {0, 27, 36, 45, 47}) {
    EXPECT_EQ(gSoundSlots[slot], nullptr) << slot;
    EXPECT_EQ(GetSoundSlot(slot), &gSilentSample) << slot;
  }
}

TEST_F(SoundListTest, SpeechSlotsAreSilentWhileSpeechIsOff) {
  Wav("a.wav");
  // By the key rule T is slot 30, L is 21, VC is 39 and VH is 44. The first and third are speech,
  // the other two are not, so one list covers both kinds.
  List("-ST zd.dat/snd/a.wav\n-SL zd.dat/snd/a.wav\n-VC zd.dat/snd/a.wav\n-VH zd.dat/snd/a.wav\n");
  SetSoundsEnabled(1);
  const int slots[] = {SlotCaught, SlotCrashHeavy, SlotPoliceLine3, SlotCheatAccepted};
  for (int slot : slots) EXPECT_NE(GetSoundSlot(slot), &gSilentSample) << slot;  // no career: speech on
  std::string program = folder + "/kestrelrun";
  gCareerState = new CareerState(program.c_str());
  ASSERT_EQ(gCareerState->GetSpeechOn(), 1);
  for (int slot : slots) EXPECT_NE(GetSoundSlot(slot), &gSilentSample) << slot;
  // The switch is read at each GetSoundSlot call. The samples stay loaded, and turning speech off
  // takes effect without reading the list again.
  gCareerState->speechOn = 0;
  EXPECT_EQ(GetSoundSlot(SlotCaught), &gSilentSample);
  EXPECT_EQ(GetSoundSlot(SlotPoliceLine3), &gSilentSample);
  EXPECT_EQ(GetSoundSlot(SlotCrashHeavy), gSoundSlots[SlotCrashHeavy]);
  EXPECT_EQ(GetSoundSlot(SlotCrashHeavy)->Play(), 1);
  EXPECT_EQ(GetSoundSlot(SlotCheatAccepted), gSoundSlots[SlotCheatAccepted]);  // not speech
  EXPECT_EQ(GetSoundSlot(SlotCaught)->Play(), 0);
  // The career is a global that GetSoundSlot looks at. Deleting it without clearing the pointer
  // would leave later tests reading freed memory.
  delete gCareerState;
  gCareerState = nullptr;
}

TEST_F(SoundListTest, NameLengthLimit) {
  const std::string prefix = "zd.dat/snd/";
  // The prefix has 11 characters and the ending 4, so 32 letters make 47. With the terminating
  // zero that is 48 bytes, the longest name that fits.
  std::string fits = prefix + std::string(47 - prefix.size() - 4, 'n') + ".wav";  // 47 characters
  std::string over = prefix + std::string(48 - prefix.size() - 4, 'o') + ".wav";  // 48
  ASSERT_EQ(fits.size(), 47u);
  WriteBytes(folder + "/" + fits, Beep());
  // The two blanks after the first name would bring it to 49 characters, so it passes only if they
  // are dropped before the length is checked. The longer file is not written, yet a null slot
  // still proves the refusal: a missing file alone would leave a silent sample there.
  List("-S1 " + fits + "  \n-S2 " + over + "\n");
  LoadSoundList("zd.dat/esound.txt");
  EXPECT_EQ(gSoundSlotNames[0], fits);
  ASSERT_NE(gSoundSlots[0], nullptr);
  EXPECT_EQ(gSoundSlots[0]->IsReady(), 1);
  EXPECT_STREQ(gSoundSlotNames[1], "");
  EXPECT_EQ(gSoundSlots[1], nullptr);
}

TEST_F(SoundListTest, MissingListChangesNothing) {
  Wav("a.wav");
  List("-S6 zd.dat/snd/a.wav\n");
  LoadSoundList("zd.dat/esound.txt");
  SoundSample* click = gSoundSlots[5];
  ASSERT_NE(click, nullptr);
  LoadSoundList("zd.dat/nosuchlist.txt");
  // Comparing the pointer, not just the name, shows that the sample was neither dropped nor loaded
  // a second time.
  EXPECT_EQ(gSoundSlots[5], click);
  EXPECT_STREQ(gSoundSlotNames[5], "zd.dat/snd/a.wav");
}

TEST_F(SoundListTest, EnabledOnceAndEmptiedAgain) {
  Wav("a.wav");
  Wav("b.wav");
  List("-S6 zd.dat/snd/a.wav\n");
  SetSoundsEnabled(1);
  EXPECT_EQ(gSoundsLoaded, 1);
  SoundSample* click = GetSoundSlot(SlotMenuClick);
  ASSERT_NE(click, &gSilentSample);
  List("-S6 zd.dat/snd/b.wav\n-S7 zd.dat/snd/b.wav\n");
  SetSoundsEnabled(1);  // already loaded: the list is not read again
  EXPECT_EQ(GetSoundSlot(SlotMenuClick), click);
  EXPECT_EQ(GetSoundSlot(SlotMenuLeave), &gSilentSample);
  // The sample is left playing on purpose: switching sounds off has to cope with one in use. The
  // click pointer must not be used after that call.
  ASSERT_EQ(click->Play(), 1);
  SetSoundsEnabled(0);
  EXPECT_EQ(gSoundsLoaded, 0);
  for (SoundSample* s : gSoundSlots) EXPECT_EQ(s, nullptr);
  EXPECT_EQ(GetSoundSlot(SlotMenuClick), &gSilentSample);
  SetSoundsEnabled(1);  // and loads the new list
  EXPECT_NE(GetSoundSlot(SlotMenuLeave), &gSilentSample);
}

TEST_F(SoundListTest, StopAllSoundsStopsThePlayingOnes) {
  Wav("a.wav");
  List("-S1 zd.dat/snd/a.wav\n-SW zd.dat/snd/a.wav\n-SB zd.dat/snd/a.wav\n");
  SetSoundsEnabled(1);
  // S1, SW and SB fill the engine, race loop and ambient slots. One sample loops, one plays once
  // and the third is not started, so stopping has to handle an idle sample as well.
  GetSoundSlot(SlotEngine)->SetLoop(1);
  ASSERT_EQ(GetSoundSlot(SlotEngine)->Play(), 1);
  ASSERT_EQ(GetSoundSlot(SlotRaceLoop1)->Play(), 1);
  StopAllSounds();
  for (int slot : {SlotEngine, SlotRaceLoop1, SlotAmbient1}) EXPECT_EQ(GetSoundSlot(slot)->IsPlaying(), 0) << slot;
}

TEST_F(SoundListTest, CorruptListsAreSafe) {
  // A fixed seed makes each round build the same text on each run, so a failure can be repeated.
  // The unsigned arithmetic simply wraps on overflow.
  uint32_t seed = 99;
  for (int round = 0; round < 200; ++round) {
    std::string text;
    // Lengths grow by 7 a round and wrap at 600, starting with an empty list: round 85 has 595
    // characters and round 86 has 2.
    int n = round * 7 % 600;
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245 + 12345;
      int r = (seed >> 16) & 0xFF;
      // Dashes, key letters and line ends are made far more frequent than chance would have them,
      // so that many lines get past the first checks. The remaining values include bytes above
      // 127.
      text += r < 40 ? '-' : r < 60 ? 'S' : r < 70 ? 'V' : r < 90 ? '\n' : r < 100 ? '\r' : char(r);
    }
    List(text);
    LoadSoundList("zd.dat/esound.txt");
    // Reading the name as a string goes on to the first zero byte, so a length under 48 shows that
    // the terminator was kept.
    for (auto& name : gSoundSlotNames) ASSERT_LT(std::string(name).size(), 48u);
  }
  // The second line has no line end, so the end of the file has to close it. Its 3000-character
  // name is far over the limit and must leave the name empty.
  List(std::string(5000, 'x') + "\n-S1 " + std::string(3000, 'y'));  // overlong lines
  LoadSoundList("zd.dat/esound.txt");
  EXPECT_STREQ(gSoundSlotNames[0], "");
}

// The demo data set names a playable sample for every slot the game plays.
TEST(DemoSounds, EverySlotTheGamePlaysLoads) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SetDataFolder(KR_BIN_DIR);
  SetSoundsEnabled(1);
  const int played[] = {SlotEngine,        SlotMenuClick,     SlotMenuLeave,    SlotHighSpeedLoop,  SlotLowSpeedLoop,
                        SlotAmbient1,      SlotAmbient2,      SlotAmbient3,     SlotAmbient4,       SlotAmbient5,
                        SlotHardLanding,   SlotCrashLightA,   SlotCrashMediumA, SlotCrashMediumB,   SlotCrashHeavy,
                        SlotCrashLightB,   SlotCarSelectSpeech, SlotRaceEnter,  SlotRaceGo,         SlotPoliceNear,
                        SlotCaught,        SlotJobDone,       SlotRaceLoop1,    SlotRaceLoop2,      SlotRaceLoop3,
                        SlotRaceLoop4,     SlotPoliceLine1,   SlotPoliceLine2,  SlotPoliceLine3,    SlotPoliceLine4,
                        SlotPoliceLine5,   SlotPoliceLine6,   SlotPoliceLine7,  SlotCheatAccepted};
  for (int slot : played) {
    SoundSample* s = GetSoundSlot(slot);
    // This is checked before IsReady so that a slot with no line in the list is told apart from a
    // slot whose file could not be read. No career exists here, so the speech slots are answered
    // too.
    ASSERT_NE(s, &gSilentSample) << slot;
    EXPECT_EQ(s->IsReady(), 1) << slot << " " << gSoundSlotNames[slot];
  }
  // The loops whose frequency the game changes are near 11 kHz.
  for (int slot : {SlotEngine, SlotRaceLoop1, SlotRaceLoop2, SlotRaceLoop3, SlotRaceLoop4})
    EXPECT_NEAR(GetSoundSlot(slot)->voice->frequency, 11025, 500) << slot;
  // The table and the list above must be of equal length: a sound added to only one of them fails
  // here.
  EXPECT_EQ(int(DemoSoundTable().size()), int(sizeof played / sizeof played[0]));
  SoundSample music("zd.dat/music.wav");
  EXPECT_EQ(music.IsReady(), 1);
  SetSoundsEnabled(0);
  SetDataFolder("");
}

TEST(DemoSounds, SpeechWithoutTheSynthesiserIsATone) {
  std::vector<uint8_t> wav = SpeechWav("Go, go, go!", false, false);
  WavInfo info;
  // The null last argument shows that ParseWav can be used for the header values alone.
  ASSERT_TRUE(ParseWav(wav.data(), wav.size(), &info, nullptr));
  EXPECT_EQ(info.sampleRate, 11025);
  EXPECT_EQ(info.bitsPerSample, 8);
  EXPECT_GT(info.dataLength, 1000u);
  std::vector<uint8_t> radio = SpeechWav("Roadblock is in position.", true, false);
  ASSERT_TRUE(ParseWav(radio.data(), radio.size(), &info, nullptr));
}

}  // namespace
