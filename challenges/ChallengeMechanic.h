#pragma once
// ChallengeMechanic: one rule of a challenge, run by the vehicle's ChallengePlayElement. The plain
// mechanic scores nothing: it shows the start gate when the race starts and the finish gate when the
// vehicle nears the finish line, and takes both away on reset, by raising the challenge particle
// events that the graphic side turns into effects. The kinds score through their own rules.
#include "genericlib/CObjectId.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV
class ChallengePlayElement;
class Manouver;
class CZL_SplineInfo;

// The kinds of the base mechanic's gate effects; an effect instance is the kind plus 1 (left) or 2
// (right).
inline constexpr CObjectId ChallengeStartParticles{"ChallengeStartParticles"};
inline constexpr CObjectId ChallengeFinishParticles{"ChallengeFinishParticles"};

// "Race/Challenge/StartParticles": an effect of a kind at a place (row-major matrix, translation in
// the fourth row).
struct StartParticleEffectParams {
  CObjectId m_oType;
  KIV::uint64 m_oIdentifier = 0;
  float m_fTransformation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m_fIntesity = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};

// "Race/Challenge/UpdateParticles" and "Race/Challenge/StopParticles": the same layout; the instance
// and its intensity are what the receivers read.
struct UpdateParticleEffectParams {
  CObjectId m_oType;
  KIV::uint64 m_oIdentifier = 0;
  float m_fTransformation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m_fIntesity = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};

class ChallengeMechanic {
 public:
  class Params {
   public:
    Params() = default;
    virtual const CObjectId& GetClassID() const { return StaticClassID(); }
    // A new mechanic of the record's kind (engine allocator); the base record makes a plain mechanic.
    virtual ChallengeMechanic* CreateMechanic() const;
    virtual ~Params() = default;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId Id{"UnnamedMechanic"};
    CObjectId ManouverID;
  };

  class Settings {
   public:
    Settings() = default;
    virtual const CObjectId& GetClassID() const { return StaticClassID(); }
    virtual ~Settings() = default;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    CObjectId Id;
  };

  ChallengeMechanic() = default;
  virtual const CObjectId& GetClassID() const { return StaticClassID(); }
  // Releases the three event nodes.
  virtual ~ChallengeMechanic();
  ChallengeMechanic(const ChallengeMechanic&) = delete;
  ChallengeMechanic& operator=(const ChallengeMechanic&) = delete;

  virtual void Init(const Params* params, const Settings* settings, ChallengePlayElement* playElement);
  // The finish gate, once the vehicle is near enough to the finish line.
  virtual void Update(float dt);
  virtual void Reset();
  virtual void OnLifeTimeEnd() { m_bEnded = true; }
  // The start gate.
  virtual void OnLifeTimeStart();

  float GetScore() const { return m_fScore; }
  Manouver* GetManouver() const { return m_poManouver; }
  ChallengePlayElement* GetPlayElement() const { return m_poPlayElement; }
  const Params* GetParams() const { return m_poParams; }
  const Settings* GetSettings() const { return m_poSettings; }
  bool HasStarted() const { return m_bStarted; }
  bool HasEnded() const { return m_bEnded; }
  bool IsRunning() const { return m_bRunning; }

  // The gate flags every mechanic of the process shares.
  static bool IsStartGateShown();
  static bool IsFinishGateShown();

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 protected:
  // Raises the start event for an effect of that kind and instance at the point, intensity 1.
  void ShowEffect(const CObjectId& type, KIV::uint64 identifier, const float point[3]);
  // Both effects of a gate at the main spline's sample at that distance from its end; false when there
  // is no such sample.
  bool ShowGate(const CObjectId& type, float distanceToEnd);

  ChallengePlayElement* m_poPlayElement = nullptr;
  float m_fScore = 0.0f;
  Manouver* m_poManouver = nullptr;
  bool m_bStarted = false;
  bool m_bEnded = false;
  bool m_bRunning = true;
  const Params* m_poParams = nullptr;
  const Settings* m_poSettings = nullptr;
  EventRegistry::EventNode* m_oStartParticlesEvent = nullptr;
  EventRegistry::EventNode* m_oUpdateParticlesEvent = nullptr;
  EventRegistry::EventNode* m_oStopParticlesEvent = nullptr;
};
