#pragma once
// The records of the zoom, extra-focal, rotation, roll, mover, camera-modifier and animation
// behaviours: the camera files' vocabulary for them. The behaviours themselves run with the cameras;
// here each class holds its record only.
#include "cameralib/Behaviour.h"
#include "cameralib/CameraInputs.h"
#include "cameralib/FunctionalDependency.h"
#include "cameralib/HalvingTimeFilter.h"
#include "cameralib/ViewBlends.h"
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"

namespace KIV::Metadata {
class Class;
class Enum;
}  // namespace KIV::Metadata

namespace cameralib {

class KeyFramedFunction_GVector3;
class KeyFramedFunction_GReal;

// What an animated position or interest is relative to ("eTargetWorld" ... in the files).
enum EZL_AnimTargetType : int {
  eTargetWorld = 0,
  eTargetVehicle = 1,
  eTargetSpline = 2,
  eTargetRider = 3,
  eTargetCustom = 4,
};
// The animation records' own name table, in file order: world, vehicle, spline, custom, rider.
const KIV::Metadata::Enum* GetEnumMetadata(EZL_AnimTargetType);

class CZL_BehavExtraFocal : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavExtraFocalSZL_Params".
    static KIV::Metadata::Class* GetMetadata();
    float m_fExtraDegFocal = -1.0f;
    CZL_FunctionalDependency::SZL_Params m_sDependency;
  };

  void Activate(SZL_CameraData& context) override;
  // The render world's field of view: the record's degrees, else the dependency's value.
  void Update(SZL_CameraData& context) override;

 private:
  CZL_FunctionalDependency m_Dependency;
};

class CZL_BehavZoom : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavZoomSZL_Params".
    static KIV::Metadata::Class* GetMetadata();
    bool PreserveInitialValue = false;
    CZL_ExtendedInput::SZL_Params m_sZoomControl;
    bool m_bChangeDofIntensity = false;
    float m_fZoomedDofIntensity = 4.0f;
    float m_fZoomedDofRange = 6.0f;
  };

  // The zoom control bound, from the current field of view with PreserveInitialValue.
  void Activate(SZL_CameraData& context) override;
  // A control above 0 degrees sets the field of view; the world's focal follows in proportion.
  void Update(SZL_CameraData& context) override;

 private:
  CZL_ExtendedInput m_Zoom;
};

class CZL_BehavReplayZoom : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavReplayZoomSZL_Params".
    static KIV::Metadata::Class* GetMetadata();
    float m_fTargetHalfSize = 2.0f;
    float m_fNominalNearPlane = 0.5f;
    float m_fNominalDegFocal = 65.0f;
    KIV::GVector3 m_vTargetShift{0.0f, 0.0f, 0.0f};
    CZL_ExtendedInput::SZL_Params m_sZoomControl;
    bool m_bChangeDofIntensity = false;
    float m_fZoomedDofIntensity = 4.0f;
    float m_fZoomedDofRange = 6.0f;
  };

  void Activate(SZL_CameraData& context) override;
  // The control (0 to 1) blends the field of view towards the one that frames the target's half
  // size, with a near plane that grows as the focal narrows.
  void Update(SZL_CameraData& context) override;

 private:
  CZL_ExtendedInput m_Zoom;
};

