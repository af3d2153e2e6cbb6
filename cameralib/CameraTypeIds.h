#pragma once
// The type identifiers of everything the camera library makes from data: cameras, camera sets,
// managers, behaviours, target providers and a few other records.
//
// An identifier is the CObjectId (KIV::Hash64) of a short type name. The names are the keys by which
// camera data selects classes, so they stand exactly as the data writes them, even where they do not
// follow the class names ("TvCameraSet" is the old TV camera set, "RealTvCamBehaviour" the real-TV
// behaviour, "cameralib_Camera" the base camera and game camera records). Each identifier is a
// function-local static hashed on the first call of its getter and kept until the program ends; the
// getters of the camera classes return these same objects. Getters may run during static
// initialisation; the first call is not guarded against a concurrent first call (main thread only).
//
// Type tests compare exactly: a derived kind never matches its base.
#include "genericlib/CObjectId.h"

namespace cameralib {

// X(enumerator, type name)
#define ZEPH_CAMERA_TYPE_NAMES(X) \
  /* Cameras */ \
  X(SimpleAnimatedCamera, "SimpleAnimatedCamera") \
  X(OldTvCamera, "OldTvCamera") \
  X(TimedCamera, "TimedCamera") \
  X(SplineCamera, "SplineCamera") \
  X(SplineTVCamera, "SplineTVCamera") \
  X(RearCamera, "RearCamera") \
  X(Plx2001Camera, "Plx2001Camera") \
  X(Plx2001FallCamera, "Plx2001FallCamera") \
  X(FallCamera, "FallCamera") \
  X(OrbitCamera, "OrbitCamera") \
  X(PanCamera, "PanCamera") \
  X(PlaylistCamera, "PlaylistCamera") \
  X(PhysicCockpitCamera, "PhysicCockpitCamera") \
  X(InternalCamera, "InternalCamera") \
  X(VcrPlayerCamera, "VcrPlayerCamera") \
  X(SplineAttachedCamera, "SplineAttachedCamera") \
  X(CelebrationCamera, "CelebrationCamera") \
  X(FixedCamera, "FixedCamera") \
  X(FreezeCamera, "FreezeCamera") \
  X(StillCamera, "StillCamera") \
  /* Camera sets */ \
  X(CameraSet, "CameraSet") \
  X(TvCameraSet, "TvCameraSet") \
  X(TimedCameraSet, "TimedCameraSet") \
  X(SplineCameraSet, "SplineCameraSet") \
  X(CameraReferenceSet, "CameraReferenceSet") \
  X(PlaylistSet, "PlaylistSet") \
  /* Base records (no factory creates by them) */ \
  X(Camera, "cameralib_Camera") \
  X(CameraMng, "cameralib_CameraMng") \
  X(CamBehaviour, "CamBehaviour") \
  /* Behaviours (the last one is derived by the game's behaviour factory) */ \
  X(BehavSmorzer, "BehavSmorzer") \
  X(ExternalSetBehav, "ExternalSetBehav") \
  X(BellEdgeEllipseCollision, "BellEdgeEllipseCollision") \
  X(BehavShake, "BehavShake") \
  X(BehavCollision, "BehavCollision") \
  X(BehavVibration, "BehavVibration") \
  X(BehavTargetNoise, "BehavTargetNoise") \
  X(BehavAnticipation, "BehavAnticipation") \
  X(BehavProximityShaker, "BehavProximityShaker") \
  X(BehavScreenSpaceSmorzer, "BehavScreenSpaceSmorzer") \
  X(CamReferencerBehav, "CamReferencerBehav") \
  X(DirAlignCamBehav, "DirAlignCamBehav") \
  X(Behav2DQuickWatch, "Behav2DQuickWatch") \
  X(AfxCorrectionBehaviour, "AfxCorrectionBehaviour") \
  X(AfxModifier, "AfxModifier") \
  X(BehavAngularSmorzer, "BehavAngularSmorzer") \
  X(BehavAutoFocal, "BehavAutoFocal") \
  X(BehavSpeedToFocal, "BehavSpeedToFocal") \
  X(BehavCameraModifier, "BehavCameraModifier") \
  X(BehavCameraSwitch, "BehavCameraSwitch") \
  X(BehavExtraFocal, "BehavExtraFocal") \
  X(BehavInterestSmorzer, "BehavInterestSmorzer") \
  X(BehavLandingShake, "BehavLandingShake") \
  X(BehavLinearSmorzer, "BehavLinearSmorzer") \
  X(BehavMover, "BehavMover") \
  X(BehavNearRectCollision, "BehavNearRectCollision") \
  X(BehavObstacleReactor, "BehavObstacleReactor") \
  X(BehavPhotoModeCollision, "BehavPhotoModeCollision") \
  X(BehavReplayZoom, "BehavReplayZoom") \
  X(BehavRoll, "BehavRoll") \
  X(BehavRotation, "BehavRotation") \
  X(BehavZoom, "BehavZoom") \
  X(NearplaneAdjuster, "NearplaneAdjuster") \
  X(BehavWaveEffect, "BehavWaveEffect") \
  X(BehavQuickWatch, "BehavQuickWatch") \
  X(BehavRecorder, "BehavRecorder") \
  X(BehavAnimZoom, "BehavAnimZoom") \
  X(BehavAnimPosition, "BehavAnimPosition") \
  X(BehavAnimOffset, "BehavAnimOffset") \
  X(BehavVcrPlayer, "BehavVcrPlayer") \
  X(BehavConstantRotation, "BehavConstantRotation") \
  X(RealTvCamBehaviour, "RealTvCamBehaviour") \
  X(TimedCamBehaviour, "TimedCamBehaviour") \
  X(PhotoModeExtraEffectBehaviour, "PhotoModeExtraEffectBehaviour") \
  /* Target providers */ \
  X(TargetProvider, "TargetProvider") \
  X(TargetProviderZe, "TargetProviderZe") \
  X(MatrixTargetProvider, "MatrixTargetProvider") \
  X(SmorzedTargetProvider, "SmorzedTargetProvider") \
  /* Other reflected records */ \
  X(FunctionalDependencyParams, "FunctionalDependencyParams") \
  X(CompoundDependencyParams, "CompoundDependencyParams") \
  X(SplineParameterSpecializer, "SplineParameterSpecializer") \
  X(SpecialCollisionRange, "SpecialCollisionRange")

enum class ECameraType : int {
#define ZEPH_CAMERA_TYPE_ENUM(e, name) e,
  ZEPH_CAMERA_TYPE_NAMES(ZEPH_CAMERA_TYPE_ENUM)
#undef ZEPH_CAMERA_TYPE_ENUM
  Count
};

// The type name as camera data writes it; "" outside the table.
const char* GetCameraTypeName(ECameraType type);
// The identifier of the type: the same object on every call. Outside the table: an identifier of 0.
const CObjectId& GetCameraTypeId(ECameraType type);

// The identifier of an object without a parameter record: 0 in both halves, equal to no type.
inline constexpr CObjectId kNoCameraTypeId = CObjectId::FromUInt64(0);

// The is-a test of cameras and behaviours: recordType is what the object's parameter record answers
// (null when it has none, which counts as kNoCameraTypeId); true when both halves equal those of type.
bool IsCameraType(const CObjectId* recordType, const CObjectId& type);

}  // namespace cameralib

// The getter of the old TV camera set's type ("TvCameraSet").
const CObjectId& TypeIdOfTvCameraSet();
