// libFuzzer target of the race's recordables over a race of four bare bikes with riders: the first
// byte chooses a recordable (the riders in each of their forms, the race state, the input, the realism
// settings, the skeletons, the track objects) and whether the rest is read as one sample, blended as
// two, or written as the stream file of a recording with those recordables and read back through
// the stream's frame reads. No bike may end up with a non-finite position.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIComponent.h"
#include "collidables/DeformableSkeletonVehicleElement.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "net/BitStream.h"
#include "physics/pilot/Rider.h"
#include "replay/ConstantFrameRateElement.h"
#include "replay/RaceRecordables.h"
#include "replay/ReplayStreamFile.h"
#include "replay/VehicleReplay.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

constexpr int kBikes = 4;

// Gives each bike a CZL_AIComponent without any driving behind it. The recordables can then find a
// respawn flag to ask for, while calls to steer, respawn or build a state machine do nothing.
class QuietAI : public CZL_AIComponent {
 public:
  void SetHumanControlled() override {}
  void StartAIDriving() override {}
  void SetRemoteGhost() override {}
  KIV::int8 ComputeSteer(const CZL_SplineInfo*, float) override { return 0; }
  void RequestRespawn(const CZL_SplineInfo*, int) override {}
  void BuildStateMachine() override {}
};

// The race lives for the whole run; every input starts from its bikes at rest.
struct Rig {
  Rig() {
    std::vector<racetest::Rider> list(kBikes, racetest::Rider{CVehicleCfg::kFlagAI});
    list[0] = {CVehicleCfg::kFlagHuman, 0};
    settings = racetest::MakeSettings(list);
    race.Init(settings, nullptr);
    // This is the id the replay code looks a rider up by. The properties are a member and not a
    // local because Attach is given their address and the riders outlive the constructor.
    riderProperties.id = CObjectId("Rider");
    for (int i = 0; i < kBikes; ++i) {
      CZL_BaseVehicle& vehicle = *race.VehicleData[i]->Vehicle;
      bikes[i] = vehicle.GetPhysicsComponent();
      // A rig without bikes could test nothing, so it stops the run at once.
      if (bikes[i] == nullptr) __builtin_trap();
      auto* rider = MemNew<Physics::Rider>();
      rider->Attach(bikes[i], &riderProperties);
      bikes[i]->m_elements.PushBack(rider);
      // Only one bike gets this element, so the list mixes vehicles with and without it.
      if (i == 1) bikes[i]->m_elements.PushBack(MemNew<PhysicsAnimators::DeformableSkeletonVehicleElement>());
      ai[i].SetOwner(&vehicle);
      vehicle.SetAIComponent(&ai[i]);
    }
  }
  // Puts the bodies back at known finite values, 10 units apart along x (0, 10, 20, 30), so that a
  // non-finite position found later comes from the current input.
  void Rest() {
    for (int i = 0; i < kBikes; ++i) {
      CIReference& body = bikes[i]->m_reference;
      body.m_position = {10.0f * float(i), 1.0f, 0.0f};
      body.m_orientation = {0.0f, 0.0f, 0.0f, 1.0f};
      body.m_linearVelocity = {};
      body.SetAngularVelocity({});
      body.Refresh();
      race.VehicleData[i]->Vehicle->IsActive = true;
    }
  }
  // The trap ends the process, which the fuzzer reports as a crash together with the input that
  // led to it.
  void CheckFinite() const {
    for (int i = 0; i < kBikes; ++i) {
      const KIV::GVector3& p = bikes[i]->m_reference.m_position;
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) __builtin_trap();
    }
  }

  CAbsRaceSettings* settings = nullptr;
  racetest::TestRace race;
  Physics::Rider::Properties riderProperties;
  CZL_PhysicsComponent* bikes[kBikes] = {};  // the race's
  QuietAI ai[kBikes];
};

Rig& TheRig() {
  // Allocated once and not deleted, so no destructor of the race runs at exit; the static pointer
  // keeps it reachable.
  static Rig* rig = new Rig();
  return *rig;
}

