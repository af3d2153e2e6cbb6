#pragma once
// The chase camera's angles and the spline TV camera's placement: the parts of those game cameras
// that the camera library itself computes, from the parameter record of the followed bike's model.
#include "cameralib/CameraPieceRecords.h"
#include "cameralib/GameCamera.h"
#include "cameralib/HalvingTimeFilter.h"
#include "cameralib/SplineParameterSpecializer.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

class CZL_SampledSpline;

namespace cameralib {

struct SZL_CameraData;

// The chase camera: it follows behind the bike with a heading and a pitch of its own that follow
// the bike's nose, its course and the ground at limited angular speeds, and places the eye at an
// offset turned by them. The offset and the interest point lie between a near and a distant
// placement by the player's camera distance, read by name from the metadata registry.
class CZL_Plx2001Camera : public CZL_GameCamera {
 public:
  // "CZL_Plx2001CameraPositionData": one end of the placement.
  using PositionData = Plx2001CameraPositionData;

  // "cameralib::CZL_Plx2001CameraSZL_Params".
  struct SZL_Params : CZL_GameCamera::SZL_Params {
    SZL_Params();
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    KIV::GVector3 m_vSpeedLocalPosOffset{0.0f, 0.0f, -0.012f};  // per m/s of speed
    KIV::GVector3 m_vLocalPosBack{0.0f, 1.0f, 3.0f};
    KIV::GString m_InterpolationFactorQuery;
    float m_fCustomCameraTest = 0.5f;  // the factor when the query finds no float
    PositionData m_PositionNear;
    PositionData m_PositionFar;
    float m_fPositionInterpolationLinearity = 1.0f;
    float m_fInterestInterpolationLinearity = 1.0f;
    float m_fStillRadFocal = 1.0471976f;
    float m_fMaxRadFocal = 1.3962634f;
    float m_fMaxFocalMsSpeed = 41.666668f;
    float m_fDirOnlySpeedThreshold = 5.0f;
    float m_fSpeedOnlyThreshold = 5.0f;
    float m_fAngleXFactor = 1.0f;          // scale of the ground pitch into the camera's pitch
    float m_fAngleAccuracy = 1.0f;         // heading step rate (square root of radians per second)
    float m_fAngleXAccuracy = 0.0f;        // pitch step rate
    float m_fLookAheadForXAngle = -1.0f;   // seconds; not positive: off
    float m_fValidSpeedLimit = 5.0f;
    float m_fReverseValidSpeedLimit = 1000.0f;
    bool m_bUseTerrainHeight = true;
    bool m_bDisableLoockingBack = false;  // ignore the context's look-back
  };

  // The game camera's activation, the angles reset, the factor source bound on the first
  // activation, the factor filter restarted from it.
  void Activate(SZL_CameraData& context) override;
  // The view: see the record.
  void Update(SZL_CameraData& context) override;

  // From the model's record: looking back (unless the record disables it), the heading of the
  // bike's velocity above 5 m/s (else of its matrix's forward row) and the pitch of the forward row
  // scaled by the record, negated while looking back.
  void ResetAngles(const SZL_CameraData& context);
  float GetYaw() const { return m_fYaw; }
  float GetPitch() const { return m_fPitch; }
  bool IsLookingBack() const { return m_bLookingBack; }
  float GetFactor() const { return m_fLastFactor; }

 private:
  const SZL_Params& ModelRecord(const SZL_CameraData& context) const;

  float m_fYaw = 0.0f;
  float m_fPitch = 0.0f;
  bool m_bLookingBack = false;
  float m_fLastFactor = -1.0f;
  bool m_bSourceBound = false;
  const float* m_pFactorSource = nullptr;
  HalvingTimeFilter m_FactorFilter;
};

// The camera that rides with the bike in the frame of the track: behind it along the track, above
// it, and pulled towards the track's centre line by the record's side factors.
class CZL_SplineCamera : public CZL_GameCamera {
 public:
  // "cameralib::CZL_SplineCameraSZL_Params".
  struct SZL_Params : CZL_GameCamera::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    KIV::GVector3 m_vTargetLocalOffset;                 // base point in the bike's space
    KIV::GVector3 m_vSplinePos{0.0f, 2.0f, -5.0f};      // x along the track's side, y up, z along it
    float m_fCameraSideFactor = 0.0f;  // share of the bike's sideways distance taken off the eye
    float m_fTargetSideFactor = 0.0f;  // and off the interest point
    float m_fRadFocal = 0.0f;          // not positive: the focal stays
  };

  void Update(SZL_CameraData& context) override;
};

// The camera that waits beside the track ahead of the bike and watches it pass.
class CZL_SplineTVCamera : public CZL_GameCamera {
 public:
  // "FocalSequence": kept with the record; the view does not use it.
  using FocalSequence = SplineTVCameraFocalSequence;
  // "CZL_SplineTVCamera::ExportParams": the record editor's export target.
  using ExportParams = SplineTVCameraExportParams;

  // "cameralib::CZL_SplineTVCameraSZL_Params".
  struct SZL_Params : CZL_GameCamera::SZL_Params {
    const CObjectId& GetClassID() const override;
    static KIV::Metadata::Class* GetMetadata();
    float m_fPlaceDistance = 50.0f;    // ahead of the bike along the track
    float m_fPlaceHeight = 4.0f;       // above the track's point
    float m_fChangeDistance = -10.0f;  // past the placement the camera moves on (negative: before)
    float m_fSideDisplacement = 5.0f;  // beside the track's point
    float m_fFocalWidth = 5.0f;        // width framed at the bike's distance
    KIV::CGrowableArray<FocalSequence> m_FocalSequences;
    bool m_bRandomFocalSequence = true;
    bool m_bRandomSidePosition = true;
    ExportParams m_ExportParams;
  };

  // Places the camera ahead of the bike at track distance position (10 m ahead on a track shorter
  // than 200 m), raised and moved to one side of the track (drawn at random when the record says
  // so). False, nothing changed, without a spline or a sample there.
  bool Place(const SZL_CameraData& context, float position, const CZL_SampledSpline* spline);
  // The placement at the followed target's own track position.
  bool PlaceCamera(const SZL_CameraData& context);
  // The game camera's activation, a new placement, and a cut.
  void Activate(SZL_CameraData& context) override;
  // Watches the bike from the placement; once the bike has gone past the change distance (or back
  // behind the start) the camera is placed anew, with a cut.
  void Update(SZL_CameraData& context) override;

  const KIV::GVector3& GetPosition() const { return m_vPosition; }
  float GetStartDistance() const { return m_fStartDistance; }
  float GetChangeDistance() const { return m_fChangeDistance; }
  bool IsOnOtherSide() const { return m_bOtherSide; }
  // The side draws of every spline TV camera share one generator; tests restart it.
  static void ResetSideGenerator(int seed);

 private:
  const SZL_Params& ModelRecord(const SZL_CameraData& context) const;

  KIV::GVector3 m_vPosition;
  float m_fStartDistance = 0.0f;
  float m_fChangeDistance = 0.0f;
  bool m_bOtherSide = false;
};

}  // namespace cameralib
