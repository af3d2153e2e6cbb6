#pragma once
// CZL_FunctionalDependency: a camera parameter that follows a value of the followed target (a named
// state variable of the target, or else of the manager's target list) or a pulse raised by a global
// event, damped with a rising and a falling halving time and normalised to [0, 1] between an input
// start and end, then raised to an exponent.
//
// A dependency rebinds when the camera manager reports a target change and whenever the context's
// target differs from the one it was bound for. A variable that neither the target nor the list has
// reads 0 (the damped value then decays towards 0).
#include <memory>
#include <vector>

#include "cameralib/CameraMng.h"
#include "genericlib/CObjectId.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/TString.h"

namespace KIV::Metadata {
class Class;
class Enum;
}  // namespace KIV::Metadata

namespace cameralib {

struct SZL_CameraData;
class BaseStateVar;
class CZL_BaseTarget;
class CZL_FunctionalDependencySource;

class CZL_FunctionalDependency {
 public:
  // Where the input comes from ("cameralib::CZL_FunctionalDependency::InputType").
  enum InputType : int {
    TargetStateVar = 0,  // a state variable of the camera's target
    GlobalEvent = 1,     // an event of the event registry
  };

  // "CZL_FunctionalDependency::SZL_Params"; it answers the type "FunctionalDependencyParams".
  struct SZL_Params {
    SZL_Params() = default;
    SZL_Params(const SZL_Params&) = default;
    SZL_Params& operator=(const SZL_Params&) = default;
    virtual const CObjectId& GetClassID() const;
    virtual ~SZL_Params();
    static KIV::Metadata::Class* GetMetadata();

    KIV::GString m_sInputName;  // the state variable, or the global event's path
    float m_fRaisingErrorHalvingTime = 0.0f;
    float m_fLowingErrorHalvingTime = 0.0f;
    float m_fInputStart = 0.0f;  // mapped to 0
    float m_fInputEnd = 1.0f;    // mapped to 1
    float m_fInputExp = 1.0f;
    bool m_bUseGameTime = true;
    bool m_bResetFilterOnEnter = true;  // binding starts the damped value at the current input
    bool m_bZeroFilterOnEnter = false;  // binding starts it at 0 (before the flag above)
    InputType m_InputType = TargetStateVar;
  };

  // No record, damped value 0, both factors 1, both halving times 0, unbound.
  CZL_FunctionalDependency();
  CZL_FunctionalDependency(const CZL_FunctionalDependency&) = delete;
  CZL_FunctionalDependency& operator=(const CZL_FunctionalDependency&) = delete;
  ~CZL_FunctionalDependency();

  // Keeps the record (not owned); the damped value starts at 0 or at the current input; the halving
  // times and factors for the context's step; the next evaluation takes its input unsmoothed. A
  // state-variable dependency follows the manager's target changes and binds; an event dependency
  // listens to the event named by the record.
  void SetParams(SZL_CameraData& context, const SZL_Params* record);
  // Binds to the context's current target.
  void Bind(SZL_CameraData& context) { BindTo(context, context.m_pTarget); }
  void BindTo(SZL_CameraData& context, CZL_BaseTarget* target);
  // The damped, normalised value in [0, 1]; 0 without a record.
  float Evaluate(SZL_CameraData& context);
  // The bound variable's value from its source; 0 without a current target or variable.
  float ReadSource(const SZL_CameraData& context) const;
  // The event's pulse: the damped value becomes 1.
  void OnGlobalEvent();

  const SZL_Params* GetParams() const { return m_pParams; }
  float GetDampedValue() const { return m_fDamped; }
  float GetRiseFactor() const { return m_fRiseFactor; }
  float GetFallFactor() const { return m_fFallFactor; }
  const BaseStateVar* GetStateVar() const { return m_pStateVar; }
  const CZL_FunctionalDependencySource* GetSource() const { return m_pSource; }
  const CZL_BaseTarget* GetBoundTarget() const { return m_pBoundTarget; }
  bool IsListeningToEvent() const { return m_EventHandler.GetNode() != nullptr; }

 private:
  // Rebinds when the manager changes its target.
  class TargetSwitchListener : public CZL_CameraMng::Listener {
   public:
    explicit TargetSwitchListener(CZL_FunctionalDependency& owner) : m_owner(owner) {}
    void OnTargetChanged(SZL_CameraData& context, CZL_BaseTarget* previous, CZL_BaseTarget* next) override;

   private:
    CZL_FunctionalDependency& m_owner;
  };

  void ComputeFactors(float step);

  const SZL_Params* m_pParams = nullptr;
  float m_fDamped = 0.0f;
  float m_fRiseFactor = 1.0f;
  float m_fFallFactor = 1.0f;
  float m_fFactorStep = 0.0f;
  float m_fRaisingHalvingTime = 0.0f;
  float m_fLoweringHalvingTime = 0.0f;
  bool m_bFirstEvaluation = false;
  BaseStateVar* m_pStateVar = nullptr;
  TargetSwitchListener m_Listener{*this};
  SubscriberHelper<CZL_CameraMng::Listener> m_ListenerSubscription{&m_Listener};
  RegistryMethodHandler<CZL_FunctionalDependency, void> m_EventHandler;
  CZL_BaseTarget* m_pBoundTarget = nullptr;
  const CZL_FunctionalDependencySource* m_pSource = nullptr;
};

// A dependency record that mixes with others ("CompoundDependencyParams").
struct CompoundDependencyParams : CZL_FunctionalDependency::SZL_Params {
  // "cameralib::CompoundDependencyParams::MixMode".
  enum MixMode : int { eAnd = 0, eOr = 1 };
  const CObjectId& GetClassID() const override;
  static KIV::Metadata::Class* GetMetadata();
  MixMode m_MixMode = eOr;
};

// A list of dependencies mixed entry by entry: the value starts at 0 and becomes value x f ("eAnd")
// or value + f - value x f ("eOr"), f being the entry's value; an empty list gives 0.
class CZL_CompoundDependency {
 public:
  // One dependency per entry, each given its entry (the list is kept, not owned).
  void SetParams(SZL_CameraData& context, const KIV::CGrowableArray<CompoundDependencyParams>* entries);
  float Evaluate(SZL_CameraData& context);
  int Count() const { return static_cast<int>(m_Dependencies.size()); }

 private:
  const KIV::CGrowableArray<CompoundDependencyParams>* m_pEntries = nullptr;
  std::vector<std::unique_ptr<CZL_FunctionalDependency>> m_Dependencies;
};

const KIV::Metadata::Enum* GetEnumMetadata(CZL_FunctionalDependency::InputType);
const KIV::Metadata::Enum* GetEnumMetadata(CompoundDependencyParams::MixMode);

}  // namespace cameralib
