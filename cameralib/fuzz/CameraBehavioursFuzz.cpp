// Fuzz target of the behaviours that damp, protect and steer a camera's view: any bytes are a camera
// tree document (binary image, or XML text with bit 3 of the first byte set) read as the manager's
// main record, its cameras carrying their behaviour records. The manager then runs 40 frames over
// random views drawn from a hash of the input: two riders thrown about a small sloped track with a
// wall (turned, tipped over, teleported, fast and slow, speed and vertical acceleration read by the
// records' dependencies), a pad's camera controls pushed at random, the clock stopping and running
// back, collisions switched off, looking back, cameras switched, the behaviours reloaded. Nothing may
// crash, and from a text whose numbers are all finite and moderate no NaN or infinity may reach the
// view.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraSet.h"
#include "cameralib/fuzz/SlopedFuzzGround.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Instancer.h"
#include "kiv/render/Camera.h"
#include "physics/splines/CurveFollower.h"
#include "physics/terrain/AdjMap.h"
#include "renderlib/Base3dWorld.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using namespace cameralib;
using V3 = KIV::GVector3;

// ---- the track: a 24 m square of sloped ground, a wall across it at z = 12, a line along x = 12

struct Track {
  CZL_AdjMap map;
  // Runs along z from 0 to 23 at x = 12.
  CZL_SampledSpline line;
};

// Built on the first call and shared by all later inputs, so a run must leave the map and the line
// as it found them.
Track& TheTrack() {
  static Track s_track;
  static const bool s_ready = [] {
    Track* track = &s_track;
    LoadSlopedFuzzGround(track->map);
    const int samples = 24;
    track->line.Allocate(samples);
    for (int i = 0; i < samples; ++i) {
      track->line.Sample[i].Point = {12.0f, 0.0f, float(i)};
      // Distance left to the end: 23 at the first sample, 0 at the last. The same 23 is the track
      // length riders report and the point where Run wraps them.
      track->line.Sample[i].EndDistance = float(samples - 1 - i);
      track->line.Sample[i].LeftDistance = 4.0f;
      track->line.Sample[i].RightDistance = 4.0f;
    }
    track->line.ComputeFrames();
    track->line.Setup("FuzzLine", float(samples - 1), false);
    return true;
  }();
  (void)s_ready;
  return s_track;
}

// ---- the riders

class Value : public BaseStateVar {
 public:
  // A state variable whose number is set from outside; it ignores the source it is asked for, so
  // records that depend on it read what Throw drew.
  explicit Value(const char* name) : BaseStateVar(CObjectId(name)) {}
  float GetValue(const CZL_FunctionalDependencySource&) const override { return m_fValue; }
  float m_fValue = 0.0f;
};

// A target without physics: Throw sets its matrix, velocity, state variables and follower, and
// UpdateParts passes them on to the context.
class Rider : public CZL_BaseTarget {
 public:
  Rider() {
    AddStateVar(&m_Velocity);
    AddStateVar(&m_AccelerationY);
  }
  const KIV::GMatrix& GetMatrix(int) const override { return m_Matrix; }
  float GetSpeed() const override { return m_vVelocity.Length(); }
  V3 GetVelocity() const override { return m_vVelocity; }
  const CZL_CurveFollower* GetTrackFollower() const override { return &m_Follower; }
  void UpdateParts(SZL_CameraData& context) override {
    context.m_TargetFrame.SetTargetMatrix(m_Matrix);
    context.m_TargetFrame.m_fSpeed = GetSpeed();
    context.m_TargetFrame.m_vVelocity = m_vVelocity;
    context.m_TargetFrame.m_bHasTrackPosition = true;
    // The line starts at z = 0 and follows z, so z serves as the distance along it. A teleported
    // rider reports from -20 to 40, which also covers values off the 23 m line.
    context.m_TargetFrame.m_fTrackDistance = m_Matrix.m[3][2];
    context.m_TargetFrame.m_fTrackLength = 23.0f;
    context.m_TargetFrame.m_pTerrainFollower = m_pGround;
    context.m_vTargetPosition = {m_Matrix.m[3][0], m_Matrix.m[3][1], m_Matrix.m[3][2]};
    context.m_vTargetVelocity = m_vVelocity;
    context.m_fTargetSpeed = GetSpeed();
  }

