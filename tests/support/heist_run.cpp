/*
 * Plays one race from set-up to summary inside a single RunHeist call. It puts time on a virtual
 * clock, seeds the random numbers, builds the device and the career, then hands control to
 * RaceScreen::Run. From there the work is done by two device callbacks: beforePresent fixes the
 * camera and saves pictures, and onPresent feeds the digest, moves the clock and posts input. The
 * race and the callbacks meet through globals such as gCareerState, gRaceState and gCameraMode, so
 * runs must follow one another and not overlap.
 */
#include "tests/support/heist_run.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/mesh.h"
#include "engine/render_device.h"
#include "engine/texture.h"
#include "engine/timer.h"
#include "media/data_path.h"
#include "media/image.h"
#include "media/input.h"
#include "menu/bitmap_font.h"
#include "menu/font_set.h"
#include "menu/menu_pointer.h"
#include "menu/menu_sprite.h"
#include "platform/events.h"
#include "platform/keyboard.h"
#include "race/career.h"
#include "race/race_globals.h"
#include "race/race_resources.h"
#include "race/race_screen.h"
#include "tests/support/frame_paced_device.h"
#include "tests/support/frame_png.h"
#include "tests/support/plugin_device.h"
#include "tests/support/recording_device.h"
#include "tests/support/virtual_clock.h"

namespace {

AppMessage MouseMessage(int type, int x, int y, int button) {
  AppMessage m;
  m.type = type;
  m.x = x;
  m.y = y;
  m.button = button;
  return m;
}

// Presses and releases, one frame apart.
class Presser {
 public:
  void Key(int scan) {
    // A press asked for while another is held, or in the frame of its release, is dropped and not
    // queued. AnswerPanel can afford this because it is called again every frame.
    if (pending_ || rest_) return;
    PostAppMessage(MakeKeyMessage(scan, false));
    releaseKey_ = scan;
    pending_ = true;
  }
  void Click(int x, int y) {
    if (pending_ || rest_) return;
    PostAppMessage(MouseMessage(kMsgMouseMove, x, y, 0));
    PostAppMessage(MouseMessage(kMsgMouseButtonDown, x, y, 1));
    releaseButton_ = true;
    clickX_ = x, clickY_ = y;
    pending_ = true;
  }
  // Call once a frame, before any new press.
  void Frame() {
    rest_ = false;
    if (!pending_) return;
    // A press posted at present 10 is counted 1 at present 11 and released at present 12. rest_
    // then refuses new presses until present 13.
    if (++frames_ < 2) return;
    if (releaseKey_) PostAppMessage(MakeKeyMessage(releaseKey_, true));
    if (releaseButton_) PostAppMessage(MouseMessage(kMsgMouseButtonUp, clickX_, clickY_, 1));
    releaseKey_ = 0;
    releaseButton_ = false;
    pending_ = false;
    frames_ = 0;
    rest_ = true;  // a frame with the key up before the next press
  }