class CZL_BehavRotation : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavRotationSZL_Params".
    static KIV::Metadata::Class* GetMetadata();
    CZL_ExtendedInput::SZL_Params m_sHorizontalConfig;
    CZL_ExtendedInput::SZL_Params m_sVerticalConfig;
    CZL_ExtendedInput::SZL_Params m_sRollControl;
    CZL_ToogleInput::SZL_Params m_s90DegreeSwitch;
    float m_fForceInterestDist = -1.0f;
    float m_fMaxDegAngleWithHorizon = 80.0f;
    float m_fMinDegAngleWithHorizon = -80.0f;
    float m_fInterpolationDuration = 0.5f;
    KIV::GVector3 m_vTargetOffset{0.0f, 0.0f, 0.0f};
    bool m_bRotateAroundTarget = false;
    bool m_bForceUp = false;
    float m_fInterestFilter = -1.0f;
    float m_fNormalSpeedDegFocal = -1.0f;
    bool m_bOrbitMode = false;
    bool m_bResetRoll = true;
    CZL_Input::SZL_Params m_sResetInterestConfig;
    KIV::GVector3 m_ResetInterestOffset{0.0f, 0.0f, 0.0f};
    float m_ResetInterestMinDist = 1.0f;
  };

  // The controls bound from the record (nothing while a camera switch takes the camera down and up).
  void Activate(SZL_CameraData& context) override;
  // Turns the view about the eye, or orbits the target, by the controls; keeps the elevation within
  // the record's limits, rolls, filters the interest and blends into an orbit switched on.
  void Update(SZL_CameraData& context) override;

  const RotationViewBlend& GetOrbitBlend() const { return m_OrbitBlend; }
  bool IsQuarterTurned() const { return m_bQuarterTurn; }
  // |horizontal| + |vertical| + |roll| of the controls as the last update read them: how much the
  // player is turning the view.
  float GetControlMagnitude() const { return m_fControlMagnitude; }

 private:
  float m_fControlMagnitude = 0.0f;
  CZL_ExtendedInput m_Horizontal;
  CZL_ExtendedInput m_Vertical;
  CZL_ExtendedInput m_Roll;
  CZL_ToogleInput m_NinetyDegrees;
  CZL_Input m_ResetInterest;
  bool m_bQuarterTurn = false;
  HalvingTimeVectorFilter m_InterestFilter;
  RotationViewBlend m_OrbitBlend;
  bool m_bLastRotateAroundTarget = false;
  float m_fSinMax = 0.0f;
  float m_fCosMax = 0.0f;
  float m_fSinMin = 0.0f;
  float m_fCosMin = 0.0f;
};

class CZL_BehavRoll : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavRollSZL_Params".
    static KIV::Metadata::Class* GetMetadata();
    CZL_ExtendedInput::SZL_Params m_sHorizontalConfig;
    CZL_ExtendedInput::SZL_Params m_sVerticalConfig;
    CZL_ExtendedInput::SZL_Params m_sRollControl;
    CZL_ToogleInput::SZL_Params m_s90DegreeSwitch;
    float m_fForceInterestDist = -1.0f;
    float m_fMaxDegAngleWithHorizon = 89.0f;
    float m_fMinDegAngleWithHorizon = -89.0f;
    bool m_bLocalToTarget = false;
    bool m_bForceUp = false;
  };

  // The controls bound from their neutral states (nothing while a camera switch takes the camera
  // down and up); no quarter turn.
  void Activate(SZL_CameraData& context) override;
  // Turns the view about the eye (or the target's axes) by the controls, keeps the elevation within
  // the record's limits and rolls the up vector.
  void Update(SZL_CameraData& context) override;
  bool IsQuarterTurned() const { return m_bQuarterTurn; }

 private:
  CZL_ExtendedInput m_Horizontal;
  CZL_ExtendedInput m_Vertical;
  CZL_ExtendedInput m_Roll;
  CZL_ToogleInput m_NinetyDegrees;
  bool m_bQuarterTurn = false;
  bool m_bRollLogged = false;
  float m_fSinMax = 0.0f;
  float m_fSinMin = 0.0f;
};

class CZL_BehavMover : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavMoverSZL_Params".
    static KIV::Metadata::Class* GetMetadata();
    CZL_ExtendedInput::SZL_Params m_sVerticalMoveConfig;
    CZL_ExtendedInput::SZL_Params m_sHorizontalMoveConfig;
    CZL_ExtendedInput::SZL_Params m_sFrontMoveConfig;
    CZL_Input::SZL_Params m_sFastModeConfig;
    bool m_bApplyOnPosition = true;
    bool m_bApplyOnInterest = true;
    bool m_bTargetSpace = false;
    float m_fFastModeFactor = 6.0f;  // not in the files
    bool m_bUseWorldUp = false;
  };

  // The controls bound to the record (not while a switch is in progress).
  void Activate(SZL_CameraData& context) override;
  // Eye and interest moved by the three controls along the view's (or the target's) axes.
  void Update(SZL_CameraData& context) override;

 private:
  CZL_ExtendedInput m_Vertical;
  CZL_ExtendedInput m_Horizontal;
  CZL_ExtendedInput m_Front;
  CZL_Input m_FastMode;
  bool m_bMoveLogged = false;  // the first move since the activation is told
};

