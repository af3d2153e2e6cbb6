#pragma once
// ManouverTracker: the play element that owns a vehicle's scored manoeuvres. It makes one manoeuvre per
// Params entry that has settings, updates the "RealTime" ones every frame, forwards the race's start
// and end, and decides which manoeuvre may score: a running exclusive manoeuvre blocks the others,
// and an exclusive one that scores aborts them. Nothing scores while the race is a replay.
#include "challenges/Manouver.h"
#include "gamelib/play/PlayElement.h"
#include "kiv/core/GrowableArray.h"

class CZL_BaseVehicle;
class CustomVehicleResultsList;

class ManouverTrackerSettings : public PlayElement::Settings {
 public:
  ManouverTrackerSettings() = default;
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  // Deletes the records of "Manouver".
  ~ManouverTrackerSettings() override;
  ManouverTrackerSettings(const ManouverTrackerSettings&) = delete;
  ManouverTrackerSettings& operator=(const ManouverTrackerSettings&) = delete;

  // The settings of that Id: the run-time array first, then "Manouver"; null when none.
  const Manouver::Settings* Find(const CObjectId& id) const;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<Manouver::Settings*> ManouverSettings;  // "Manouver", owned
  KIV::CGrowableArray<Manouver::Settings*> m_runTimeSettings;  // not reflected, searched first
};

class ManouverTracker : public PlayElement {
 public:
  class Params : public PlayElementParams<Params, ManouverTracker> {
   public:
    Params() = default;
    // Deletes the records of "Manouvers".
    ~Params() override;
    Params(const Params&) = delete;
    Params& operator=(const Params&) = delete;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::CGrowableArray<Manouver::Params*> Manouvers;  // owned
  };

  ManouverTracker() = default;
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  // Deletes the manoeuvres.
  ~ManouverTracker() override;

  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  void WriteFields(NET::BitRun& run) const override;
  void ReadState(NET::BitStream& stream) override;

  void StartAll();
  void EndAll();
  // The start rule: no replay; no other exclusive manoeuvre running; an exclusive m aborts the others.
  bool CanStart(Manouver& m);

  // The first manoeuvre whose Params "Id" is id, or null.
  Manouver* FindManouver(const CObjectId& id) const;
  const KIV::CGrowableArray<Manouver*>& GetManouvers() const { return m_manouvers; }
  bool HasStarted() const { return m_bStarted; }
  bool HasEnded() const { return m_bEnded; }

  // The race vehicle of the play component, or null.
  CZL_BaseVehicle* GetRaceVehicle() const;
  // The race vehicle's "UniqueName" (empty without one).
  const char* GetVehicleName() const;
  // The custom results of the vehicle's play results, or null.
  CustomVehicleResultsList* GetCustomResults() const;
  // The current race is being replayed.
  static bool IsRaceReplay();

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  bool m_bStarted = false;
  bool m_bEnded = false;
  KIV::CGrowableArray<Manouver*> m_manouvers;
};
