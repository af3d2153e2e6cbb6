#pragma once
// GhostMechanic: the rule of a ghost race. The player races an animated opponent whose playback
// speed is set sector by sector so that it covers each sector of its animation in a set time; the
// time spent ahead of it scores, each lead change raises an event and finishing ahead pays a winner
// bonus. A preview opponent circles the track before the race. When the race plays a recorded ghost
// the animated opponent is not used.
#include "challenges/ActionCounter.h"
#include "challenges/ChallengeMechanic.h"
#include "gamelib/elements/RaceFsm.h"
#include "genericlib/events/MethodEventHandler.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

namespace KIV {
class CAnimator;
}

class GhostMechanicConfig {
 public:
  class GhostSector {
   public:
    virtual ~GhostSector() = default;
    static KIV::Metadata::Class* GetMetadata();
    float Start = 0.0f;  // animation seconds
    float End = 0.0f;
    float Time = 0.0f;  // seconds the opponent takes for it
  };
  class GhostSectorList {
   public:
    virtual ~GhostSectorList() = default;
    static KIV::Metadata::Class* GetMetadata();
    KIV::CGrowableArray<GhostMechanicConfig::GhostSector> Sectors;  // "GhostSector"
  };

  virtual ~GhostMechanicConfig() = default;
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  GhostMechanicConfig::GhostSectorList SectorList;  // "GhostSectorList"
  float GhostDefaultSpeed = 0.0f;
  float TrackPreviewGhostSpeed = 0.0f;
  float SpeedAlignmentTime = 0.0f;  // carried, not used
};

class GhostMechanic : public ChallengeMechanic {
 public:
  class Params : public ChallengeMechanic::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    ChallengeMechanic* CreateMechanic() const override;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId ResetRaceStateName;
  };

  class Settings : public ChallengeMechanic::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float WinnerBonus = 999.0f;
    ActionCounterSettings CounterSettings;  // "ActionCounterSettings"
    CObjectId OpponentObjectId;
    CObjectId PreviewOpponentObjectId;
    KIV::TString<char> GhostConfig;  // file of the GhostMechanicConfig
  };

  GhostMechanic();
  // Releases the configuration, the event nodes and the state-change handler.
  ~GhostMechanic() override;
  const CObjectId& GetClassID() const override { return StaticClassID(); }

  void Init(const ChallengeMechanic::Params* params, const ChallengeMechanic::Settings* settings,
            ChallengePlayElement* playElement) override;
  void Update(float dt) override;
  void Reset() override;
  void OnLifeTimeEnd() override;
  void OnLifeTimeStart() override;

  // The opponent's progress is strictly smaller than the player's.
  bool IsPlayerFirst() const;
  void OnRaceStateChanged(RaceFsm::EventParams& event);

  float GetPlayerProgress() const;
  float GetOpponentProgress() const;
  float GetCurrentGhostSpeed() const { return m_fCurrentGhostSpeed; }
  int GetCurrentSector() const { return m_iCurrentSector; }
  const GhostMechanicConfig* GetConfig() const { return m_pGhostConfig; }
  KIV::CAnimator* GetOpponent() const { return m_pOpponent; }
  KIV::CAnimator* GetPreviewOpponent() const { return m_pPreview; }
  const ActionCounter& GetCounter() const { return m_ActionCounter; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  const Settings* OwnSettings() const { return dynamic_cast<const Settings*>(m_poSettings); }
  void SetGhostSpeed(float speed);
  void Raise(EventRegistry::EventNode* node);
  static bool RacePlaysRecordedGhost();

  ActionCounter m_ActionCounter;
  KIV::CAnimator* m_pOpponent = nullptr;  // the world's
  KIV::CAnimator* m_pPreview = nullptr;   // the world's
  MethodEventHandler<GhostMechanic, RaceFsm::EventParams> m_stateHandler;
  RaceFsm* m_pFsm = nullptr;
  bool m_bLastPlayerFirst = false;
  EventRegistry::EventNode* m_pPlayerFirstNode = nullptr;
  EventRegistry::EventNode* m_pGhostFirstNode = nullptr;
  int m_iCurrentSector = -1;
  float m_fSectorTimer = 0.0f;
  float m_fCurrentGhostSpeed = 0.0f;
  bool m_bLastSectorLeft = false;
  GhostMechanicConfig* m_pGhostConfig = nullptr;  // owned
};