class CZL_BehavCameraModifier : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavCameraModifierSZL_Params".
    static KIV::Metadata::Class* GetMetadata();
    CZL_FunctionalDependency::SZL_Params m_sDependency;
    CZL_FunctionalDependency::SZL_Params m_sExtraDependency;
    KIV::GVector3 m_vPositionDelta{0.0f, 0.0f, 0.0f};
    KIV::GVector3 m_vAtDelta{0.0f, 0.0f, 0.0f};
    float m_fFocalDelta = 0.0f;
  };

  void Activate(SZL_CameraData& context) override;
  // Eye, interest and focal moved by the record's deltas (in the target's frame) times the
  // dependencies' factor.
  void Update(SZL_CameraData& context) override;

 private:
  CZL_FunctionalDependency m_Dependency;
  CZL_FunctionalDependency m_ExtraDependency;
};

// The animation records own the key-framed functions the camera files give them.
class CZL_BehavAnimOffset : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    SZL_Params() = default;
    SZL_Params(const SZL_Params&) = delete;
    SZL_Params& operator=(const SZL_Params&) = delete;
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "AnimOffset".
    static KIV::Metadata::Class* GetMetadata();
    KeyFramedFunction_GVector3* m_pOffsetFunction = nullptr;
    bool m_bLocalToTarget = false;
  };

  // The curve's tangents again (the record may have changed since the last activation).
  void Activate(SZL_CameraData& context) override;
  // Eye and interest move by the curve's offset at the timed fraction, in the view's own frame.
  void Update(SZL_CameraData& context) override;
};

class CZL_BehavAnimPosition : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    SZL_Params() = default;
    SZL_Params(const SZL_Params&) = delete;
    SZL_Params& operator=(const SZL_Params&) = delete;
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "AnimPosition".
    static KIV::Metadata::Class* GetMetadata();
    KeyFramedFunction_GVector3* m_pPositionFunction = nullptr;
    KeyFramedFunction_GVector3* m_pInterestFunction = nullptr;
    KeyFramedFunction_GReal* m_pRollFunction = nullptr;
    bool m_bPositionLocalToTarget = false;
    bool m_bInterestLocalToTarget = true;
    int m_iTargetPartIndex = 0;
    EZL_AnimTargetType m_ePositionTargetType = eTargetWorld;
    EZL_AnimTargetType m_eInterestTargetType = eTargetWorld;
    CObjectId m_CustomTarget = CObjectId("");  // the empty name's identifier
  };

  // Old files said "local to the target" with no target type: those mean the rider (type 3), and the
  // flag is cleared. Run once the record is loaded.
  static void RepairOldRecord(SZL_Params& record);

  // The record's old form repaired once the behaviour is made from it.
  void OnCreated() override;
  void Activate(SZL_CameraData& context) override;
  // Eye, interest and roll from the curves at the timed fraction, each in its target frame.
  void Update(SZL_CameraData& context) override;
  // Where the position curve starts (false without one).
  bool QueryPosition(SZL_CameraData& context, KIV::GVector3& position, int flag) override;
};

class CZL_BehavAnimZoom : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    SZL_Params() = default;
    SZL_Params(const SZL_Params&) = delete;
    SZL_Params& operator=(const SZL_Params&) = delete;
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "AnimZoom".
    static KIV::Metadata::Class* GetMetadata();
    KeyFramedFunction_GReal* m_pZoomFunction = nullptr;
  };

  void Activate(SZL_CameraData& context) override;
  // The field of view from the curve while its value is positive.
  void Update(SZL_CameraData& context) override;
};

}  // namespace cameralib
