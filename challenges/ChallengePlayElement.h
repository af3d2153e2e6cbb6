#pragma once
// ChallengePlayElement: the play element that runs a vehicle's challenge mechanics. It makes one
// mechanic per mechanic record that has settings, binds each to the manoeuvre it names in the
// vehicle's manoeuvre tracker, updates them every frame and writes the sum of their scores, with the
// race time, into the vehicle's ChallengeResults. It keeps the score and time to beat, which the
// judges of the challenge read; it does not judge or end the race itself.
#include "challenges/ChallengeMechanic.h"
#include "gamelib/play/PlayElement.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"

class ManouverTracker;

// A vehicle's challenge outcome in its custom results, under the Id "ChallengeResults".
class ChallengeResults : public CustomVehicleResults {
 public:
  ChallengeResults() { m_Id = StaticResultsId(); }
  ChallengeResults(const CObjectId& id, float points, float time) : Points(points), Time(time) { m_Id = id; }
  const ClassID& GetClassID() const override { return GetStaticClassID(); }
  void Reset() override {
    Points = 0.0f;
    Time = 0.0f;
  }
  CustomVehicleResults* Clone() const override;

  static const CObjectId& StaticResultsId();
  // Made on first use: the race's start-up metadata may need it before this unit's statics exist.
  static const ClassID& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float Points = 0.0f;
  float Time = 0.0f;
};

class ChallengePlayElementSettings : public PlayElement::Settings {
 public:
  ChallengePlayElementSettings() = default;
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  // Deletes the records of "Mechanic".
  ~ChallengePlayElementSettings() override;
  ChallengePlayElementSettings(const ChallengePlayElementSettings&) = delete;
  ChallengePlayElementSettings& operator=(const ChallengePlayElementSettings&) = delete;

  // The mechanic settings of that Id: the run-time array first, then "Mechanic"; null when none.
  const ChallengeMechanic::Settings* Find(const CObjectId& id) const;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float ScoreToBeat = 0.0f;
  float TimeToBeat = 0.0f;  // seconds
  KIV::CGrowableArray<ChallengeMechanic::Settings*> Mechanic;  // owned
  KIV::CGrowableArray<ChallengeMechanic::Settings*> m_runTimeSettings;  // not reflected, searched first
};

class ChallengePlayElement : public PlayElement {
 public:
  class Params : public PlayElementParams<Params, ChallengePlayElement> {
   public:
    Params() = default;
    // Deletes the records of "Mechanics".
    ~Params() override;
    Params(const Params&) = delete;
    Params& operator=(const Params&) = delete;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId ManouverTrackerID;
    KIV::CGrowableArray<ChallengeMechanic::Params*> Mechanics;  // owned, in run order
    float StartParticleOffset = 0.0f;
    float FinishLineParticleTriggerOffset = 0.0f;
    float FinishLineParticleOffset = 0.0f;
  };

  ChallengePlayElement();
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  // Deletes the mechanics; the results stay in the vehicle's list.
  ~ChallengePlayElement() override;

  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;

  void OnLifeTimeStart();
  void OnLifeTimeEnd();

  const Params* GetChallengeParams() const;
  ManouverTracker* GetTracker() const { return m_pTracker; }
  const KIV::CGrowableArray<ChallengeMechanic*>& GetMechanics() const { return m_mechanics; }
  ChallengeResults* GetResults() const { return m_pResults; }
  float GetScoreToBeat() const { return m_fScoreToBeat; }
  float GetTimeToBeat() const { return m_fTimeToBeat; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  KIV::CGrowableArray<ChallengeMechanic*> m_mechanics;
  ManouverTracker* m_pTracker = nullptr;
  RegistryMethodHandler<ChallengePlayElement, void> m_lifeTimeStartHandler;
  RegistryMethodHandler<ChallengePlayElement, void> m_lifeTimeEndHandler;
  float m_fScoreToBeat = 1000.0f;
  float m_fTimeToBeat = 1000.0f;
  ChallengeResults* m_pResults = nullptr;
};
