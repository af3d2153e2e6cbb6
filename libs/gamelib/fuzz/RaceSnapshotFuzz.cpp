// Fuzz target of the race's stream and file readers: any bytes read as the race snapshot, the race
// state header or the vehicle manager's race state (a race of three participants, in and out of the
// start sequence), or served from the RAM drive as the scheduler description or the components file
// (binary image or, with bit 3 of the first byte, XML text). The first byte chooses.
#include <cstdint>

#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/meta/Class.h"
#include "net/BitStream.h"
#include "vehicle/ComponentsManager.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

struct Race {
  Race() : settings(racetest::MakeSettings({{1, 0}, {0x20}, {3, 1}})) {
    race.Init(settings, nullptr);
    race.Start("TRK_Fuzz", true);
  }
  ~Race() { racetest::DeleteSettings(settings); }
  CAbsRaceSettings* settings;
  racetest::TestRace race;
};

Race* g_race = nullptr;
RaceState g_semaphoreStandIn;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  g_race = new Race;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  CAbsRace& race = g_race->race;
  switch (data[0] % 5) {
    case 0:
    case 1: {
      // Pretend the semaphore state exists half of the time.
      g_race->race.SetSemaphoreElement((data[0] & 16) != 0 ? &g_semaphoreStandIn : nullptr);
      NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(body, static_cast<KIV::uint32>(length));
      if (data[0] % 5 == 0) {
        race.ReadSyncState(stream);
      } else {
        race.ReadStateHeader(stream);
      }
      race.EndRace = false;
      return 0;
    }
    case 2: {
      NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(body, static_cast<KIV::uint32>(length));
      race.GetVehicleManager()->ReadRaceState(stream);
      return 0;
    }
    default:
      break;
  }
  const bool text = (data[0] & 8) != 0;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText;
  xml->SetOptions(text ? options | CZL_AbsXmlMng::kOptionParseText : options);
  if (fuzzsupport::ServeFromRam(text ? "Fuzz.xml" : "Fuzz.bml", body, length)) {
    if (data[0] % 5 == 3) {
      if (LoadUpdateScheduler("Fuzz.xml")) {
        for (int frame = 0; frame < 8; ++frame) race.RunScheduledFrame();
      }
      ResetUpdateScheduler();
    } else if (ComponentsManager* components = ComponentsManager::Load("Fuzz.xml")) {
      components->FindComponent(CObjectId("BIKE"), CObjectId("default"), CObjectId(), CObjectId("AIComponent"));
      DestroyComponentsManager(components);
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
