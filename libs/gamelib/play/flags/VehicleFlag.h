#pragma once
// VehicleFlag: the marshal's flag shown to one rider, a play element of the rider's vehicle. It is
// raised or lowered, announces each change as a vehicle event and is read by others through
// IsRaised. Derived flags give the rule (ShouldBeRaised) and their events. Only local human vehicles
// ever raise a flag.
#include "genericlib/events/EventRegistry.h"
#include "gamelib/play/PlayElement.h"
#include "kiv/core/Types.h"

class VehicleFlag : public PlayElement {
 public:
  class Params : public PlayElement::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    PlayElement* CreateElement() const override;
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy = false;
  };

  VehicleFlag() = default;
  // A flag announcing itself on raisedPath and loweredPath; Init declares them.
  VehicleFlag(const char* raisedPath, const char* loweredPath)
      : m_szRaisedPath(raisedPath), m_szLoweredPath(loweredPath) {}
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~VehicleFlag() override;
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  void WriteFields(NET::BitRun& run) const override;
  void ReadState(NET::BitStream& stream) override;
  VehicleFlag* AsVehicleFlag() override { return this; }

  // The flag's rule; the base keeps the current state.
  virtual bool ShouldBeRaised(float dt, CZL_BaseVehicle* const* vehicles, int count);
  virtual void Raise();
  virtual void Lower();

  bool IsRaised() const { return Raised; }
  // Every raise goes through here; lowering never looks at Enabled.
  void RaiseIfEnabled();

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Raised = false;

 protected:
  // Points the raised and lowered handles at their paths (a flag without constructor paths, in its
  // Init after the base Init).
  void DeclareFlagEvents(const char* raisedPath, const char* loweredPath);
  // Subscribes handler to path for this vehicle's events only.
  void SubscribeOwn(EventRegistry::AbstractHandler& handler, const char* path,
                    const KIV::Metadata::Class* paramClass) const;
  // Fires node (when declared) with the vehicle's event record.
  void FireVehicleEvent(EventRegistry::EventNode* node) const;
  // The confirmation rule for one Raised bit read back.
  void ApplyReadRaised(bool raised);
  // The race has started (false without a race).
  static bool RaceHasStarted();
  // Raise and Lower move only a local human's flag, so for any other rider a rule that looks over
  // the field may skip the look and keep the flag's current state: true then.
  bool KeepsItsState() const { return !IsLocalHuman(); }

  EventRegistry::EventNode* m_pRaisedEvent = nullptr;
  EventRegistry::EventNode* m_pLoweredEvent = nullptr;
  KIV::uint32 m_uiConfirmCount = 0;

 private:
  const char* m_szRaisedPath = nullptr;
  const char* m_szLoweredPath = nullptr;
};

