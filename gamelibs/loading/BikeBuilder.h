#pragma once
// ResourceManagement::BikeBuilder: makes a bike's graphic component out of the files of its resource
// (the bike's model pack "BikeBin", the wheels' pack "WheelsBin", an optional "SharedTexture", the
// behaviour configuration "BehaviourConfig", the model-name configurations "GraphicConfig" and
// "WheelsConfig"). Build runs the steps in order and stops at the first that fails:
//   1. the two packs loaded into the resource's pool, their entries rebound without transfer (the
//      shared texture too when it loads, with transfer);
//   2. the model pack copied for this bike into a world of its own ("<pack>_Cloned", listed in the
//      pool under the empty identifier), the entry "Cloned" rebound to it;
//   3. the three configurations read;
//   4. the component made from "GraphicConfig" on the copy, held by the resource;
//   5. the number plate: the object "Number<TeamId>" ("Cus_Number<TeamId>" for a custom bike) becomes
//      the component's graphic item "Number";
//   6. the behaviour configuration given to the component and its behaviours attached;
//   7. the switch textures: each file with a "SwitchTexture" attribute loaded and given to the
//      component under that attribute's hash; the file's entry rebound when the component took it.
// Runs on the resource worker, one bike at a time.
#include <string>

#include "gamelibs/resources/Resource.h"
#include "gamelibs/resources/ResourceFiles.h"
#include "gamelibs/resources/ResourceParam.h"

namespace GCLib {
class BehaviourConfig;
class GraphicComponentInterface;
class ModelNamesConfig;
}  // namespace GCLib
namespace KIV {
class CWorld;
}

namespace ResourceManagement {

class BikeBuilder {
 public:
  using ComponentResource = ResourceImpl<GCLib::GraphicComponentInterface>;

  static constexpr const char* kBikeBin = "BikeBin";
  static constexpr const char* kWheelsBin = "WheelsBin";
  static constexpr const char* kSharedTexture = "SharedTexture";
  static constexpr const char* kBehaviourConfig = "BehaviourConfig";
  static constexpr const char* kGraphicConfig = "GraphicConfig";
  static constexpr const char* kWheelsConfig = "WheelsConfig";
  static constexpr const char* kClonedEntry = "Cloned";
  static constexpr const char* kSwitchTexture = "SwitchTexture";

  BikeBuilder(ComponentResource& resource, const ResourceFiles& files, const ResourceParam& param, bool custom);
  ~BikeBuilder();
  BikeBuilder(const BikeBuilder&) = delete;
  BikeBuilder& operator=(const BikeBuilder&) = delete;

  bool Build();

  // The steps, in Build's order.
  // Loads the file of that label into the resource's pool and rebinds its entry (added when the
  // resource has none); false when the file does not load.
  bool LoadPack(const char* label);
  bool LoadSharedTexture();
  bool CloneModelPack();
  bool LoadConfigurations();
  bool CreateComponent();
  // False when the plate's object is missing (the bike is built without an item "Number").
  bool SelectNumberPlate();
  bool SetUpBehaviours();
  // The number of switch textures the component took.
  int ApplySwitchTextures();

  const char* GetPath(const char* label) const { return m_files.GetPath(label); }
  KIV::CWorld* GetClonedWorld() const { return m_pClonedWorld; }
  GCLib::GraphicComponentInterface* GetComponent() const { return m_pComponent; }
  GCLib::ModelNamesConfig* GetWheelsConfig() const { return m_pWheelsNames; }

  // The name of a rider's copy: "ClonedRider_" followed by its "RiderId" and "ParticipantId".
  static std::string ClonedRiderName(const ResourceParam& riderParam);

 private:
  bool Rebind(const char* label, KIV::uint64 handle, bool transfer);

  ComponentResource& m_resource;
  const ResourceFiles& m_files;
  const ResourceParam& m_param;
  bool m_bCustom;
  KIV::CWorld* m_pClonedWorld = nullptr;  // the pool holds it; no reference of ours
  GCLib::BehaviourConfig* m_pBehaviours = nullptr;
  GCLib::ModelNamesConfig* m_pBikeNames = nullptr;
  GCLib::ModelNamesConfig* m_pWheelsNames = nullptr;
  GCLib::GraphicComponentInterface* m_pComponent = nullptr;  // the resource's
};

}  // namespace ResourceManagement
