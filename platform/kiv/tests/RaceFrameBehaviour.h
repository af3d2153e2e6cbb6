#pragma once
// An engine behaviour that runs a frame as the race does: its secondary update is the race step,
// wrapped as the race wraps its steps (the render held from the last frame runs alongside it), and
// its update is the presentation. Each part calls its hook, when set, with the engine's frame id.
#include <functional>

#include "kiv/engine/Behaviour.h"
#include "kiv/engine/Engine.h"

namespace kivtest {

// Initialises a headless engine as these tests run the race: fixed steps, `frames` frames, the render
// on its own thread or on the game's. Returns what CEngine::Initialize returns (1 once it is up).
inline int InitRaceEngine(KIV::CEngine& engine, KIV::uint32 frames, bool threaded) {
  KIV::SEngineParams params;
  params.m_uWidth = 640;
  params.m_uHeight = 480;
  params.m_szProductName = "ZEPH";
  params.m_szLogConfigFile = "";
  const int started = engine.Initialize(params);
  if (started != 1) return started;
  engine.SetClockMode(KIV::EClockMode::FixedStep);
  engine.SetFrameLimit(frames);
  engine.SetRenderThreadEnabled(threaded);
  return started;
}

class RaceFrameBehaviour : public KIV::IBehaviourBase {
 public:
  void AddRef() override { ++m_references; }
  void Release() override {
    if (--m_references == 0) delete this;
  }
  int Start(KIV::CEngine*) override { return 0; }
  int SecondaryUpdate(float, float) override {
    if (beforeStep) beforeStep(m_engine->GetFrameId());
    const KIV::CEngine::StepRenderOverlap step;
    if (inStep) inStep(m_engine->GetFrameId());
    return 0;
  }
  int Update(float, float) override {
    if (present) present(m_engine->GetFrameId());
    return 0;
  }
  void SetEngine(KIV::CEngine* engine) override { m_engine = engine; }
  void SetEnabled(bool) override {}
  bool IsEnabled() const override { return true; }

  std::function<void(KIV::uint32)> beforeStep;  // before the step, outside its overlap
  std::function<void(KIV::uint32)> inStep;
  std::function<void(KIV::uint32)> present;

 private:
  int m_references = 1;
  KIV::CEngine* m_engine = nullptr;
};

}  // namespace kivtest