 private:
  bool pending_ = false;
  bool rest_ = false;
  int frames_ = 0;
  int releaseKey_ = 0;
  bool releaseButton_ = false;
  int clickX_ = 0, clickY_ = 0;
};

// The panel's default answer in each state: start, continue, Ok with the
// name as it is, back to the main menu.
void AnswerPanel(RaceScreen& race, Presser& presser) {
  // Index into race.icons of the button to click. States without a case return at once and get no
  // answer.
  int button = -1;
  switch (gRaceState) {
    case 3:
      presser.Key(57);  // Space, released the frame after
      return;
    case 1:
      button = 3;
      break;
    case 4:
    case 5:
      button = 1;
      break;
    case 6:
      button = 3;
      break;
    case 7:
      button = 0;
      break;
    default:
      return;
  }
  MenuSprite* s = race.icons[button];
  // The click waits until the button has a hot area and its progress has reached 1; until then
  // each frame simply tries again.
  if (!s || s->hotLeft < 0 || s->progress < 1.0f) return;  // not there yet
  // Aims at the middle of the hot area: edges 100 and 181 give 140.5, cut to 140.
  presser.Click(int((s->hotLeft + s->hotRight) * 0.5f), int((s->hotTop + s->hotBottom) * 0.5f));
}

void PostScripted(const ScriptEvent& e) {
  switch (e.kind) {
    case ScriptKeyDown:
      PostAppMessage(MakeKeyMessage(e.code, false));
      break;
    case ScriptKeyUp:
      PostAppMessage(MakeKeyMessage(e.code, true));
      break;
    case ScriptMouseMove:
      PostAppMessage(MouseMessage(kMsgMouseMove, e.x, e.y, 0));
      break;
    case ScriptPress:
      // Script lines for buttons carry no position, so the pointer's place at the moment of
      // posting is used.
      PostAppMessage(MouseMessage(kMsgMouseButtonDown, gMouseX, gMouseY, e.code));
      break;
    case ScriptRelease:
      PostAppMessage(MouseMessage(kMsgMouseButtonUp, gMouseX, gMouseY, e.code));
      break;
  }
}

// FNV-1a, 64 bits.
struct Digest {
  uint64_t h = 14695981039346656037ull;
  void Add(const void* data, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // The XOR must come before the multiply, and the product wraps modulo 2^64. Since h carries
    // over, adding "ab" at once or "a" and then "b" gives the same value, which is why AddCalls
    // also adds lengths.
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  template <typename T>
  void AddValue(const T& v) {
    // Hashes the raw bytes, so a value that holds a pointer would make the digest differ between
    // runs.
    Add(&v, sizeof v);
  }
};

// Folds the logged calls into the digest: names and numbers, vertices,
// matrices, materials and fog, but no addresses (they differ run to run).
void AddCalls(Digest& d, const std::vector<DeviceCall>& calls) {
  for (const DeviceCall& c : calls) {
    // The extra byte is the terminating zero, which marks where the name ends.
    d.Add(c.op.data(), c.op.size() + 1);
    // The count goes in even when it is 0, so a number cannot move between args and vertices
    // without changing the digest.
    d.AddValue(c.args.size());
    if (!c.args.empty()) d.Add(c.args.data(), c.args.size() * sizeof(float));
    d.AddValue(c.vertices.size());
    if (!c.vertices.empty()) d.Add(c.vertices.data(), c.vertices.size() * sizeof(RenderVertex));
    if (c.op == "SetWorldMatrix" || c.op == "SetViewMatrix") d.AddValue(c.matrix);
    if (c.op == "SetMaterial" || c.op == "DrawSprite") {
      const RecordedMaterial& m = c.material;
      // Copying into plain arrays leaves out padding bytes and the two texture pointers. Textures
      // count only as present or absent, so swapping one for another does not show here.
      const int ints[] = {m.shadeMode, m.transparency, m.srcBlend, m.dstBlend, m.flags, m.reserved};
      const float floats[] = {m.r, m.g, m.b, m.opacity, m.extra[0], m.extra[1], m.extra[2]};
      d.AddValue(ints);
      d.AddValue(floats);
      d.AddValue(uint8_t(m.texture != nullptr));
      d.AddValue(uint8_t(m.texture2 != nullptr));
    }
    if (c.op == "SetFog") d.AddValue(c.fog);
    if (c.op == "ProjectPoint") d.AddValue(c.result);
  }
}

// The recording device, also folding the shape of every mesh it is asked to
// draw into a digest (the mesh may be gone by the end of the frame).
class DigestingDevice : public RecordingDevice {
 public:
  Digest* digest = nullptr;
  void DrawMesh(const MeshData* mesh) override {
    RecordingDevice::DrawMesh(mesh);
    // Shapes are hashed at the moment of drawing but logged calls only at the present, so within a
    // frame the mesh data enters the digest ahead of the calls.
    if (!digest || !mesh) return;
    for (int i = 0; i < mesh->vertexCount; ++i) {
      digest->AddValue(mesh->vertices[i].position);
      digest->AddValue(mesh->vertices[i].normal);
    }
  }
};

}  // namespace

bool PrepareHeists() {
  static int state = 0;  // 0 not tried, 1 ready, 2 missing
  if (state == 0) {
    SetDataFolder(KR_BIN_DIR);
    // The outcome is kept for the whole process: after a failure state stays 2, and later calls
    // return false without loading again.
    state = PreloadRaceResources() == kPreloadDone ? 1 : 2;
  }
  return state == 1;
}

HeistSummary RunHeist(const HeistOptions& options, const std::vector<ScriptEvent>& script, std::string* error) {
  HeistSummary summary;
  error->clear();
  // A folder for the career: the one given, or a scratch one that goes.
  std::string saveDir = options.saveDir;
  bool scratch = saveDir.empty();
  if (scratch) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/heist-XXXXXX";
    if (!mkdtemp(pattern)) {
      *error = "no scratch folder";
      return summary;
    }
    saveDir = pattern;
  }
  std::error_code ec;
  std::filesystem::create_directories(saveDir, ec);

