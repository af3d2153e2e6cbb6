/*
 * Describes the small camera records to the metadata system, so that their members can be reached
 * by name. Every GetMetadata hands DescribeClass a function that adds one property per described
 * member, with its name, type, offset and size. The pointers at the end call these functions
 * during static initialisation. MakeCameraNamesUnique stands apart from this: it works on loaded
 * camera records and needs none of the descriptions.
 */
#include "cameralib/CameraPieceRecords.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

namespace cameralib {

namespace {

// An angle: radians in memory, degrees in the camera files.
void AddAngle(ClassProperties& p, const char* name, size_t offset) {
  p.AddUnit<GReal>(name, offset, sizeof(GReal), KIV::Metadata::kXmlAngle);
}

}  // namespace

KIV::Metadata::Class* Plx2001CameraPositionData::GetMetadata() {
  using D = Plx2001CameraPositionData;
  // The number after the type equals the count of properties added below; change both together.
  // Offsets and sizes are raw, so a member whose type changes needs its property type and sizeof
  // changed too.
  return DescribeClass<D, 4, kNotCreatable>({"CZL_Plx2001CameraPositionData"}, [](ClassProperties& p) {
    // Held in degrees in memory as well, hence a plain number and not AddAngle.
    p.Add<GReal>("m_fVerticalAngleDeg", offsetof(D, m_fVerticalAngleDeg), sizeof(GReal));
    p.Add<GVector3>("m_vLocalPos", offsetof(D, m_vLocalPos), sizeof(GVector3));
    p.Add<GVector3>("m_vTargetLocalOffset", offsetof(D, m_vTargetLocalOffset), sizeof(GVector3));
    p.Add<GReal>("m_fWorldHeightOffset", offsetof(D, m_fWorldHeightOffset), sizeof(GReal));
  });
}

KIV::Metadata::Class* TvCameraKeyFrame::GetMetadata() {
  using K = TvCameraKeyFrame;
  // m_fRoll has no property here, so this description does not carry it.
  return DescribeClass<K, 4>({"TvCameraKeyFrame"}, [](ClassProperties& p) {
    p.Add<GReal>("m_fSplinePos", offsetof(K, m_fSplinePos), sizeof(GReal));
    p.Add<GVector3>("m_fSplinePoint", offsetof(K, m_fSplinePoint), sizeof(GVector3));
    p.Add<GVector3>("m_vPosition", offsetof(K, m_vPosition), sizeof(GVector3));
    // A focal angle of 90 in the file is about 1.5708 in memory.
    AddAngle(p, "m_fRadFocal", offsetof(K, m_fRadFocal));
  });
}

KIV::Metadata::Class* PanCameraItem::GetMetadata() {
  using I = PanCameraItem;
  return DescribeClass<I, 7, kNotCreatable>({"PanCameraItem"}, [](ClassProperties& p) {
    p.Add<GMatrix>("mFrom", offsetof(I, mFrom), sizeof(GMatrix));
    p.Add<GMatrix>("mTo", offsetof(I, mTo), sizeof(GMatrix));
    p.Add<GReal>("fDuration", offsetof(I, fDuration), sizeof(GReal));
    p.Add<GBool>("bFromFrameTarget", offsetof(I, bFromFrameTarget), sizeof(GBool));
    p.Add<GBool>("bToFrameTarget", offsetof(I, bToFrameTarget), sizeof(GBool));
    AddAngle(p, "fFromFocal", offsetof(I, fFromFocal));
    AddAngle(p, "fToFocal", offsetof(I, fToFocal));
  });
}

KIV::Metadata::Class* PlaylistCameraTrackParams::GetMetadata() {
  using T = PlaylistCameraTrackParams;
  return DescribeClass<T, 10, kNotCreatable>({"PlaylistCameraTrackParams"}, [](ClassProperties& p) {
    // The size is that of the whole array: 63 characters and the terminating zero.
    p.Add<GChar[64]>("m_szNullObjectName", offsetof(T, m_szNullObjectName), sizeof(T::m_szNullObjectName));
    p.Add<GChar[64]>("m_szNullTargetName", offsetof(T, m_szNullTargetName), sizeof(T::m_szNullTargetName));
    p.Add<GReal>("m_fSpeedFactor", offsetof(T, m_fSpeedFactor), sizeof(GReal));
    // Described with the width of a GInt, which the enum's storage has to match.
    p.AddEnum<ETimeFunction>("m_eTimeFunction", offsetof(T, m_eTimeFunction), sizeof(GInt));
    // Kept as plain degrees: an angle conversion would turn the "not set" value -1 into about
    // -0.01745.
    p.Add<GReal>("m_fStartDegFocal", offsetof(T, m_fStartDegFocal), sizeof(GReal));
    p.Add<GReal>("m_fEndDegFocal", offsetof(T, m_fEndDegFocal), sizeof(GReal));
    p.Add<GReal>("m_fNearPlane", offsetof(T, m_fNearPlane), sizeof(GReal));
    p.Add<GReal>("m_fFarPlane", offsetof(T, m_fFarPlane), sizeof(GReal));
    p.Add<GReal>("m_fStartTargetDist", offsetof(T, m_fStartTargetDist), sizeof(GReal));
    p.Add<GReal>("m_fEndTargetDist", offsetof(T, m_fEndTargetDist), sizeof(GReal));
  });
}

KIV::Metadata::Class* InternalCameraVibration::GetMetadata() {
  using V = InternalCameraVibration;
  return DescribeClass<V, 5>({"Vibration"}, [](ClassProperties& p) {
    p.Add<GReal>("m_fAmpMultLow", offsetof(V, m_fAmpMultLow), sizeof(GReal));
    p.Add<GReal>("m_fFreqMultLow", offsetof(V, m_fFreqMultLow), sizeof(GReal));
    p.Add<GReal>("m_fAmpMultLowDelta", offsetof(V, m_fAmpMultLowDelta), sizeof(GReal));
    p.Add<GReal>("m_fMinSpeedA", offsetof(V, m_fMinSpeedA), sizeof(GReal));
    p.Add<GReal>("m_fMinSpeedB", offsetof(V, m_fMinSpeedB), sizeof(GReal));
  });
}

KIV::Metadata::Class* SplineTVCameraFocalSequence::GetMetadata() {
  using S = SplineTVCameraFocalSequence;
  return DescribeClass<S, 1>({"FocalSequence"}, [](ClassProperties& p) {
    // The size is that of the array object, not of its elements.
    p.AddArray<GReal>("m_FocalWidths", offsetof(S, m_FocalWidths), sizeof(S::m_FocalWidths));
  });
}

// The last of several equal names survives. With A, A, A the first pass renames records 0 and 1,
// the second finds no pair if the fresh names differ, and the result is 2. An empty list gives 0.
int MakeCameraNamesUnique(KIV::CGrowableArray<CZL_Camera::SZL_Params*>& cameras) {
  int renamed = 0;
  bool changed = true;
  // A fresh name may itself equal another record's name, so a pass that renamed something is
  // followed by another.
  while (changed) {
    changed = false;
    for (int i = 0; i < cameras.Count(); ++i) {
      if (cameras[i] == nullptr) continue;
      for (int j = i + 1; j < cameras.Count(); ++j) {
        if (cameras[j] != nullptr && cameras[j]->m_szCameraName == cameras[i]->m_szCameraName) {
          cameras[i]->SetUnnamedName();
          ++renamed;
          changed = true;
          // The record now has a new name; the next pass compares it with the later ones.
          break;
        }
      }
    }
  }
  // Counts renamings: a record renamed in two passes counts twice.
  return renamed;
}

}  // namespace cameralib

// Built before the first camera file is read.
KIV::Metadata::Class* g_pPlx2001PositionDataMetadata = cameralib::Plx2001CameraPositionData::GetMetadata();
// Null until this initialiser has run; static initialisers in other source files cannot rely on it
// being set.
KIV::Metadata::Class* g_pTvCameraKeyFrameMetadata = cameralib::TvCameraKeyFrame::GetMetadata();
KIV::Metadata::Class* g_pPanCameraItemMetadata = cameralib::PanCameraItem::GetMetadata();
KIV::Metadata::Class* g_pPlaylistTrackParamsMetadata = cameralib::PlaylistCameraTrackParams::GetMetadata();
KIV::Metadata::Class* g_pInternalCameraVibrationMetadata = cameralib::InternalCameraVibration::GetMetadata();
KIV::Metadata::Class* g_pFocalSequenceMetadata = cameralib::SplineTVCameraFocalSequence::GetMetadata();