  KIV::GMatrix m_Matrix = KIV::GMatrix::IDENTITY;
  V3 m_vVelocity;
  CZL_CurveFollower m_Follower;
  // Borrowed: Run owns the terrain followers and keeps them until the manager is gone.
  CollisionLib::TerrainFollower* m_pGround = nullptr;
  Value m_Velocity{"Velocity"};
  Value m_AccelerationY{"AccelerationY"};
};

// Stands in for the game around the camera manager: ray queries meet the fuzz wall, and the
// targets are the two riders.
class Manager : public CZL_CameraMng {
 public:
  Manager() : CZL_CameraMng("FuzzBehaviours", 0, nullptr) {}
  bool RayQuery(const V3& start, const V3& end, V3& hit, V3& normal) override {
    return FuzzWallRayQuery(start, end, hit, normal);
  }
  CZL_BaseTarget* GetTargetByIndex(int index) override {
    // An index outside 0 and 1 gives null, which the code asking for a target has to cope with.
    return index >= 0 && index < 2 ? m_pRiders[index] : nullptr;
  }
  CZL_BaseTarget* GetNeighbourTarget(int direction) override {
    (void)direction;
    CZL_BaseTarget* current = GetCameraData().m_pTarget;
    // With two riders both directions lead to the other one. A current target that is neither of
    // them, null included, gives rider 0.
    return current == m_pRiders[0] ? m_pRiders[1] : m_pRiders[0];
  }
  Rider* m_pRiders[2] = {nullptr, nullptr};
};

// ---- the pad: the camera controls the generated records bind ("FuzzCamera")

constexpr const char* kControls[][2] = {
    {"CAM_ROTATE_LEFT", "PAD_RIGHT_STICK_LEFT"}, {"CAM_ROTATE_RIGHT", "PAD_RIGHT_STICK_RIGHT"},
    {"CAM_ROTATE_UP", "PAD_RIGHT_STICK_UP"},     {"CAM_ROTATE_DOWN", "PAD_RIGHT_STICK_DOWN"},
    {"CAM_ROLL_LEFT", "PAD_LEFT_SHOULDER"},      {"CAM_ROLL_RIGHT", "PAD_RIGHT_SHOULDER"},
    {"CAM_ZOOM_IN", "PAD_RIGHT_TRIGGER"},        {"CAM_ZOOM_OUT", "PAD_LEFT_TRIGGER"},
    {"CAM_NEXT_TARGET", "PAD_DPAD_RIGHT"},       {"CAM_PREV_TARGET", "PAD_DPAD_LEFT"},
    {"CAM_NEXT_CAMERA", "PAD_DPAD_UP"},          {"CAM_PREV_CAMERA", "PAD_DPAD_DOWN"},
    {"CAM_QUARTER_TURN", "PAD_Y"},               {"CAM_RESET", "PAD_RIGHT_THUMB"},
};
constexpr int kControlCount = sizeof(kControls) / sizeof(kControls[0]);

// ---- the finite-input test: every number of every attribute value (class identifiers aside)

bool FiniteText(const uint8_t* data, size_t size) {
  // False only switches the check of the view off; the input itself still runs.
  if (size == 0 || (data[0] & 8) == 0) return false;  // a binary image is not looked into
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t at = 0;
  while ((at = text.find("=\"", at)) != std::string::npos) {
    // Walks back from the equals sign over letters, digits and underscores to find the attribute's
    // name.
    size_t nameStart = at;
    while (nameStart > 0 && (std::isalnum(static_cast<unsigned char>(text[nameStart - 1])) || text[nameStart - 1] == '_')) {
      --nameStart;
    }
    const std::string name = text.substr(nameStart, at - nameStart);
    const size_t end = text.find('"', at + 2);
    if (end == std::string::npos) return false;
    std::string value = text.substr(at + 2, end - at - 2);
    at = end + 1;
    // The letters and digits of an identifier can read as a number that overflows, as 1e999 does,
    // without being a value of the record.
    if (name.size() >= 7 && name.compare(name.size() - 7, 7, "ClassId") == 0) continue;
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Works on the lowered text, so NaN and INF are found in any case. A word such as "info" is
    // refused too, which costs a check but raises no false alarm.
    if (value.find("nan") != std::string::npos || value.find("inf") != std::string::npos) return false;
    // A character reference can spell a digit that the scan below would not see, so such text
    // counts as unknown.
    if (value.find('&') != std::string::npos) return false;
    for (size_t i = 0; i < value.size();) {
      char* stop = nullptr;
      // Tries a number at each position and steps one character on where there is none. In "1.5,
      // 2e7" it takes 1.5, steps over the comma, then reads 2e7, which is above the limit of 1e6
      // and gives false.
      const double number = std::strtod(value.c_str() + i, &stop);
      const size_t used = static_cast<size_t>(stop - (value.c_str() + i));
      if (used == 0) {
        ++i;
        continue;
      }
      if (!std::isfinite(number) || std::fabs(number) > 1e6) return false;
      i += used;
    }
  }
  return true;
}

