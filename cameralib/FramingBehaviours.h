#pragma once
// The behaviours that decide what the camera frames and how wide it looks: the automatic focal (a
// part of the target keeps a fixed apparent width), the speed-dependent focal, the near-plane
// adjuster (near plane and zoom factor follow the field of view), the quick watches (the player
// turns the camera about the rider with the controller), the direction-aligned camera and the
// constant rotation about the target; with their records.
//
// The field of view of the context is the vertical angle in radians.
#include "kiv/meta/BasicTypes.h"
#include "cameralib/Behaviour.h"
#include "cameralib/BehaviourEnums.h"
#include "cameralib/CameraInputs.h"
#include "cameralib/HalvingTimeFilter.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"

namespace cameralib {

class CZL_BehavAutoFocal : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavAutoFocalSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    int m_iTargetPartIndex = 0;
    float m_fFocalWidth = 5.0f;  // metres across the view at the target part
  };

  // fov = 2 atan2(width / 2, distance to the target part), kept when above 0.
  void Update(SZL_CameraData& context) override;
};

class CZL_BehavSpeedToFocal : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavSpeedToFocalSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    float MinSpeedFocal = 1.0471976f;  // radians (60 degrees)
    float MaxSpeedFocal = 1.3962634f;  // radians (80 degrees)
    float MinSpeed = 0.0f;             // metres per second
    float MaxSpeed = 41.666668f;       // 150 km/h
  };

  // k = tanh((r - 0.5) 2) / 2 + 1/2 of the speed's place r in the range; fov blended by k.
  void Update(SZL_CameraData& context) override;
};

class CZL_NearplaneAdjuster : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_NearplaneAdjusterSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    float m_MinNearPlane = 0.0f;
    float m_MaxNearPlane = 10.0f;
    float m_fNeutralDegFocal = 20.0f;
  };

  // a = neutral angle / view angle (degrees): zoom factor x a, near plane a x near clamped to the
  // record's range. A view of 0 degrees or less leaves both as they are.
  void Update(SZL_CameraData& context) override;
};

class CZL_BehavQuickWatch : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    SZL_Params() = default;
    SZL_Params(const SZL_Params&) = delete;
    SZL_Params& operator=(const SZL_Params&) = delete;
    const CObjectId& GetClassID() const override;
    // Frees the three texts.
    ~SZL_Params() override;
    // "cameralib::CZL_BehavQuickWatchSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    char* m_szInputScript = nullptr;  // texts owned by the record (engine allocator)
    char* m_szPositiveCommand = nullptr;
    char* m_szNegativeCommand = nullptr;
    bool m_bSmooth = true;
    bool m_bExclusive = true;
    bool m_bRelativePosition = true;
    bool m_bRelativeInterest = true;
    float m_fInputExponent = 2.0f;
    KIV::GVector3 m_vLocalPosition{5.0f, 0.0f, 0.0f};
    KIV::GVector3 m_vTargetAtOffset{0.0f, 0.0f, 0.0f};
    float m_fDegFocal = -1.0f;
    float m_fNearPlane = -1.0f;
    float m_fFarPlane = -1.0f;
    float m_fTransitionHalvingTime = 0.5f;
    filters::EInterpolationType m_eTransitionType = filters::eCylindricalInterpolation;
  };

  // While the control is held the view blends towards the watch view placed in the target's frame
  // (exclusive watches compete through OfferQuickWatch; the winner of a frame acts in the next).
  void Update(SZL_CameraData& context) override;
  // The input bound to the record's script and commands, the transition filter's halving time set,
  // the watch amount 0, not snapped.
  void Activate(SZL_CameraData& context) override;

  const CZL_Input& GetInput() const { return m_Input; }
  const HalvingTimeFilter& GetTransitionFilter() const { return m_Transition; }
  float GetWatchAmount() const { return m_fWatchAmount; }

 protected:
  CZL_Input m_Input;
  HalvingTimeFilter m_Transition;
  float m_fWatchAmount = 0.0f;
  bool m_bSnapped = false;
  bool m_bWatchLogged = false;  // this press's turn to the watch point is told
};

class CZL_Behav2DQuickWatch : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_Behav2DQuickWatchSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    CZL_Input::SZL_Params m_Horizontal;
    CZL_Input::SZL_Params m_FrontBack;
    KIV::GVector3 m_vInterestOffset{0.0f, 1.2f, 1.2f};
    float m_fRotationFilterHalvingTime = 0.1f;
    float m_fMaxFilteredAngleDeg = 150.0f;  // larger turns are taken at once
    bool m_bUseWorldUp = true;
  };

  // Turns the view about the target's up axis to the angle the stick points at.
  void Update(SZL_CameraData& context) override;
  // Both inputs bound; angle 0, last step -1, factor 1.
  void Activate(SZL_CameraData& context) override;

  float GetAngle() const { return m_fAngle; }
  float GetFactor() const { return m_fFactor; }
  float GetLastTimeStep() const { return m_fLastTimeStep; }
  // How many times the factor was computed (it is reused while the step repeats).
  unsigned GetFactorComputations() const { return m_uFactorComputations; }

 private:
  CZL_Input m_Horizontal;
  CZL_Input m_FrontBack;
  float m_fAngle = 0.0f;
  float m_fLastTimeStep = -1.0f;
  float m_fFactor = 1.0f;
  unsigned m_uFactorComputations = 0;
};

class CZL_DirAlignCamBehav : public CZL_Behaviour {
 public:
  // "CZL_DirAlignCamBehav".
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    static KIV::Metadata::Class* GetMetadata();

    float m_fCameraDistance = 5.0f;
    float m_fTargetDistance = 5.0f;
    KIV::GString m_sDirectionQuery;
    bool m_bOpposite = false;
    float m_fCameraHeightFromTarget = 3.0f;  // below 0: the camera keeps its height
    bool m_bChangeSideOnCollision = true;
    float m_fSidePersistencyTime = 6.0f;
  };

  // Listens to "Camera/Collision".
  CZL_DirAlignCamBehav();
  ~CZL_DirAlignCamBehav() override;

  // The camera on the horizontal line through the point it looks at along the direction (the other
  // side while the side flag is set), at the record's distance. Nothing without a direction.
  void Update(SZL_CameraData& context) override;
  // "Camera/Collision": the side flips, at most once per m_fSidePersistencyTime.
  void OnCollision();

  // Where the direction comes from (three floats; not owned): set by the cameras on activation.
  void SetDirectionSource(const KIV::GVector3* direction) { m_pDirection = direction; }
  const KIV::GVector3* GetDirectionSource() const { return m_pDirection; }
  bool IsOtherSide() const { return m_bOtherSide; }
  float GetTimeSinceSideChange() const { return m_fSideTime; }

 private:
  const KIV::GVector3* m_pDirection = nullptr;
  RegistryMethodHandler<CZL_DirAlignCamBehav, void> m_CollisionHandler;
  bool m_bOtherSide = false;
  float m_fSideTime = 0.0f;
};

class CZL_BehavConstantRotation : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavConstantRotationSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    float m_fDegreesPerSeconds = 10.0f;
    KIV::GVector3 m_vAxis{0.0f, 1.0f, 0.0f};
    KIV::GVector3 m_vOffset{0.0f, 0.0f, 0.0f};  // the pivot, in the target's axes
  };

  // Position and interest turned about the pivot by the rate times the real time since activation.
  void Update(SZL_CameraData& context) override;
  void Activate(SZL_CameraData& context) override;

  float GetElapsed() const { return m_fElapsed; }

 private:
  float m_fElapsed = 0.0f;
};

}  // namespace cameralib
