#pragma once
// Texture switching: the camera-target module keeps the resources of the participant the race camera
// follows at full quality and gives every other participant's resources the "LowQuality" attribute,
// so that the resource sets load their low-quality variants. The base module gathers, when the world
// is set, every resource of the listed types into one request; a subclass says when and how to switch.
//
//   <Module ClassId="0x2BA4D9777B801A2B" Name="CameraTargetSwitchTexture">
//     <ResourceTypes><ResourceType ID="RiderWithTextures"/></ResourceTypes>
//   </Module>
#include <memory>
#include <string>
#include <vector>

#include "gamelibs/resources/SetManagerWrapper.h"
#include "gclib/modules/GraphicModule.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/BasicTypes.h"

class CAbsRace;

namespace KIV::Metadata {
class Class;
}

namespace GraphicModule {

// What names the participant the textures follow.
class ICameraTarget {
 public:
  virtual ~ICameraTarget() = default;
  virtual KIV::uint64 GetTargetId() const = 0;
  virtual void SetRace(CAbsRace* race) = 0;
};

// The participant followed by the race's first camera manager.
class CameraTarget : public ICameraTarget {
 public:
  static constexpr KIV::uint64 kNoTarget = ~0ull;
  // All ones without a race or without a followed vehicle; else the vehicle's participant key.
  KIV::uint64 GetTargetId() const override;
  void SetRace(CAbsRace* race) override { m_pRace = race; }
  CAbsRace* GetRace() const { return m_pRace; }

 private:
  CAbsRace* m_pRace = nullptr;
};

// A fixed target named in data: the name identifier of "TargetName" (the empty name's when empty).
class BeholderCameraTarget : public ICameraTarget {
 public:
  KIV::uint64 GetTargetId() const override;
  void SetRace(CAbsRace*) override {}
  static KIV::Metadata::Class* GetMetadata();

  KIV::GString TargetName;
};

class SwitchTextureModule;

class SwitchTextureModuleParamParser : public XMLParamParser {
 public:
  // "ResourceTypes": the resource types to switch.
  struct ResourceTypes {
    // "ResourceType": one type.
    struct ID {
      CObjectId ID;
      static KIV::Metadata::Class* GetMetadata();
    };
    KIV::CGrowableArray<ID> ResourceType;
    static KIV::Metadata::Class* GetMetadata();
  };

  explicit SwitchTextureModuleParamParser(SwitchTextureModule* module) : m_pModule(module) {}
  // Reads the element's "ResourceTypes" child into the module's types; false without one.
  bool Parse(CZL_XmlElement* element) override;

 private:
  SwitchTextureModule* m_pModule;
};

class SwitchTextureModule : public IGraphicModule {
 public:
  // The attribute that asks a resource for its low-quality variant, and the one naming its participant.
  static constexpr const char* kLowQuality = "LowQuality";
  static constexpr const char* kParticipantId = "ParticipantId";

  // Takes the set manager.
  explicit SwitchTextureModule(ResourceManagement::ISetManager* setManager);
  ~SwitchTextureModule() override;

  // 6: the race (its resource owner); 4: the world (the request is rebuilt, readiness computed).
  void OnNotify(const HandleParams& params) override;
  bool IsReady() const override;
  void LoadConfig(CZL_XmlElement* element) override;
  void Update(float time, float deltaTime) override;

  virtual bool NeedsSwitch() = 0;
  virtual void Switch();
  virtual void CollectLowQuality(std::vector<int>& out) const = 0;
  virtual void CollectFullQuality(std::vector<int>& out) const = 0;

  // Adds the type unless listed; false when it was.
  bool AddResourceType(const CObjectId& typeId);
  const KIV::CGrowableArray<CObjectId>& GetResourceTypes() const { return m_ResourceTypes; }
  const ResourceManagement::ResourceRequestSet& GetRequest() const { return m_Request; }
  bool IsReadyFlag() const { return m_bReady; }
  // Adds or removes the "LowQuality" attribute when the request's state differs from lowQuality.
  void SetLowQuality(int index, bool lowQuality);
  static bool IsLowQuality(const ResourceManagement::ResourceRequest& request);

 protected:
  // The requests' indices, in order.
  void AllIndices(std::vector<int>& out) const;
  void BuildRequest();

  KIV::CGrowableArray<CObjectId> m_ResourceTypes;
  std::unique_ptr<ResourceManagement::ISetManager> m_pSetManager;
  ResourceManagement::ResourceRequestSet m_Request;
  std::unique_ptr<SwitchTextureModuleParamParser> m_pParser;
  bool m_bReady = false;
  bool m_bHasRace = false;
  CObjectId m_RaceOwner;
};

class CameraTargetSwitchTextureModule : public SwitchTextureModule {
 public:
  static constexpr KIV::uint64 kClassId = ClassIds::kCameraTargetSwitchTextureModule;

  // Takes both; a null target becomes a CameraTarget.
  CameraTargetSwitchTextureModule(ResourceManagement::ISetManager* setManager, ICameraTarget* target);
  ~CameraTargetSwitchTextureModule() override;

  KIV::uint64 GetClassId() const override { return kClassId; }
  void OnNotify(const HandleParams& params) override;

  bool NeedsSwitch() override;
  void Switch() override;
  void CollectLowQuality(std::vector<int>& out) const override;
  void CollectFullQuality(std::vector<int>& out) const override;

  const std::string& GetParticipantText() const { return m_ParticipantText; }
  KIV::uint64 GetLastTargetId() const { return m_LastTargetId; }
  ICameraTarget* GetCameraTarget() const { return m_pTarget.get(); }

  // The registry entry: a wrapper over the program's set manager and a CameraTarget.
  static void Register();

 private:
  bool MatchesTarget(int index) const;

  std::string m_ParticipantText;
  KIV::uint64 m_LastTargetId;
  std::unique_ptr<ICameraTarget> m_pTarget;
};

// "%llX" of the identifier, as the loading steps write a participant's "ParticipantId".
std::string ParticipantIdText(KIV::uint64 id);

}  // namespace GraphicModule
