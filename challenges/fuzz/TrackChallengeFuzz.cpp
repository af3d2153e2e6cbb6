// libFuzzer target of the track-object challenges' records: any bytes, served from the RAM drive as a
// document's binary image or (bit 3 of the first byte) as its XML text, are read as the gate
// configuration file, as the virus challenge's damage script and as the Params and Settings records
// of the gate, target, drift, jump and virus mechanics; each mechanic is made from what was read,
// given the gate file or the damage script, initialised, updated, reset and freed.
#include <cstdint>
#include <type_traits>

#include "challenges/DriftMechanic.h"
#include "challenges/GateMechanic.h"
#include "challenges/JumpMechanic.h"
#include "challenges/TargetMechanic.h"
#include "challenges/VirusMechanic.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"

namespace {

// The record read into a new one; null (and the record freed) when the reader refuses the input.
template <class T>
T* Read(KIV::Metadata::Class* cls) {
  T* record = MemNew<T>();
  XmlMetadataReader reader;
  if (reader.ReadFile("Fuzz.xml", record, cls) != nullptr) return record;
  MemDelete(record);
  return nullptr;
}

template <class M>
void Run() {
  auto* params = Read<typename M::Params>(M::Params::GetMetadata());
  auto* settings = Read<typename M::Settings>(M::Settings::GetMetadata());
  if (params != nullptr) {
    if constexpr (std::is_same_v<M, GateMechanic>) {
      if (settings != nullptr) settings->GateConfig = "Fuzz.xml";
    }
    if constexpr (std::is_same_v<M, VirusMechanic>) params->DamageSimulationFile = "Fuzz.xml";
    ChallengeMechanic* mechanic = params->CreateMechanic();
    if (mechanic != nullptr) {
      mechanic->Init(params, settings, nullptr);
      mechanic->OnLifeTimeStart();
      mechanic->Update(0.1f);
      mechanic->Reset();
      mechanic->Update(0.1f);
      mechanic->OnLifeTimeEnd();
      MemDelete(mechanic);
    }
  }
  MemDelete(params);
  MemDelete(settings);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::StartFileLayer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (fuzzsupport::ServeDocumentInput(data, size)) {
    if (auto* config = Read<GateMechanicConfig>(GateMechanicConfig::GetMetadata())) MemDelete(config);
    Run<GateMechanic>();
    Run<TargetMechanic>();
    Run<DriftMechanic>();
    Run<JumpMechanic>();
    Run<VirusMechanic>();
    DamageSimulation simulation;
    if (simulation.Load("Fuzz.xml")) {
      simulation.SelectSequence("Intro");
      simulation.Update(0.1f);
      simulation.Repair(0.5f);
    }
  }
  fuzzsupport::ResetFileLayer();
  return 0;
}
