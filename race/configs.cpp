/*
 * Turns configuration texts into records of numbers that stay usable even when a file cannot be
 * read. Each record's constructor copies its path, sets defaults, reads the file whole and sends
 * the counting lines through ForEachConfigLine to its own ApplyLine, which picks a field by letter
 * and skips a line that does not fit. Numbers come from ParseFloat, directly or through
 * NthTokenFloat, and TruncToInt makes the table indexes. notLoaded drops to 0 only after the last
 * line has been applied. Finished car tunings are shared through a separate table of pointers, one
 * per vehicle type.
 */
#include "race/configs.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "media/lstream.h"
#include "platform/system.h"

namespace {

// Flushes after each line, so a message is not left in the output buffer if the program ends
// abruptly.
void WriteLine(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

// Keeps at most 127 characters: strncpy adds no NUL when the source fills its limit, so the
// cleared last byte supplies it. The constructors open the file by the path they were given, so a
// cut copy does not change which file is read.
void CopyPath(char (&dst)[128], const char* src) {
  std::memset(dst, 0, sizeof dst);
  if (src) std::strncpy(dst, src, sizeof dst - 1);
}

// Reads a configuration file whole; false (with a line) when it cannot be
// had or is empty.
bool ReadConfigFile(const char* path, std::vector<uint8_t>& bytes) {
  // A null path fails without a message, since the text below cannot be built from a null pointer.
  if (!path) return false;
  if (ReadWholeFile(path, bytes) && !bytes.empty()) return true;
  WriteLine(std::string("Config file \"") + path + "\" is missing or empty.");
  return false;
}

bool IsTokenSeparator(char c) { return c == ' ' || c == 8; }

float Clamp(float v, float lo, float hi) {
  if (v > hi) v = hi;
  if (v < lo) v = lo;
  return v;
}

CarTuning* gCarTuningSlots[kVehicleTypeCount];

}  // namespace

float ParseFloat(const char* text) {
  if (!text) return 0.0f;
  const char* p = text;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  const char* digits = p;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  size_t mantissa = size_t(p - digits);
  if (*p == '.') {
    ++p;
    const char* frac = p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    mantissa += size_t(p - frac);
  }
  // Without a single digit there is no number: "-", "." and "abc" all give 0 here.
  if (mantissa == 0) return 0.0f;
  if (*p == 'e' || *p == 'E') {
    // The exponent counts only when a digit follows it, so "2e+" stops after the 2 and reads as 2.
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (std::isdigit(static_cast<unsigned char>(*q))) {
      while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
      p = q;
    }
  }
  // from_chars takes no leading '+', and reads without regard to the locale.
  const bool negative = *start == '-';
  const char* first = (*start == '+' || *start == '-') ? start + 1 : start;
  double value = 0.0;
  std::from_chars_result r = std::from_chars(first, p, value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: saturate, or flush to zero.
    bool large = false;
    // A range error leaves value unchanged, so the text itself must tell the two cases apart:
    // 1e999 has a nonzero digit and no minus in its exponent and saturates, while 1e-999 becomes
    // 0.
    for (const char* c = first; c < p && *c != 'e' && *c != 'E'; ++c)
      if (*c >= '1' && *c <= '9') large = true;
    const char* e = first;
    while (e < p && *e != 'e' && *e != 'E') ++e;
    value = (large && e < p && e[1] != '-') ? DBL_MAX : 0.0;
  } else if (r.ec != std::errc()) {
    value = 0.0;
  }
  // The sign is held back until the return, so one bound serves both ends: -1e60 becomes -FLT_MAX.
  if (value > FLT_MAX) value = FLT_MAX;
  return float(negative ? -value : value);
}

// In "12 5 0.5", n = 2 skips 12 and 5 and gives 0.5. A run of separators counts as one, so a
// column cannot be left blank to mean 0.
float NthTokenFloat(const char* text, int n) {
  if (!text) return 0.0f;
  const char* p = text;
  while (*p && IsTokenSeparator(*p)) ++p;
  for (int i = 0; i < n; ++i) {
    if (!*p) return 0.0f;
    while (*p && !IsTokenSeparator(*p)) ++p;
    while (*p && IsTokenSeparator(*p)) ++p;
  }
  if (!*p) return 0.0f;
  return ParseFloat(p);
}

int TruncToInt(float value) {
  if (std::isnan(value)) return 0;
  // The literal rounds to 2147483648 as a float, so the cast at the end sees only values that fit
  // an int; casting one outside the range is undefined.
  if (value >= 2147483647.0f) return 2147483647;
  if (value <= -2147483648.0f) return int(-2147483647 - 1);
  return int(value);
}

void ForEachConfigLine(const std::vector<uint8_t>& bytes, const std::function<void(const char*, int)>& line) {
  char buffer[kConfigLineMax + 1 + 8];
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    size_t end = i;
    while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    size_t length = end - i;
    if (length > size_t(kConfigLineMax)) length = size_t(kConfigLineMax);
    // This length is that of the raw bytes. A zero byte can shorten the text afterwards, which is
    // why the ApplyLine methods test the length again.
    if (length > 3 && bytes[i] == '-') {
      // Clearing the whole buffer removes the previous line, which may have been longer, and
      // provides the zero bytes after the text.
      std::memset(buffer, 0, sizeof buffer);
      std::memcpy(buffer, &bytes[i], length);
      // A zero byte inside the line ends its text there.
      line(buffer, int(std::strlen(buffer)));
    }
    // Goes on from the true end of the line, not the shortened one, so the dropped tail is not
    // read as a line of its own.
    i = end;
    if (i < n && bytes[i] == '\r') ++i;
    if (i < n && bytes[i] == '\n') ++i;
  }
}

