#pragma once
// Camera collision tuned per stretch of the track: special ranges of the track spline, each naming
// a collision category and a near-plane margin (optionally for one side of the track only), and a
// default range for everywhere else. The collision behaviour asks for the range of its target.
#include "genericlib/CObjectId.h"
#include "kiv/core/TString.h"
#include "physics/splines/SplineRangeMapper.h"

namespace KIV::Metadata {
class Class;
}

namespace cameralib {

class CZL_BaseTarget;

class SplineParameterSpecializer : public curvelib::SplineRangeMapper {
 public:
  class SpecialCollisionRange : public curvelib::SplineRangeMapper::Range {
   public:
    SpecialCollisionRange() = default;
    const KIV::uint64& GetClassID() const override;
    ~SpecialCollisionRange() override = default;

    // Editor actions; they do nothing in the game.
    void SetStartHere() {}
    void SetEndHere() {}
    void Remove() {}

    // "CamSpecialCollisionRange", parent "SplineRangeMapperRange".
    static KIV::Metadata::Class* GetMetadata();

    CObjectId m_CollisionCateogory;
    float m_fCollisionNearPlaneMargin = -1.0f;
  };

  SplineParameterSpecializer() = default;
  const KIV::uint64& GetClassID() const override;
  ~SplineParameterSpecializer() override = default;

  // Binds the track spline (not owned) and places every listed range on it.
  void SetSpline(const CZL_SampledSpline* spline) { SplineRangeMapper::SetSpline(spline); }
  // The first listed range holding the target's distance along the track on the target's side
  // ("OnlyLeft" ranges for targets left of the spline, "OnlyRight" for the right side), else the
  // default range; the default range too for a null target or one that follows no spline.
  const SpecialCollisionRange* GetCollisionRange(const CZL_BaseTarget* target) const;
  void RemoveAllRanges() { ClearRanges(); }
  // Editor actions; they do nothing in the game.
  void AddRangeHere() {}
  void RemoveCurrentRange() {}

  // "SplineParameterSpecializer", parent "SplineRangeMapper".
  static KIV::Metadata::Class* GetMetadata();

  SpecialCollisionRange m_DefaultRange;
};

// The export settings of the spline-TV camera: the file its "Export" action writes the automatic
// track cameras to. The camera's parameter record holds it as its export member.
struct SplineTVCameraExportParams {
  SplineTVCameraExportParams();
  // "CZL_SplineTVCamera::ExportParams".
  static KIV::Metadata::Class* GetMetadata();

  KIV::GString m_szFileName;
};

}  // namespace cameralib