// Tests the context's view and also the engine camera's world matrix, since a finite eye and
// interest can still give a matrix that is not. The values are printed before the abort that makes
// the fuzzer keep the input.
void CheckFinite(const SZL_CameraData& context, KIV::CCamera& camera) {
  const float values[] = {context.m_vPosition.x, context.m_vPosition.y, context.m_vPosition.z,
                          context.m_vInterest.x, context.m_vInterest.y, context.m_vInterest.z,
                          context.m_vUp.x,       context.m_vUp.y,       context.m_vUp.z,
                          context.m_fFov,        context.m_fNear,       context.m_fZoomFactor};
  const float* world = camera.GetCachedWorldMatrix();
  bool finite = true;
  for (float value : values) finite = finite && std::isfinite(value);
  for (int i = 0; i < 16; ++i) finite = finite && std::isfinite(world[i]);
  if (finite) return;
  std::fprintf(stderr, "a finite camera tree gave the view eye (%g, %g, %g), interest (%g, %g, %g), up (%g, %g, %g), "
               "field of view %g, near plane %g, zoom %g\n", values[0], values[1], values[2], values[3], values[4],
               values[5], values[6], values[7], values[8], values[9], values[10], values[11]);
  std::abort();
}

// ---- the random views

uint64_t HashInput(const uint8_t* data, size_t size) {
  uint64_t h = 0xCBF29CE484222325ull;
  // Depends on nothing but the bytes and their order, so an input that failed draws the same views
  // when it is run again.
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001B3ull;
  return h;
}

// The rows are unit vectors at right angles for any finite angles. A yaw of 90 degrees gives
// forward (1, 0, 0), right (0, 0, -1) and up (0, 1, 0); a positive pitch turns forward downwards.
KIV::GMatrix Frame(float yaw, float pitch, float roll, const V3& at) {
  // Rows right, up, forward, position: yaw about y, then pitch about x, then roll about z.
  const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  const float cr = std::cos(roll), sr = std::sin(roll);
  const V3 forward{sy * cp, -sp, cy * cp};
  const V3 right0{cy, 0.0f, -sy};
  const V3 up0{sy * sp, cp, cy * sp};
  // Roll turns right and up within their own plane, so forward stays as yaw and pitch made it.
  const V3 right{right0.x * cr + up0.x * sr, right0.y * cr + up0.y * sr, right0.z * cr + up0.z * sr};
  const V3 up{up0.x * cr - right0.x * sr, up0.y * cr - right0.y * sr, up0.z * cr - right0.z * sr};
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  const V3 rows[4] = {right, up, forward, at};
  for (int r = 0; r < 4; ++r) {
    m.m[r][0] = rows[r].x;
    m.m[r][1] = rows[r].y;
    m.m[r][2] = rows[r].z;
  }
  return m;
}