// ---- car tuning ----

CarTuning::CarTuning(const char* p) {
  // The path comes first because ApplyLine names it in its message.
  CopyPath(path, p);
  float* scalars[] = {A, B, E, F, G, H, I, J, K, L, O, T, Q, R};
  for (float* s : scalars) s[0] = s[1] = 0.0f;
  for (Vec2 (*curve)[4] : {P, S, C, D})
    for (int set = 0; set < 2; ++set)
      for (int i = 0; i < 4; ++i) curve[set][i] = Vec2(0.0f, 0.0f);
  // O and Q start at 1 instead of 0 and keep that for a set the file does not mention.
  O[0] = O[1] = 1.0f;
  Q[0] = Q[1] = 1.0f;
  notLoaded = 1;

  std::vector<uint8_t> bytes;
  if (!ReadConfigFile(p, bytes)) return;
  ForEachConfigLine(bytes, [this](const char* line, int length) { ApplyLine(line, length); });
  notLoaded = 0;
}

// "-1A 0.5" stores 0.5 in A[0], and "-2P3x 0.5" stores it in P[1][2].x. An unknown set, letter,
// point or coordinate leaves the tuning unchanged.
void CarTuning::ApplyLine(const char* line, int length) {
  if (!line || length < 4) return;
  int set;
  if (line[1] == '1')
    set = 0;
  else if (line[1] == '2')
    set = 1;
  else
    return;
  const char key = line[2];
  float* scalar = nullptr;
  Vec2(*curve)[4] = nullptr;
  switch (key) {
    case 'A': scalar = A; break;
    case 'B': scalar = B; break;
    case 'E': scalar = E; break;
    case 'F': scalar = F; break;
    case 'G': scalar = G; break;
    case 'H': scalar = H; break;
    case 'I': scalar = I; break;
    case 'J': scalar = J; break;
    case 'K': scalar = K; break;
    case 'L': scalar = L; break;
    case 'O': scalar = O; break;
    case 'Q': scalar = Q; break;
    case 'R': scalar = R; break;
    case 'T': scalar = T; break;
    case 'C': curve = C; break;
    case 'D': curve = D; break;
    case 'P': curve = P; break;
    case 'S': curve = S; break;
    default: return;
  }
  // Curve lines carry a point digit and a coordinate, so their number starts two columns later.
  // ParseFloat saturates at FLT_MAX, so the test below refuses that value too.
  const float value = scalar ? ParseFloat(line + 4) : (length > 6 ? ParseFloat(line + 6) : 0.0f);
  // A number beyond the float range would carry an infinity into the cars'
  // motion: such a line keeps the value the tuning had.
  if (!std::isfinite(value) || std::fabs(value) >= FLT_MAX) {
    WriteLine(std::string("Car tuning \"") + path + "\": the value of \"" + line + "\" is out of range and is ignored.");
    return;
  }
  if (scalar) {
    scalar[set] = value;
    if (key == 'O') {
      char text[64];
      std::snprintf(text, sizeof text, "read O %d: %g", set, double(value));
      WriteLine(text);
    }
    return;
  }
  if (line[3] < '1' || line[3] > '4') return;
  const int point = line[3] - '1';
  const char coordinate = line[4];
  if (coordinate != 'x' && coordinate != 'y') return;
  if (coordinate == 'x')
    curve[set][point].x = value;
  else
    curve[set][point].y = value;
}

namespace {
Vec2 CurvePoint(const Vec2 (&curve)[2][4], int set, int point) {
  if (set < 0 || set > 1 || point < 0 || point > 3) return Vec2(0.0f, 0.0f);
  return curve[set][point];
}
}  // namespace

Vec2 CarTuning::LongitudinalSlidePoint(int set, int point) const { return CurvePoint(P, set, point); }
Vec2 CarTuning::LateralSlidePoint(int set, int point) const { return CurvePoint(S, set, point); }
Vec2 CarTuning::SteeringPoint(int set, int point) const { return CurvePoint(C, set, point); }
Vec2 CarTuning::AccelerationPoint(int set, int point) const { return CurvePoint(D, set, point); }

// Stores the bare pointer and does not delete the one it replaces. Whoever owns a tuning must
// clear or replace its slot before destroying it.
void SetCarTuningSlot(int type, CarTuning* tuning) {
  if (type >= 0 && type < kVehicleTypeCount) gCarTuningSlots[type] = tuning;
}

