#pragma once
// The race states a race configuration lists besides the start lights: the race itself (its clock
// starts on entry, or once the player leaves the box), the finish (the race is told when to show
// results) and the online wait before the start lights.
#include "gamelib/elements/RaceFsm.h"

class GameRaceState : public RaceState {
 public:
  class Config : public RaceState::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // Entered once the race has ended.
    CObjectId NextState;
  };

  // The elements; the race starts unless it begins in the box or has started already.
  void Activate(void* context) override;
  // The elements; the end of the race enters "NextState"; a box start starts the clock once the
  // player's vehicle has been driven by the computer and handed back.
  int Update(const StepInfo* step) override;

  bool IsBoxStart() const { return m_bBoxStart; }

 private:
  bool m_bBoxStart = false;
  bool m_bBoxSeen = false;
};

class FinishedRaceState : public RaceState {
 public:
  class Config : public RaceState::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    // Seconds of simulated time after the entry before 236 tells the race to show the results.
    float TimeBeforeResults = 0.0f;
  };

  void Activate(void* context) override;
  int Update(const StepInfo* step) override;

 private:
  bool m_bResultsSent = false;
  float m_fStartTime = 0.0f;
};

class OLBeforeSemaphoreRaceState : public RaceState {
 public:
  class Config : public RaceState::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::int8 NeddedForMetadata = 0;
  };

  int Update(const StepInfo* step) override;
  // Set by the first update; never cleared.
  bool WasUpdated() const { return m_bUpdated; }

 private:
  bool m_bUpdated = false;
};
