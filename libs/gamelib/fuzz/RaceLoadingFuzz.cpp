// Fuzz target of the race loading step's track readers: any bytes, cut in two, served from the RAM
// drive as the track's extra data and checkpoints files (as binary images, or as XML text when bit 3
// of the first byte is set); the loading step of a race on a track whose scene descriptor names both
// files runs, then the destroy step takes the race down.
#include <cstdint>
#include <memory>
#include <string>

#include "gamelib/construction/RaceConstruction.h"
#include "gamelib/race/RaceSettings.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/engine/Engine.h"
#include "kiv/threads/ThreadManager.h"
#include "renderlib/Base3dWorld.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

class FuzzResources : public RaceConstruction::IRaceResourceManager {
 public:
  explicit FuzzResources(KIV::CEngine* engine) : m_engine(engine) {}
  KIV::CEngine* GetEngine() override { return m_engine; }

 private:
  KIV::CEngine* m_engine;
};

KIV::CEngine* g_fuzzEngine = nullptr;
FuzzResources* g_fuzzResources = nullptr;

constexpr char kFuzzTracks[] =
    "<Tracks><Track key=\"TRK_Fuzz\" id=\"Fuzz\"><BasePath>Fuzz\\</BasePath>"
    "<SceneFile condition=\"Sunny\">Fuzz.scn</SceneFile></Track></Tracks>";
constexpr char kFuzzScene[] = "[SceneDatabase]\nExtraData=Extra.xml\nCheckpoints=Checkpoints.xml\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  g_fuzzEngine = new KIV::CEngine();
  g_fuzzResources = new FuzzResources(g_fuzzEngine);
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  xml->SetOptions(xml->GetOptions() | CZL_AbsXmlMng::kOptionParseText);
  fuzzsupport::ServeFromRam("FuzzTracks.xml", kFuzzTracks, sizeof kFuzzTracks - 1);
  CTrackGfxKivMng::GetInstance()->LoadContent("FuzzTracks.xml", CObjectId("Fuzz"));
  fuzzsupport::ResetFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const bool text = (data[0] & 8) != 0;
  CZL_XmlMng* xml = CZL_XmlMng::GetInstance();
  const KIV::uint32 options = xml->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText;
  xml->SetOptions(text ? options | CZL_AbsXmlMng::kOptionParseText : options);
  const std::vector<std::string> parts = fuzzsupport::Split(data + 1, size - 1, 2);
  const char* extension = text ? "xml" : "bml";
  fuzzsupport::ServeFromRam("Fuzz\\Fuzz.scn", kFuzzScene, sizeof kFuzzScene - 1);
  fuzzsupport::ServeFromRam((std::string("Fuzz\\Extra.") + extension).c_str(), parts[0].data(), parts[0].size());
  fuzzsupport::ServeFromRam((std::string("Fuzz\\Checkpoints.") + extension).c_str(), parts[1].data(), parts[1].size());

  CAbsRaceSettings settings;
  settings.Track = CObjectId("TRK_Fuzz");
  RaceConstruction::RaceFactory factory;
  auto* record = MemNew<RaceConstruction::RaceData>();
  factory.SetupRaceData(RenderLib::WorldSelection(), settings, g_fuzzResources, CObjectId(), record);
  Ze_LoadingStep loading;
  RaceConstruction::DestroyStep destroy;
  loading.Execute(record);
  destroy.Execute(record);
  MemDelete(record);
  g_fuzzEngine->GetThreadManager()->RunSyncPoint();
  fuzzsupport::ResetFileLayer();
  return 0;
}