CarTuning* GetCarTuningSlot(int type) {
  return type >= 0 && type < kVehicleTypeCount ? gCarTuningSlots[type] : nullptr;
}

// ---- track ----

TrackConfig::TrackConfig(const char* p) {
  CopyPath(path, p);
  notLoaded = 1;
  // The record is usable even when no file is read.
  SetDefaults();
  std::vector<uint8_t> bytes;
  if (!ReadConfigFile(p, bytes)) return;
  // Repeating the defaults takes the seed from the clock again, after the file has been read; an R
  // line then overrides it.
  SetDefaults();
  ForEachConfigLine(bytes, [this](const char* line, int length) { ApplyLine(line, length); });
  notLoaded = 0;
}

void TrackConfig::SetDefaults() {
  // A tick count of 100000 gives a seed of about 10.04, fraction included, whereas an R line
  // stores a whole number.
  seed = float(ReadTickCountMs()) * 0.00010041589f;
  length = 140.0f;
  valueE = 136.0f;
  valueS = 4.0f;
  valueM = 2.0f;
  for (TrackBlockSetting& b : blocks) b = TrackBlockSetting{-1, 0.0f, 0.0f};
  for (TrackTableEntry& t : tableT) t = TrackTableEntry{-1.0f, -1};
}

void TrackConfig::ApplyLine(const char* line, int length) {
  if (!line || length < 4) return;
  const char* values = line + 3;
  switch (line[1]) {
    case 'B': {
      const int n = TruncToInt(NthTokenFloat(values, 0));
      if (n < 0 || n >= kTrackTableSize) return;
      // Tokens the line lacks read as 0, so a line with only a block number names section 0, not
      // the free value -1.
      const int section = TruncToInt(NthTokenFloat(values, 1));
      if (section < -1 || section >= kRoadSectionCount) {
        WriteLine(std::string("Track file \"") + path + "\": block " + std::to_string(n) + " names section " +
                  std::to_string(section) + ", which does not exist; the line is ignored.");
        return;
      }
      blocks[n].section = section;
      // A file value of 1 becomes 0.35; a value of 2 becomes 0.7 and is held at 0.4. The slope has
      // the same scale but a limit of 0.5.
      blocks[n].curve = Clamp(NthTokenFloat(values, 2) * 0.35f, -0.4f, 0.4f);
      blocks[n].slope = Clamp(NthTokenFloat(values, 3) * 0.35f, -0.5f, 0.5f);
      return;
    }
    case 'T': {
      const int n = TruncToInt(NthTokenFloat(values, 0));
      if (n < 0 || n >= kTrackTableSize) return;
      tableT[n].value = NthTokenFloat(values, 1);
      tableT[n].number = TruncToInt(NthTokenFloat(values, 2));
      return;
    }
    case 'R': seed = std::trunc(ParseFloat(values)); return;
    // The parameter length hides the member of the same name, so this-> is required.
    case 'L': this->length = std::trunc(ParseFloat(values)); return;
    case 'E': valueE = std::trunc(ParseFloat(values)); return;
    case 'S': valueS = std::trunc(ParseFloat(values)); return;
    case 'M': valueM = std::trunc(ParseFloat(values)); return;
    default: return;
  }
}

int TrackConfig::StartBlock() const {
  int s = TruncToInt(valueS);
  if (s < 0) s = 0;
  if (s > kTrackBlockCount - 1) s = kTrackBlockCount - 1;
  return s;
}

int TrackConfig::BorderBlock() const {
  int e = TruncToInt(valueE);
  // Limiting to 138 before adding 1 keeps the result within 139 and avoids overflow for a
  // saturated value. The default 136 gives block 137.
  if (e > kTrackBlockCount - 2) e = kTrackBlockCount - 2;
  if (e < -1) e = -1;
  return e + 1;
}

// ---- computer drivers ----

TrackAiConfig::TrackAiConfig(const char* p) {
  CopyPath(path, p);
  notLoaded = 1;
  for (float& f : speedFactor) f = 1.0f;
  std::vector<uint8_t> bytes;
  if (!ReadConfigFile(p, bytes)) return;
  ForEachConfigLine(bytes, [this](const char* line, int length) { ApplyLine(line, length); });
  notLoaded = 0;
}

void TrackAiConfig::ApplyLine(const char* line, int length) {
  if (!line || length < 4 || line[1] != 'B') return;
  const char* values = line + 3;
  const int n = TruncToInt(NthTokenFloat(values, 0));
  if (n < 0 || n >= kTrackTableSize) return;
  // The token at index 1 is not used. At index 2, 25 gives 0.5 and 60 gives 1.2, held at 1.0; a
  // value of 4 or less, or a missing one, gives 0.5.
  float f = NthTokenFloat(values, 2) * 0.02f;
  if (!(f > 0.08f)) f = 0.5f;
  if (f > 1.0f) f = 1.0f;
  speedFactor[n] = f;
}

float TrackAiConfig::SpeedFactorAt(int block) const {
  return block >= 0 && block < kTrackTableSize ? speedFactor[block] : 1.0f;
}
