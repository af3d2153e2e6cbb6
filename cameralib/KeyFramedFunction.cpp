#include "cameralib/KeyFramedFunction.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Enum.h"

namespace cameralib {

const KIV::Metadata::Enum* GetEnumMetadata(EZL_TangentKind) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"Free", eTangentFree}, {"Cardinal", eTangentCardinal}, {"Smooth", eTangentSmooth}};
  static const KIV::Metadata::Enum s_enum("cameralib::EZL_TangentKind", kItems, 3);
  return &s_enum;
}

namespace {

// The key's properties in the camera files' order (not the members' order).
template <class K, class V>
void DescribeKeyFrame(ClassProperties& p) {
  p.Add<GReal>("m_fUnitParameter", offsetof(K, m_fUnitParameter), sizeof(GReal));
  p.Add<V>("m_Value", offsetof(K, m_Value), sizeof(V));
  p.AddEnum<EZL_TangentKind>("m_TangentKind", offsetof(K, m_TangentKind), sizeof(GInt));
  p.Add<GReal>("m_fTension", offsetof(K, m_fTension), sizeof(GReal));
  p.Add<V>("m_LeftTangent", offsetof(K, m_LeftTangent), sizeof(V));
  p.Add<V>("m_RightTangent", offsetof(K, m_RightTangent), sizeof(V));
  p.Add<GReal>("m_LeftTangentLength", offsetof(K, m_LeftTangentLength), sizeof(GReal));
  p.Add<GReal>("m_RightTangentLength", offsetof(K, m_RightTangentLength), sizeof(GReal));
}

template <class F>
void AddDefaultKeys(F& function) {
  typename F::KeyFrame key;
  function.m_KeyFrames.PushBack(key);
  key.m_fUnitParameter = 1.0f;
  function.m_KeyFrames.PushBack(key);
}

}  // namespace

KeyFramedFunction_GReal::KeyFramedFunction_GReal() { AddDefaultKeys(*this); }
KeyFramedFunction_GVector3::KeyFramedFunction_GVector3() { AddDefaultKeys(*this); }

KIV::Metadata::Class* KeyFramedFunction_GReal::KeyFrame::GetMetadata() {
  return DescribeClass<KeyFrame, 8>({"KeyFramedFunction_GReal_KeyFrame"},
                                    [](ClassProperties& p) { DescribeKeyFrame<KeyFrame, GReal>(p); });
}

KIV::Metadata::Class* KeyFramedFunction_GVector3::KeyFrame::GetMetadata() {
  return DescribeClass<KeyFrame, 8>({"KeyFramedFunction_GVector3_KeyFrame"},
                                    [](ClassProperties& p) { DescribeKeyFrame<KeyFrame, GVector3>(p); });
}

KIV::Metadata::Class* KeyFramedFunction_GReal::GetMetadata() {
  using F = KeyFramedFunction_GReal;
  return DescribeClass<F, 1>({"KeyFramedFunction_GReal"}, [](ClassProperties& p) {
    p.AddArray<KeyFrame>("m_KeyFrames", offsetof(F, m_KeyFrames), sizeof(F::m_KeyFrames));
  });
}

KIV::Metadata::Class* KeyFramedFunction_GVector3::GetMetadata() {
  using F = KeyFramedFunction_GVector3;
  return DescribeClass<F, 1>({"KeyFramedFunction_GVector3"}, [](ClassProperties& p) {
    p.AddArray<KeyFrame>("m_KeyFrames", offsetof(F, m_KeyFrames), sizeof(F::m_KeyFrames));
  });
}

}  // namespace cameralib

// Built before the first camera file is read.
KIV::Metadata::Class* g_pKeyFramedRealMetadata = cameralib::KeyFramedFunction_GReal::GetMetadata();
KIV::Metadata::Class* g_pKeyFramedVectorMetadata = cameralib::KeyFramedFunction_GVector3::GetMetadata();
KIV::Metadata::Class* g_pKeyFramedRealKeyMetadata = cameralib::KeyFramedFunction_GReal::KeyFrame::GetMetadata();
KIV::Metadata::Class* g_pKeyFramedVectorKeyMetadata = cameralib::KeyFramedFunction_GVector3::KeyFrame::GetMetadata();