  SetDataFolder(KR_BIN_DIR);
  VirtualClock clock;
  // Declared after the clock, so it is destroyed before the clock it refers to.
  VirtualClock::Install onVirtualClock(clock);
  // The conversion cuts the fraction: 7.9 and 7.0 seed these numbers alike, while demo.seed below
  // keeps the difference.
  gRandomSeed = int32_t(options.seed);
  ResetRuntimeRandom();
  // Messages left over from an earlier run in the same process would otherwise reach this race.
  FlushAppMessages();
  if (!PrepareHeists()) {
    *error = "the race resources did not load";
    return summary;
  }

  Digest digest;
  std::unique_ptr<DigestingDevice> recorder;
  RenderDevice* inner = nullptr;
  if (options.glDevice) {
    inner = OpenPluginDevice();
  } else {
    recorder = std::make_unique<DigestingDevice>();
    recorder->logProjectPoint = false;
    recorder->logCalls = options.digest;  // the log is only read for the digest
    if (options.digest) recorder->digest = &digest;
    inner = recorder.get();
    inner->SetDisplayMode(640, 480);
  }
  if (!inner) {
    *error = "no device";
    return summary;
  }
  // The race draws through this wrapper, whose callbacks drive the run; recording or real drawing
  // happens in inner.
  FramePacedDevice device(inner);

  gCareerState = new CareerState((saveDir + "/heist").c_str());
  CareerState* career = gCareerState;
  career->city = options.city;
  career->runMode = 1;
  career->chosenCar = options.car;
  career->chosenPaint = options.paint;
  // Taken before the race can change it; cashAfter is read from the same object.
  summary.cashBefore = career->cash;

  Keyboard keyboard;
  Mouse mouse;
  Joystick joystick;
  BitmapFont techno(kTechnoFont.path, kTechnoFont.chars, kTechnoFont.spaceWidth, kTechnoFont.spacing);
  BitmapFont small(kSmallMenuFont.path, kSmallMenuFont.chars, kSmallMenuFont.spaceWidth, kSmallMenuFont.spacing);
  if (techno.texture) techno.texture->Upload(&device);
  if (small.texture) small.texture->Upload(&device);
  MenuPointer pointer;
  pointer.mouse = &mouse;
  pointer.Upload(&device);

  RaceScreen race;
  RaceDemo demo;
  demo.autopilot = options.autopilot ? 1 : 0;
  demo.fixedSeed = 1;
  demo.seed = options.seed;
  race.demo = &demo;
  race.pointer = &pointer;
  race.joystick = &joystick;

