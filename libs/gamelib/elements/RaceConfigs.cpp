#include "gamelib/elements/RaceConfigs.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/LogContext.h"

namespace {

const KIV::LogContext& RaceConfigsLog() {
  static const KIV::LogContext log("/GAME/RACE/CONFIGS");
  return log;
}

void DeleteRaceElementConfigs(KIV::CGrowableArray<RaceElement::Config*>& configs) {
  for (RaceElement::Config* config : configs) MemDeleteTagged(config, 0, "", 0, "");
  configs.Clear();
}

}  // namespace

void RaceConfSet::Destroy(RaceConfSet* set) {
  if (set == nullptr) return;
  for (::RaceConfig& config : set->Configs) {
    for (RaceState::Config* state : config.FSM.State) {
      if (state != nullptr) DeleteRaceElementConfigs(state->Element);
      MemDeleteTagged(state, 0, "", 0, "");
    }
    config.FSM.State.Clear();
    DeleteRaceElementConfigs(config.FSM.Element);
  }
  MemDeleteTagged(set, 0, "", 0, "");
}

bool RaceConfigManager::Load(const char* fileName) {
  XmlMetadataReader reader;
  m_pSet = nullptr;
  void* read = fileName != nullptr ? reader.ReadFile(fileName, nullptr, RaceConfSet::GetMetadata()) : nullptr;
  m_pSet = static_cast<RaceConfSet*>(read);
  if (m_pSet == nullptr) {
    RaceConfigsLog().Error("the race configurations %s cannot be read", fileName != nullptr ? fileName : "(none)");
    return false;
  }
  RaceConfigsLog().Info("%d race configurations read from %s", m_pSet->Configs.Count(), fileName);
  return true;
}

::RaceConfig* RaceConfigManager::FindRaceConfig(const CObjectId& mode) const {
  if (m_pSet == nullptr) return nullptr;
  for (::RaceConfig& config : m_pSet->Configs) {
    if (config.Mode == mode) return &config;
  }
  return nullptr;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* RaceConfig::GetMetadata() {
  using C = ::RaceConfig;
  return DescribeClass<C, 2>({"RaceConfig"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Mode", offsetof(C, Mode), sizeof(CObjectId));
    p.Add<RaceFsm::Config>("FSM", offsetof(C, FSM), sizeof(RaceFsm::Config));
  });
}

KIV::Metadata::Class* RaceConfSet::GetMetadata() {
  using S = RaceConfSet;
  return DescribeClass<S, 1>({"RaceConfSet"}, [](ClassProperties& p) {
    p.AddArray<::RaceConfig>("RaceConfig", offsetof(S, Configs), sizeof(S::Configs));
  });
}

#pragma GCC diagnostic pop
