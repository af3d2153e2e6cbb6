#pragma once
// HoleShot: the first rider to reach the track's hole-shot point takes it ("Race/HoleShot"); from then
// on no other rider can. RunningStart: places a rider at the first marker of a named marker section
// and, at a running start, hands the bike to the AI for a few seconds at a launch speed.
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayElement.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"

class CZL_SplineInfo;

class HoleShot : public PlayElement {
 public:
  // Half the width of the window around the hole-shot point, in metres along the track.
  static constexpr float kWindow = 3.0f;

  class Params : public PlayElementParams<Params, HoleShot> {
   public:
    Params() { Id = CObjectId("HoleShot"); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool m_bNotUsed = false;
  };

  HoleShot();
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~HoleShot() override;
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  void WriteFields(NET::BitRun& run) const override;
  // A stream that runs out changes nothing.
  void ReadState(NET::BitStream& stream) override;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  float Time = 0.0f;
  bool AlreadyTaken = false;

 private:
  void OnHoleShot(CAbsRace::VehicleEventParams& params);

  EventRegistry::EventNode* m_pEvent = nullptr;
  RegistryMethodHandler<HoleShot, CAbsRace::VehicleEventParams> m_Handler;
};

class RunningStart : public PlayElement {
 public:
  static constexpr float kMetresPerSecondPerKmh = 0.2777777910232544f;

  class Params : public PlayElementParams<Params, RunningStart> {
   public:
    Params() { Id = CObjectId("RunningStart"); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float m_fDuration = 3.0f;
    float m_fMaxSpeed = 80.0f;
    KIV::TString<char> SectionName;
  };

  RunningStart() = default;
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  // Also places the rider at the section's first marker; the element is disabled afterwards.
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  // The running-start launch, once; the AI component calls it directly too.
  void Launch();

  bool IsLaunched() const { return m_bLaunched; }
  const CZL_SplineInfo* GetStartSample() const { return m_pStartSample; }
  const KIV::GVector3& GetStartDirection() const { return m_vStartDirection; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  bool m_bLaunched = false;
  KIV::GVector3 m_vStartPosition;
  KIV::GVector3 m_vStartDirection;
  const CZL_SplineInfo* m_pStartSample = nullptr;
};