// One draw, kind, decides the case: below 0.1 teleported, below 0.2 tumbling, below 0.3 without
// speed along the ground, below 0.5 facing anywhere. The cases overlap, so teleported and tumbling
// riders also have no ground speed and a free yaw, while the upper half drives roughly along the
// line.
void Throw(std::mt19937& random, Rider& rider, float along) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float kind = unit(random);
  V3 at{12.0f + 3.0f * (unit(random) - 0.5f), 0.0f, along};
  float pitch = 0.3f * (unit(random) - 0.5f), roll = 0.6f * (unit(random) - 0.5f);
  if (kind < 0.1f) {
    at = {60.0f * unit(random) - 20.0f, 40.0f * unit(random) - 10.0f, 60.0f * unit(random) - 20.0f};  // teleported
  } else if (kind < 0.2f) {
    pitch = 6.3f * unit(random);  // tumbling
    roll = 6.3f * unit(random);
  }
  // On the track the height grows by 0.1 per metre of x, so x = 12 gives 2.4. A teleported rider
  // keeps its drawn height plus 1.2.
  at.y = at.y + 1.2f + 0.1f * at.x * (kind < 0.1f ? 0.0f : 1.0f);
  const float yaw = kind < 0.5f ? 6.2831853f * unit(random) : 0.2f * (unit(random) - 0.5f);
  rider.m_Matrix = Frame(yaw, pitch, roll, at);
  const float speed = kind < 0.3f ? 0.0f : 80.0f * unit(random);
  // The ground part follows the forward row, while the vertical part is drawn separately from -15
  // to 15, so even a rider with zero speed can rise or fall.
  rider.m_vVelocity = {rider.m_Matrix.m[2][0] * speed, 30.0f * (unit(random) - 0.5f), rider.m_Matrix.m[2][2] * speed};
  // Metres per second to kilometres per hour: 50 becomes 180.
  rider.m_Velocity.m_fValue = 3.6f * speed;
  rider.m_AccelerationY.m_fValue = 80.0f * (unit(random) - 0.5f);
  // Attached anew on each throw, because the rider jumps instead of moving along the line; the
  // ground follower is moved to the same point.
  rider.m_Follower.Attach(&TheTrack().line, nullptr, at);
  if (rider.m_pGround != nullptr) rider.m_pGround->MoveTo(at);
}

