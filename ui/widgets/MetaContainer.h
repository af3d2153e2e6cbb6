#pragma once
// The container kinds a page file can name besides the plain container: a container that makes one
// child per row of a query from a template (UI::MetaContainer), a container turned about a pivot
// (UI::TransformWidget) and a container placed at a 3D target seen by a camera
// (UI::MatrixAnchorWidget).
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/Query.h"

namespace UI {

// One child per result of Query: a clone of Template (a text widget of the value without one), bound
// with the result published under the name Iterator. The children are rebuilt only when the results
// (their number or addresses) change; otherwise each is bound again with its own result. The template
// itself is never updated, bound or drawn. The context that publishes the results lives with the
// container, since the children's queries stay bound to the context of their first run.
class MetaContainer : public Container {
 public:
  MetaContainer() = default;
  const KIV::uint64& GetClassId() const override;
  ~MetaContainer() override;
  Widget* Clone(Widget* target) const override;
  void Bind(const KIV::MetadataRegistryContext* context) override;

  bool IsBound() const { return m_bBound; }

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::TString<char> Iterator;
  Query m_Query;                  // key "Query"
  Widget* m_pTemplate = nullptr;  // key "Template", owned
  KIV::GBool DynamicQuery = true;

 private:
  KIV::MetadataQueryResult m_Previous;
  bool m_bBound = false;
  KIV::MetadataRegistryContext* m_pItems = nullptr;
  const KIV::MetadataRegistryContext* m_pItemsParent = nullptr;
};

// A container whose children are turned about Pivot (z first, then y, then x) and tinted by its
// colour through the renderer's stacks.
class TransformWidget : public Container {
 public:
  TransformWidget() = default;
  const KIV::uint64& GetClassId() const override;
  ~TransformWidget() override = default;
  // Copies the rotation and the container; the pivot and angles start at zero.
  Widget* Clone(Widget* target) const override;
  void Draw(MT_Renderer* renderer) override;

  const KIV::GMatrix& GetRotation() const { return m_Rotation; }

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::GVector3 Pivot{0.0f, 0.0f, 0.0f};
  KIV::GReal X_Angle = 0.0f;  // radians
  KIV::GReal Y_Angle = 0.0f;
  KIV::GReal Z_Angle = 0.0f;

 private:
  KIV::GMatrix m_Rotation = KIV::GMatrix::IDENTITY;
};

// Rotations about the unit axes in the row-vector convention (p' = p x M).
KIV::GMatrix RotationAboutX(float angle);
KIV::GMatrix RotationAboutY(float angle);
KIV::GMatrix RotationAboutZ(float angle);

// A container drawn at a point of the 3D scene: the target's matrix (TargetName) or position, moved by
// the offsets, turned to the camera or the target's heading, scaled so that its first child is Size
// world units wide (or high), faded with the camera distance and optionally drawn with a field of view
// of its own. The widget's own Position takes no part.
class MatrixAnchorWidget : public Container {
 public:
  static constexpr const char* kDefaultCamera = "Cameras.RaceCameras.CameraData/Transformation";

  MatrixAnchorWidget() = default;
  const KIV::uint64& GetClassId() const override;
  ~MatrixAnchorWidget() override = default;
  Widget* Clone(Widget* target) const override;
  void Bind(const KIV::MetadataRegistryContext* context) override;
  void Draw(MT_Renderer* renderer) override;

  const KIV::GMatrix* GetTargetMatrix() const { return m_pTargetMatrix; }
  const KIV::GVector3* GetTargetPosition() const { return m_pTargetPosition; }
  const KIV::GMatrix* GetCameraMatrix() const { return m_pCameraMatrix; }
  // The matrix of the last draw (rows 0-2 scaled, row 3 the anchor point) and its alpha (255 unfaded).
  const KIV::GMatrix& GetLastFrame() const { return m_LastFrame; }
  int GetLastAlpha() const { return m_LastAlpha; }

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::TString<char> Camera;
  KIV::TString<char> TargetName;
  Query TargetPositionQuery;
  Query TargetOrientationQuery;
  KIV::GVector3 Offset{0.0f, 0.0f, 0.0f};
  KIV::GVector3 LocalOffset{0.0f, 0.0f, 0.0f};
  KIV::GVector3 DeltaOffset{0.0f, 0.0f, 0.0f};
  KIV::GVector3 RelativeOffset{0.0f, 0.0f, 0.0f};
  Query DeltaOffsetQuery;
  KIV::GBool LookAtCamera = false;
  KIV::GBool AlignUpToWorld = true;
  KIV::GBool FixedDistance = false;
  KIV::GReal XRotation = 0.0f;  // radians
  KIV::GReal YRotation = 0.0f;
  KIV::GReal ZRotation = 0.0f;
  KIV::GReal FadeInMinDistance = 0.0f;
  KIV::GReal FadeInMaxDistance = 0.0f;
  KIV::GReal FadeOutMinDistance = 0.0f;
  KIV::GReal FadeOutMaxDistance = 0.0f;
  KIV::GReal ForcedFov = 0.0f;  // radians

 private:
  Query m_TargetQuery;  // text from TargetName
  const KIV::GMatrix* m_pTargetMatrix = nullptr;
  const KIV::GMatrix* m_pCameraMatrix = nullptr;
  const KIV::GVector3* m_pTargetPosition = nullptr;
  const void* m_pTargetOrientation = nullptr;
  KIV::GMatrix m_LastFrame = KIV::GMatrix::IDENTITY;
  int m_LastAlpha = -1;
};

}  // namespace UI
