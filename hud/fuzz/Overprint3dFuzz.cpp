// Fuzz target: any bytes as a page list and a page file (XML text cut by fuzzsupport::Split), the
// list read into a GUI layer set as "Data/Overprint3d/Overprints.xml" is (every entry's page file
// replaced by the fuzzed page, so that no input reads the host's files), the set's pages attached and
// run for ten frames; then everything is released. A vehicle with a physics body is published as
// "Physics.Vehicles.Highlighed" and "Race.VehicleManager/Vehicle", with flags, a distance and a
// matrix under "FuzzData", for the behaviours' queries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/MetadataRegistry.h"
#include "hud/overprint3d/GuiLayerSet.h"
#include "ui/fonts/FontManager.h"
#include "ui/textures/Resources.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

struct FuzzData {
  KIV::GBool On = true;
  KIV::GBool Off = false;
  KIV::GReal Distance = 3.0f;
  KIV::GMatrix Matrix = KIV::GMatrix::IDENTITY;
  static KIV::Metadata::Class* GetMetadata() {
    using D = FuzzData;
    return DescribeClass<D, 4>({"Overprint3dFuzzData"}, [](ClassProperties& p) {
      p.Add<GBool>("On", offsetof(D, On), sizeof(GBool));
      p.Add<GBool>("Off", offsetof(D, Off), sizeof(GBool));
      p.Add<GReal>("Distance", offsetof(D, Distance), sizeof(GReal));
      p.Add<GMatrix>("Matrix", offsetof(D, Matrix), sizeof(GMatrix));
    });
  }
};

struct Scene {
  FuzzData data;
  KIV::CEngine engine;
  CZL_BaseVehicle vehicle;

  Scene() {
    fuzzsupport::StartTextFileLayer();
    UI::FontManager::GetInstance()->SetEngineAndDefaultFont(nullptr, "FlinxDefaultFont", false);
    UI::Resources::GetInstance()->CreateTextureManager(nullptr);
    auto* body = MemNew<CZL_PhysicsComponent>(CObjectId("TB"), false);
    if (body != nullptr) {
      body->GetEngine().m_sData.fRps = 400.0f;
      body->m_reference.m_pose = KIV::GMatrix::IDENTITY;
      body->m_reference.m_position = {1.0f, 2.0f, 3.0f};
      body->m_reference.m_linearVelocity = {0.0f, 0.0f, 5.0f};
      body->m_fSpeed = 5.0f;
      vehicle.SetPhysicsComponent(body);
    }
    KIV::MetadataRegistry::AddEntry("FuzzData", &data, FuzzData::GetMetadata());
    KIV::MetadataRegistry::AddEntry("Physics.Vehicles.Highlighed", &vehicle, CZL_BaseVehicle::GetMetadata());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzsupport::TempFolderScope inTemp;
  if (size > (1u << 20)) return 0;
  static Scene* scene = [] {
    const fuzzsupport::TempFolderScope setUp;
    return new Scene();
  }();
  const std::vector<std::string> parts = fuzzsupport::Split(data, size, 2);
  // The list's entries all name the fuzzed page.
  std::string list = parts[0];
  for (const char* attribute : {"PageFileName=\"", "ResourceFile=\""}) {
    for (size_t at = list.find(attribute); at != std::string::npos; at = list.find(attribute, at + 1)) {
      const size_t start = at + std::char_traits<char>::length(attribute);
      const size_t end = list.find('"', start);
      if (end == std::string::npos) break;
      list.replace(start, end - start, std::string(attribute)[0] == 'P' ? "Page.xml" : "");
    }
  }
  fuzzsupport::WriteHostFile("Overprints.xml", list);
  fuzzsupport::WriteHostFile("Page.xml", parts[1]);
  {
    GuiLayerSet layers;
    if (layers.SetUp(&scene->engine)) {
      GuiLayerSet::SetRaceLayers(&layers);
      layers.Load("Overprints.xml");
      for (int frame = 0; frame < 10; ++frame) layers.Update(1.0f / 60.0f);
      GuiLayerSet::SetRaceLayers(nullptr);
    }
    layers.Release();
  }
  return 0;
}