// Plays 40 frames on one manager. World, input, riders and ground followers are declared before
// the manager, so they are destroyed after it and the pointers it holds stay valid throughout.
void Run(CZL_CameraMng::SZL_Params* main, uint64_t seed, bool checkFinite) {
  Track& track = TheTrack();
  RenderLib::Base3dWorld world("FuzzBehavioursWorld");
  world.Initialize(1);
  KIV::CCamera engineCamera(0);
  engineCamera.SetViewport(0, 0, 640, 360, 0.0f, 1.0f);

  KIV::CInputManager input;
  input.RegisterDeviceKind(4);
  input.ConnectPad(0);
  std::string map = "device pad0\n";
  for (const auto& control : kControls) map += std::string("action ") + control[0] + " " + control[1] + "\n";
  input.LoadActionMapText("FuzzCamera", map.c_str(), map.size(), "fuzz map");
  const KIV::SInputData* buttons[kControlCount];
  // A name the input library doesn't know gives null, and the frame loop skips that button.
  for (int i = 0; i < kControlCount; ++i) buttons[i] = KIV::FindInputDataByName(kControls[i][1], KIV::kInputDeviceTypePad);

  Rider riders[2];
  std::unique_ptr<CollisionLib::TerrainFollower> grounds[2];
  for (int i = 0; i < 2; ++i) {
    // The followers start on the line at z = 4 and z = 12, the second at the wall.
    grounds[i].reset(track.map.CreateFollowerAt(12.0f, 4.0f + 8.0f * float(i)));
    riders[i].m_pGround = grounds[i].get();
  }
  Manager manager;
  manager.m_pRiders[0] = &riders[0];
  manager.m_pRiders[1] = &riders[1];
  manager.SetParams(main);
  manager.ReloadBehaviours();
  manager.AttachBehaviours(&manager);
  // A reference to the manager's own data, so what is written here before each Update is what the
  // cameras see.
  SZL_CameraData& context = manager.GetCameraData();
  context.m_pTarget = &riders[0];
  context.m_pCollisionWorld = &track.map;

  // Folds both halves of the hash into the 32 bits the generator takes, so the upper half counts
  // as well.
  std::mt19937 random(static_cast<uint32_t>(seed ^ (seed >> 32)));
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Three of the seven entries are the usual 1/60 s; the rest are a slow frame, a stopped clock, a
  // clock running back and a long hitch.
  static const float kSteps[] = {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 30.0f, 0.0f, -1.0f / 60.0f, 0.25f};
  SZL_CameraFrame frame;
  frame.m_pEngineCamera = &engineCamera;
  frame.m_pWorld = &world;
  frame.m_pInputManager = &input;
  float along = 2.0f;
  for (int i = 0; i < 40; ++i) {
    // Moves on by less than 0.8 m and wraps at the end of the line: 22.6 plus 0.7 becomes 0.3. The
    // second rider is placed 3 m further along, wrapped the same way.
    along = std::fmod(along + 0.8f * unit(random), 23.0f);
    Throw(random, riders[0], along);
    Throw(random, riders[1], std::fmod(along + 3.0f, 23.0f));
    context.m_Participants.clear();
    for (const Rider& rider : riders) {
      SZL_ParticipantRecord record;
      record.m_Matrix = rider.m_Matrix;
      record.m_vVelocity = rider.m_vVelocity;
      // About one participant in ten is marked invalid, so code that goes through the list meets
      // gaps.
      record.m_bValid = unit(random) < 0.9f;
      context.m_Participants.push_back(record);
    }
    for (int b = 0; b < kControlCount; ++b) {
      if (buttons[b] == nullptr) continue;
      const float press = unit(random);
      // A control is released in about 60 percent of the frames and otherwise gets a random
      // strength up to 255.
      input.SetInputState(0, buttons[b]->m_iCode, press < 0.6f ? 0 : static_cast<int>(255.0f * unit(random)));
    }
    // The pad advances by 1/60 s even in frames where the game clock stops or runs back.
    input.Update(1.0f / 60.0f);
    const float step = kSteps[random() % (sizeof(kSteps) / sizeof(kSteps[0]))];
    frame.m_fGameTimeStep = step;
    // Real time never runs back: a step of -1/60 gives 1/60. When the game clock stands still,
    // real time stops with it half of the time and otherwise runs on by 1/60, as in a paused game.
    frame.m_fRealTimeStep = step == 0.0f && unit(random) < 0.5f ? 0.0f : std::fabs(step) + (step == 0.0f ? 1.0f / 60.0f : 0.0f);
    context.m_bClockBackwards = step < 0.0f;
    context.m_bCollisionOff = unit(random) < 0.1f;
    context.m_bLookBack = unit(random) < 0.1f;
    // True in frames 3, 10, 17, 24, 31 and 38, so each camera runs for a few frames before the
    // next switch. If the new camera is a set, its own child is switched too, and IsSet must be
    // asked before the cast.
    if (i % 7 == 3) {
      manager.SelectNextChild();
      if (CZL_Camera* child = manager.GetCurrentChild(); child != nullptr && child->IsSet()) {
        static_cast<CZL_CameraSet*>(child)->SelectNextChild();
      }
    }
    // Reloads halfway through, when cameras and behaviours already carry state from 20 frames, and
    // attaches again as at the start.
    if (i == 20) {
      manager.ReloadBehaviours();
      manager.AttachBehaviours(&manager);
    }
    manager.Update(frame);
    if (checkFinite) CheckFinite(context, engineCamera);
  }
}

}  // namespace

// Runs once before the first input. The track is loaded here, after the file layer has started,
// and not during an input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  TheTrack();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An input that can't be served as a document skips to the reset of the file layer at the end.
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    const bool finite = FiniteText(data, size);
    CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
    if (CZL_XmlDoc* doc = xml->OpenDocument("Fuzz.xml", true)) {
      if (xml->ReadOrWrite(doc, false) && doc->GetRoot() != nullptr) {
        const KIV::Metadata::Class* mainClass = CZL_CameraMng::SZL_Params::GetMetadata();
        XmlMetadataReader reader;
        // With no object passed in, the reader creates the record, so this function has to destroy
        // it.
        auto* main = static_cast<CZL_CameraMng::SZL_Params*>(reader.ReadElement(doc->GetRoot(), nullptr, mainClass));
        if (main != nullptr) {
          Run(main, HashInput(data, size), finite);
          // Run has returned and its manager is gone, so nothing there uses the record any more.
          // It goes back through the instancer of its class, not through delete.
          mainClass->GetInstancer()->Destroy(main);
        }
      }
      xml->Close(doc);
    }
  }
  // Reached on each path, so no served document is carried over to the next input.
  fuzzsupport::ResetFileLayer();
  return 0;
}
