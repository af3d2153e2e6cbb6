#pragma once
// SlowDownRaceElement: while active, slows the race's physics down to a minimum speed along one curve,
// holds it there and brings it back along another, with the game sounds and the rumble switched off.
// Its listeners (through its IObject side) hear the phase codes 1 slowing, 2 still, 3 returning and
// 4 ended.
#include "gamelib/elements/RaceElement.h"
#include "genericlib/IObject.h"

class PhysicsSimulation;

class SlowDownRaceElement : public RaceElement, public IObject {
 public:
  enum Phase { kPhaseNone = 0, kPhaseSlowing = 1, kPhaseStill = 2, kPhaseReturning = 3, kPhaseEnded = 4 };

  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // Seconds of frame time.
    float FirstDuration = 1.0f;
    float StillDuration = 2.0f;
    float SecondDuration = 1.0f;
    // The lowest speed, as a share of the time scale found at activation.
    float MinRaceSpeed = 0.0f;
    float FirstExponent = 2.0f;
    float SecondExponent = 2.0f;
  };

  // The game sounds off, the rumble stopped, the simulation's time scale saved.
  void Activate(void* context) override;
  void FrameUpdate(float frameTime) override;
  // 4 to the listeners; the saved time scale back (sounds and rumble stay as they are).
  int Deactivate(void* context) override;

  int GetPhase() const { return m_iPhase; }

 private:
  float m_fElapsed = 0.0f;
  float m_fSavedTimeScale = 1.0f;
  PhysicsSimulation* m_pSimulation = nullptr;
  int m_iPhase = kPhaseNone;
};
