#pragma once
// SaveSystem::SaveSystemCore and SaveSystem::FlowRunner: the configured data they keep (packages,
// platform properties, serializer registry, title; the named flows). The worker thread, the device
// and the running of flows build on these.
#include "genericlib/CObjectId.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/MapArray.h"
#include "savesystem/layer/Descriptors.h"
#include "savesystem/stream/Serializer.h"

namespace SaveSystem {

class SaveSystemCore {
 public:
  static constexpr int kMaxPath = 255;

  SaveSystemCore() = default;
  ~SaveSystemCore();
  SaveSystemCore(const SaveSystemCore&) = delete;
  SaveSystemCore& operator=(const SaveSystemCore&) = delete;

  // Stores the descriptor under its id, replacing (and destroying) one stored before; takes ownership.
  void InsertPackage(PackageDescriptor* descriptor);
  PackageDescriptor* FindPackage(const CObjectId& id) const;
  const PackageMap& GetPackages() const { return m_Packages; }

  PlatformProperties& GetPlatformProperties() { return m_PlatformProperties; }
  SerializerRegistry& GetSerializerRegistry() { return m_SerializerRegistry; }
  TextLib::TextEntry& GetTitleName() { return m_TitleName; }

  // The device's root folder: the application-data folder followed by "\Saves\".
  void SetSaveRoot(const char* folder);
  const char* GetSaveRoot() const { return m_szSaveRoot; }

  bool m_bBusy = false;

 private:
  PackageMap m_Packages;
  PlatformProperties m_PlatformProperties;
  SerializerRegistry m_SerializerRegistry;
  TextLib::TextEntry m_TitleName;
  char m_szSaveRoot[kMaxPath + 1] = {};
};

class FlowRunner {
 public:
  FlowRunner() = default;
  ~FlowRunner();
  FlowRunner(const FlowRunner&) = delete;
  FlowRunner& operator=(const FlowRunner&) = delete;

  // Keeps the flow under its id unless the id is null, the flow has no behaviour or a flow of that id
  // is kept already; a flow not kept is destroyed. True when kept.
  bool AddFlow(const CObjectId& id, BehaviourFlow* flow);
  const BehaviourFlow* FindFlow(const CObjectId& id) const;
  int GetFlowCount() const { return m_Flows.Count(); }

  void SetReady(bool ready) { m_bReady = ready; }
  bool IsReady() const { return m_bReady; }

 private:
  KIV::MapArray<CObjectId, BehaviourFlow*, CObjectIdLess> m_Flows;
  bool m_bReady = false;
};

}  // namespace SaveSystem
