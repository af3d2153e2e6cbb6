#pragma once
// RaceFlag: the race-wide flag, a race element with a raised state that is the same for everyone.
// ChequeredFlag is raised when the session's time runs out or the leader nears the end of the race;
// while it is up a rider who ends a lap finishes.
#include "gamelib/elements/RaceElement.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"

class RaceFlag : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy = false;
  };

  RaceFlag() = default;
  ~RaceFlag() override;
  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  void Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) override;
  int Update(const StepInfo* step) override;
  void Reset() override;
  void ReadState(NET::BitStream& stream) override;
  void WriteState(NET::BitStream& stream) override;

  virtual bool ShouldBeRaised();
  virtual void Raise();
  virtual void Lower();
  void RaiseIfEnabled();
  bool IsRaised() const { return Raised; }

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Raised = false;

 protected:
  EventRegistry::EventNode* m_pRaisedEvent = nullptr;
  EventRegistry::EventNode* m_pLoweredEvent = nullptr;
  KIV::uint32 m_uiConfirmCount = 0;
};

class ChequeredFlag : public RaceFlag {
 public:
  class Config : public RaceFlag::Config {
   public:
    const KIV::uint64& GetClassID() const override;
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float ChequeredFlagDistance = 0.0f;
  };

  ChequeredFlag();
  ~ChequeredFlag() override;
  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  void Init(RaceElement::Config* config, Settings* settings, CAbsRace* race) override;
  bool ShouldBeRaised() override;
  void Raise() override;
  // The race's element "ChequeredFlag" exists and is raised.
  static bool IsRaisedIn(const CAbsRace& race);

  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Dummy = false;

 private:
  void OnTimeExpired();
  // Entry 0 of the current session's results (the leader), or null.
  CAbsVehicleData* Leader() const;

  EventRegistry::EventNode* m_pVehicleEvent = nullptr;
  RegistryMethodHandler<ChequeredFlag, void> m_TimeExpiredHandler;
};