// The recordable of the choice, bound to the rig's race; owned by the caller.
Replay::RawDataReplay* MakeRecordable(int kind, Rig& rig) {
  Replay::RawDataReplay* r = nullptr;
  switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3: {
      auto* v = MemNew<Replay::BaseVehicleManagerReplay>();
      v->PositionOnly = true;
      // The low bit selects compression and the next one the rider: kind 2 is raw with riders,
      // kind 3 compressed with riders.
      v->UseCompression = (kind & 1) != 0;
      v->IncludeRider = (kind & 2) != 0;
      r = v;
      break;
    }
    case 4:
      r = MemNew<Replay::BaseVehicleManagerReplay>();
      break;
    case 5:
      r = MemNew<Replay::RaceStateReplay>();
      break;
    case 6:
      r = MemNew<Replay::ControllerInputReplay>();
      break;
    case 7:
      r = MemNew<Replay::RealismSettingsReplay>();
      break;
    case 8:
      r = MemNew<Replay::CarSkeletonReplay>();
      break;
    case 9:
      r = MemNew<Replay::DynamicsReplay>();
      break;
    case 10:
      r = MemNew<Replay::GraphicsReplay>();
      break;
    default:
      r = MemNew<Replay::ObjectsReplay>();
      break;
  }
  r->TotalSize = 1 << 16;
  // Has to be positive for the full form: PrepareScratch takes its size from here, and without it
  // a sample that ends early could not be undone.
  r->MaxSizePerState = 8192;
  r->SetInterpolate(true);
  r->Bind(&rig.race);
  return r;
}

// Records 60 real frames first, then puts the input in place of the file under the same name, so
// the reading side runs on a stream object that has been through a normal recording.
void ReadStreamFile(Replay::RawDataReplay& recordable, Rig& rig, const uint8_t* data, size_t size) {
  Replay::ConstantFrameRateElement* element = Replay::ConstantFrameRateElement::Create(&recordable, 6, true, 2);
  if (element == nullptr) return;
  element->SetIndex(0);
  element->SetOverwritable(true);
  KIV::CGrowableArray<Replay::ReplayElement*> elements;
  elements.PushBack(element);
  Replay::ReplayStreamFile file("stream.bin", 0, 4, 30, 90);
  file.OpenForWriting();
  for (KIV::uint32 frame = 1; frame <= 60; ++frame) {
    // Moves one bike per frame, in turn, so that successive samples differ: frame 5 sets bike 1 to
    // z = 5.
    rig.bikes[frame % kBikes]->m_reference.m_position.z = float(frame);
    if (element->Record(frame)) file.WriteElementFrame(frame, *element);
    file.AdvanceFrame(frame);
  }
  file.WriteEndMark();
  file.CloseWriter();
  // Drops the samples recorded above, so that playback does not draw on them.
  element->Clear();
  fuzzsupport::WriteHostFile("stream.bin", std::string(reinterpret_cast<const char*>(data), size));
  file.OpenForReading();
  // The start frame lies between 1 and 60: a first byte of 130 gives 11, and empty data gives 1.
  file.SeekReadFrame(1 + (size != 0 ? data[0] % 60 : 0), elements);
  // Steps by three and runs up to 70, so frames are skipped and the last four (61, 64, 67, 70) lie
  // past the end of the recording.
  for (KIV::uint32 frame = 1; frame <= 70; frame += 3) {
    file.ReadFrame(frame, elements);
    element->PlayFrame(frame);
  }
  file.CloseReader();
  // The element is deleted here but the recordable is not; that stays with the caller, which
  // deletes it after its checks.
  MemDelete(element);
  elements.Free();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  // The file layer is started once for the process, while the temporary folder above is opened
  // anew for each input.
  static const bool started = [] {
    fuzzsupport::StartFileLayer();
    return true;
  }();
  (void)started;
  if (size < 1) return 0;
  Rig& rig = TheRig();
  rig.Rest();
  const uint8_t choice = data[0];
  ++data;
  --size;
  Replay::RawDataReplay* recordable = MakeRecordable(choice % 12, rig);
  // One byte carries all the choices: 52 gives kind 4 (52 % 12), the full riders, and mode 1 (52 /
  // 12 = 4, 4 % 3), a blend, with the factor 4 / 15 from its low four bits.
  const int mode = (choice / 12) % 3;
  if (mode == 0) {
    NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(size));
    recordable->ReadRaw(stream, (choice & 0x80) != 0);
  } else if (mode == 1) {
    // With an odd size the second sample gets the extra byte: 7 bytes split into 3 and 4.
    const size_t half = size / 2;
    NET::BitStream a = NET::BitStream::BitStreamOnBuffer(data, static_cast<KIV::uint32>(half));
    NET::BitStream b = NET::BitStream::BitStreamOnBuffer(data + half, static_cast<KIV::uint32>(size - half));
    // Dividing by 15 makes both ends reachable: low bits of 0 give exactly 0 and 15 gives exactly
    // 1.
    recordable->InterpolateRaw(a, b, float(choice & 0x0F) / 15.0f, true);
  } else {
    ReadStreamFile(*recordable, rig, data, size);
  }
  rig.CheckFinite();
  MemDelete(recordable);
  return 0;
}
