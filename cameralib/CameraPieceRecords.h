#pragma once
// The small records nested in camera records of the camera files: the Plx2001 camera's position
// data, the old TV camera's key frames, the pan camera's items, the playlist camera's track
// parameters, the internal camera's vibration and the spline-TV camera's focal sequence. The cameras
// that hold them take them as their nested records (CZL_PanCamera::PanCameraItem is PanCameraItem).
//
// Also here: the pass that gives the cameras of a loaded file different names.
#include "cameralib/Camera.h"
#include "cameralib/EasingCurves.h"
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"

namespace KIV::Metadata {
class Class;
}

namespace cameralib {

// "CZL_Plx2001CameraPositionData": one end of the Plx2001 camera's near-to-far placement.
struct Plx2001CameraPositionData {
  float m_fVerticalAngleDeg = 0.0f;  // degrees
  KIV::GVector3 m_vLocalPos;
  KIV::GVector3 m_vTargetLocalOffset;
  float m_fWorldHeightOffset = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};

// "TvCameraKeyFrame": a place of the old TV camera along the track.
struct TvCameraKeyFrame {
  float m_fSplinePos = 0.0f;
  KIV::GVector3 m_fSplinePoint;
  KIV::GVector3 m_vPosition;
  float m_fRadFocal = 0.0f;  // the engine's angle unit
  float m_fRoll = 0.0f;      // degrees; not data (old-TV files give it)
  static KIV::Metadata::Class* GetMetadata();
};

// "PanCameraItem": one pan of the pan camera, from one frame to another.
struct PanCameraItem {
  KIV::GMatrix mFrom = KIV::GMatrix::IDENTITY;
  KIV::GMatrix mTo = KIV::GMatrix::IDENTITY;
  float fDuration = 0.0f;
  bool bFromFrameTarget = false;
  bool bToFrameTarget = false;
  float fFromFocal = 0.0f;  // angles
  float fToFocal = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};

// "PlaylistCameraTrackParams": how the playlist camera plays one track. -1 means "not set".
struct PlaylistCameraTrackParams {
  char m_szNullObjectName[64] = {};
  char m_szNullTargetName[64] = {};
  float m_fSpeedFactor = 1.0f;
  ETimeFunction m_eTimeFunction = eFunctionLinear;
  float m_fStartDegFocal = -1.0f;
  float m_fEndDegFocal = -1.0f;
  float m_fNearPlane = -1.0f;
  float m_fFarPlane = -1.0f;
  float m_fStartTargetDist = -1.0f;
  float m_fEndTargetDist = -1.0f;
  static KIV::Metadata::Class* GetMetadata();
};

// "Vibration": the internal camera's vibration at low speeds.
struct InternalCameraVibration {
  float m_fAmpMultLow = 0.0f;
  float m_fFreqMultLow = 0.0f;
  float m_fAmpMultLowDelta = 0.0f;
  float m_fMinSpeedA = 0.0f;
  float m_fMinSpeedB = 0.0f;
  static KIV::Metadata::Class* GetMetadata();
};

// "FocalSequence": the focal widths the spline-TV camera steps through.
struct SplineTVCameraFocalSequence {
  KIV::CGrowableArray<float> m_FocalWidths;
  static KIV::Metadata::Class* GetMetadata();
};

// Gives every record whose name equals that of a later record a fresh "Unnamed Camera %d" name, in
// passes over the list until a pass changes nothing. The number of records renamed.
int MakeCameraNamesUnique(KIV::CGrowableArray<CZL_Camera::SZL_Params*>& cameras);

}  // namespace cameralib