  long virtualMs = 0;
  size_t nextEvent = 0;
  bool gaveUp = false;
  Presser presser;
  // Every Nth frame to a PNG file, grabbed before it is presented.
  long frameNumber = 0;
  if (!options.framesDir.empty()) std::filesystem::create_directories(options.framesDir, ec);
  device.beforePresent = [&]() {
    // Set again at every present, so a change made during the last frame does not last. The
    // assignment after this callback covers the time before the first present.
    if (options.cameraMode >= 0) gCameraMode = options.cameraMode;
    ++frameNumber;
    // Counting starts at 1, so with every = 30 the first picture is frame_000030.png.
    if (options.framesDir.empty() || frameNumber % options.every != 0) return;
    // Talks to inner and not to device, so the grab does not go back through the wrapper whose
    // callback is running.
    inner->SetFramePhase(1);
    if (Image* frame = inner->GrabFrameBuffer(1)) {
      char name[32];
      std::snprintf(name, sizeof name, "/frame_%06ld.png", frameNumber);
      SaveFramePng(frame, options.framesDir + name);
    }
    inner->ReleaseFrameBuffer();
  };
  if (options.cameraMode >= 0) gCameraMode = options.cameraMode;
  auto lastPresent = std::chrono::steady_clock::now();
  device.onPresent = [&]() {
    if (options.frameSeconds) {
      // Real time, not the virtual clock. lastPresent starts before race.Enter, so the first entry
      // includes the set-up.
      const auto t = std::chrono::steady_clock::now();
      options.frameSeconds->push_back(std::chrono::duration<double>(t - lastPresent).count());
      lastPresent = t;
    }
    if (recorder) {
      // Must come before ClearLog, or the frame's calls would be lost. Without a digest the log is
      // still cleared.
      if (options.digest) AddCalls(digest, recorder->calls);
      recorder->ClearLog();
    }
    clock.AdvanceMs(uint64_t(options.frameMs));
    virtualMs += options.frameMs;
    // Goes ahead of AnswerPanel, so a release that is due is posted before a new press is
    // considered.
    presser.Frame();
    // The limit itself is still allowed: at 20 ms a frame and 600 seconds, frame 30000 stands at
    // exactly 600000 ms and frame 30001 gives up. gaveUp makes the two keys go out once;
    // afterwards the clock runs on, but script and panel answers stop.
    if (!gaveUp && double(virtualMs) > options.limitSeconds * 1000.0) {
      gaveUp = true;
      PostAppMessage(MakeKeyMessage(0x2A, false));
      PostAppMessage(MakeKeyMessage(1, false));
      return;
    }
    if (gaveUp) return;
    while (nextEvent < script.size() && script[nextEvent].timeMs <= virtualMs) PostScripted(script[nextEvent++]);
    // Only the autopilot answers the panel; a keys script has to press its own buttons.
    if (options.autopilot) AnswerPanel(race, presser);
  };

  // Events at time 0 are there before the race begins (a key held through
  // the set-up).
  while (nextEvent < script.size() && script[nextEvent].timeMs <= 0) PostScripted(script[nextEvent++]);
  race.Enter(&device);
  int screen = race.Run(&device, &techno, &small, &keyboard);
  race.Leave(&device);
  FlushAppMessages();
  if (recorder && options.digest) {
    // Picks up what was drawn after the last present, race.Leave included.
    AddCalls(digest, recorder->calls);
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest.h));
    summary.digest = hex;
  }

  const RaceSummary& r = race.summary;
  summary.screen = screen;
  summary.state = r.lastState;
  // The first match wins: a run that crossed the border stays "border" even if the time limit
  // passed too. "wreck" is given only when the runner gave up, so a wrecked car whose race ended
  // earlier falls through to "abandoned" or "quit".
  if (r.setupFailed)
    summary.ending = "setup";
  else if (r.finished)
    summary.ending = "border";
  else if (r.caught)
    summary.ending = "arrest";
  else if (gaveUp)
    summary.ending = r.wrecked ? "wreck" : "time-up";
  else if (r.lastState == 4)
    summary.ending = "abandoned";
  else
    summary.ending = "quit";
  summary.cashAfter = career->cash;
  summary.damage = r.damage;
  summary.raceSeconds = r.raceSeconds;
  summary.steps = r.physicsSteps;
  summary.frames = r.frames;
  summary.distance = r.distanceDriven;
  summary.virtualSeconds = double(virtualMs) * 0.001;

  pointer.Release(&device);
  delete gCareerState;  // saves once more: the same bytes as the race's save
  gCareerState = nullptr;
  // Has to follow the delete, which still writes into this folder.
  if (scratch) std::filesystem::remove_all(saveDir);

  return summary;
}
