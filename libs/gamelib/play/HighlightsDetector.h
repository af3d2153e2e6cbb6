#pragma once
// The polling highlight detectors. HighlightsDetector is a play element (one per vehicle) that reads
// a file of detector configurations and makes one small detector per configuration; while the race
// runs each detector watches one kind of moment of its vehicle (a fall, a held overtake, the start,
// the finish). A firing detector has the element score the moment, build a HighlightEvent (random
// camera, time window) and hand it to the race's highlights manager.
#include "gamelib/play/HighlightEvent.h"
#include "gamelib/play/HighlightRecord.h"
#include "gamelib/play/PlayElement.h"
#include "genericlib/CObjectId.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

class HighlightsDetector;
class HighlightEventDetector;

// The clock that seeds the detectors' random cameras (microseconds); null: the performance counter.
// Reproducible runs install the engine's fixed clock.
using HighlightSeedClock = long long (*)();
void SetHighlightSeedClock(HighlightSeedClock clock);
// A ran0 state seeded from the clock: its microseconds' low 32 bits XOR their high 32 bits.
KIV::int32 NewHighlightSeed();

class HighlightEventDetector {
 public:
  class Configuration {
   public:
    class HighlightCameraParams {
     public:
      static KIV::Metadata::Class* GetMetadata();
      CObjectId CameraName;
      float ChancePercentage = 1.0f;
    };

    Configuration() = default;
    virtual const CObjectId& GetClassID() const { return StaticClassID(); }
    virtual ~Configuration() = default;
    // A new detector bound to this configuration (engine allocator); null for the base record.
    virtual HighlightEventDetector* CreateDetector() const { return nullptr; }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId EventTypeID;
    float HighlightDuration = 6.0f;
    float TimeOffset = 0.0f;
    KIV::int32 EventBaseScore = 0;
    KIV::int32 LapBonus = 0;
    KIV::int32 HumanBonus = 0;
    KIV::int32 PositionBonus[4] = {0, 0, 0, 0};
    bool HumanOnly = false;
    KIV::CGrowableArray<HighlightCameraParams> Cameras;
  };

  explicit HighlightEventDetector(const Configuration* configuration) : m_pConfiguration(configuration) {}
  virtual const CObjectId& GetClassID() const { return StaticClassID(); }
  virtual ~HighlightEventDetector() = default;
  HighlightEventDetector(const HighlightEventDetector&) = delete;
  HighlightEventDetector& operator=(const HighlightEventDetector&) = delete;
  virtual void Init(HighlightsDetector* owner, CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle,
                    GameObjectComponent* ai, const void* unused = nullptr);
  virtual void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) = 0;
  virtual void Reset() {}
  // (highest lap + 1) x LapBonus + PositionBonus[position / 4, at most 3] + EventBaseScore, and
  // HumanBonus for a human-driven vehicle.
  virtual KIV::int32 ComputeScore() const;

  const Configuration* GetConfiguration() const { return m_pConfiguration; }
  bool IsActive() const { return m_bActive; }
  void SetActive(bool active) { m_bActive = active; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 protected:
  // Hands the moment to the owner with score (nothing without an owner).
  void Report(KIV::int32 score) const;
  int Position() const;

  const Configuration* m_pConfiguration = nullptr;
  HighlightsDetector* m_pOwner = nullptr;
  CZL_PlayComponent* m_pPlayComponent = nullptr;
  CZL_PhysicsComponent* m_pVehicle = nullptr;
  GameObjectComponent* m_pAIComponent = nullptr;
  bool m_bActive = true;
};

// The configuration record of a detector class: Self is the record (its StaticClassID names it),
// Detector the detector it makes.
template <class Self, class Detector>
class HighlightDetectorConfiguration : public HighlightEventDetector::Configuration {
 public:
  const CObjectId& GetClassID() const override { return Self::StaticClassID(); }
  HighlightEventDetector* CreateDetector() const override { return MemNew<Detector>(static_cast<const Self*>(this)); }
};

class FallEventDetector : public HighlightEventDetector {
 public:
  class Configuration : public HighlightDetectorConfiguration<Configuration, FallEventDetector> {
   public:
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();
    float Dummy = 0.0f;
  };
  using HighlightEventDetector::HighlightEventDetector;
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  void Reset() override { IsFallen = false; }
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();
  bool IsFallen = false;
};

class OvertakeEventDetector : public HighlightEventDetector {
 public:
  class Configuration : public HighlightDetectorConfiguration<Configuration, OvertakeEventDetector> {
   public:
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();
    KIV::int32 MultiOvertakeScore = 0;
    float NoDetectTime = 10.0f;
  };
  explicit OvertakeEventDetector(const Configuration* configuration)
      : HighlightEventDetector(configuration), m_pOvertakeConfiguration(configuration) {}
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  void Reset() override;
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();
  bool IsOvertaking = false;
  KIV::int32 LastPosition = 0;
  float StartOvertakeTime = 0.0f;

 private:
  const Configuration* m_pOvertakeConfiguration;
};

class RaceStartEventDetector : public HighlightEventDetector {
 public:
  class Configuration : public HighlightDetectorConfiguration<Configuration, RaceStartEventDetector> {
   public:
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();
    float Dummy = 0.0f;
  };
  using HighlightEventDetector::HighlightEventDetector;
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  void Reset() override { IsRaceStarted = false; }
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();
  bool IsRaceStarted = false;
};

class RaceEndEventDetector : public HighlightEventDetector {
 public:
  class Configuration : public HighlightDetectorConfiguration<Configuration, RaceEndEventDetector> {
   public:
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();
    float Dummy = 0.0f;
  };
  using HighlightEventDetector::HighlightEventDetector;
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  void Reset() override { IsRaceEnded = false; }
  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();
  bool IsRaceEnded = false;
};

// The configurations of a detector file, owned, in file order.
class HighlightConfiguration {
 public:
  HighlightConfiguration() = default;
  ~HighlightConfiguration();
  HighlightConfiguration(const HighlightConfiguration&) = delete;
  HighlightConfiguration& operator=(const HighlightConfiguration&) = delete;
  static KIV::Metadata::Class* GetMetadata();
  KIV::CGrowableArray<HighlightEventDetector::Configuration*> DetectorsConfig;
};

class HighlightsDetector : public PlayElement {
 public:
  class Params : public PlayElementParams<Params, HighlightsDetector> {
   public:
    Params() = default;
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();
    KIV::TString<char> ConfigFileName;
  };

  HighlightsDetector();
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~HighlightsDetector() override;
  // Also loads the configurations and makes their detectors (none when the file is not read).
  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  // Polls the active detectors while the race runs (started or finished), outside replays and
  // highlight races.
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;
  // Builds the event of a fired detector and stores it in the race's highlights manager.
  void AddHighlight(const HighlightEventDetector::Configuration& configuration, KIV::int32 score);
  // The event AddHighlight would build (the camera draw advances the random state).
  HighlightEvent BuildEvent(const HighlightEventDetector::Configuration& configuration, KIV::int32 score);

  // The configuration file as a set, or null when it cannot be read (logged).
  static HighlightConfiguration* LoadConfiguration(const char* fileName);
  // Every class a configuration file may name, so that the reader finds them.
  static void DescribeConfigurationClasses();

  const KIV::CGrowableArray<HighlightEventDetector*>& GetDetectors() const { return Detectors; }
  KIV::int32& RandomState() { return m_iRandom; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  HighlightConfiguration* ConfigurationSet = nullptr;    // owned
  KIV::CGrowableArray<HighlightEventDetector*> Detectors;  // owned

 private:
  KIV::int32 m_iRandom = 0;
};
