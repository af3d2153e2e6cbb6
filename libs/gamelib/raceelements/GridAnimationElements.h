#pragma once
// AnimationSetterRaceElement draws, when initialised, which starting-grid animation each rider of the
// race plays. The other four elements only carry configuration values that race configurations
// name; they keep the base behaviour of every operation.
#include "gamelib/elements/RaceElement.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "physics/reflection/VehicleObservers.h"

class AnimationSetterRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float m_fGridAnimNumber = 1.0f;  // the number of grid animations to choose from
  };

  // Microseconds of the clock the seed is taken from; the application installs the engine's fixed
  // clock for reproducible runs. Null: the performance counter.
  using SeedClock = KIV::int64 (*)();
  static void SetSeedClock(SeedClock clock);

  AnimationSetterRaceElement();
  void Init(RaceElement::Config* config, RaceElement::Settings* settings, CAbsRace* race) override;
  void Activate(void* context) override;
  int Deactivate(void* context) override;

  bool IsActive() const { return m_bActive; }
  KIV::int32 GetSeed() const { return m_iSeed; }
  void SetSeed(KIV::int32 seed) { m_iSeed = seed; }
  const KIV::CGrowableArray<KIV::int32>& GetGridAnimationIndices() const { return m_GridAnimIndices; }
  // The index of the vehicle at that position of the vehicle manager; -1 outside the list.
  KIV::int32 GetGridAnimationIndex(int vehicle) const;

 private:
  KIV::int32 m_iSeed;
  KIV::CGrowableArray<KIV::int32> m_GridAnimIndices;
  bool m_bActive = false;
};

class RiderAnimationBehaviour : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();
    bool Dummy = false;
  };
  class Settings : public RaceElement::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();
    bool Dummy = false;
  };

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  static const KIV::uint64& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Dummy = false;
};

class KIVControllerRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();
    float RespawnDistance = 0.0f;
    float MinSpeedMultiplier = 0.0f;
    float MaxSpeedMultiplier = 1.0f;
    float MinStepSkip = 10.0f;
    float MaxStepSkip = 100.0f;
  };

  const KIV::uint64* GetClassID() const override { return &StaticClassID(); }
  static const KIV::uint64& StaticClassID();
};

// Also a collision observer whose operations do nothing; it is never subscribed.
class SaveFeedbackRaceElement : public RaceElement, public Physics::VehicleCollisionsObserver {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();
    float DummyProperty = 1.0f;
  };

  void OnCollision(const Physics::CollisionInfo&) override {}
};

class SaveScreenshotsRaceElement : public RaceElement {
 public:
  class Config : public RaceElement::Config {
   public:
    const KIV::uint64& GetClassID() const override { return StaticClassID(); }
    RaceElement* CreateElement() const override;
    static const KIV::uint64& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();
    float Dummy = 1.0f;
  };
};
