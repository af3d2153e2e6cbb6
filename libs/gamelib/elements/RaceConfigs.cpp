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
  for (RaceElement::Config* config : configs) MemDelete(config);
  configs.Clear();
}

void DeletePlayElementParams(KIV::CGrowableArray<PlayElement::Params*>& params) {
  for (PlayElement::Params* record : params) MemDelete(record);
  params.Clear();
}

}  // namespace

void RaceConfSet::Destroy(RaceConfSet* set) {
  if (set == nullptr) return;
  for (::RaceConfig& config : set->Configs) {
    for (RaceState::Config* state : config.FSM.State) {
      if (state != nullptr) DeleteRaceElementConfigs(state->Element);
      MemDelete(state);
    }
    config.FSM.State.Clear();
    DeleteRaceElementConfigs(config.FSM.Element);
    DeletePlayElementParams(config.PlayElement);
  }
  DeletePlayElementParams(set->GlobalPlayElement);
  MemDelete(set);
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
  return DescribeClass<C, 3>({"RaceConfig"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Mode", offsetof(C, Mode), sizeof(CObjectId));
    p.Add<RaceFsm::Config>("FSM", offsetof(C, FSM), sizeof(RaceFsm::Config));
    p.AddArray<PlayElement::Params*>("PlayElement", offsetof(C, PlayElement), sizeof(C::PlayElement))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

KIV::Metadata::Class* RaceConfSet::GetMetadata() {
  using S = RaceConfSet;
  return DescribeClass<S, 2>({"RaceConfSet"}, [](ClassProperties& p) {
    p.AddArray<::RaceConfig>("RaceConfig", offsetof(S, Configs), sizeof(S::Configs));
    p.AddArray<PlayElement::Params*>("GlobalPlayElement", offsetof(S, GlobalPlayElement), sizeof(S::GlobalPlayElement))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

#pragma GCC diagnostic pop
