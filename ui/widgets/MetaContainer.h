#pragma once
// The container kinds a page file can name besides the plain container: a container that makes one
// child per row of a query from a template (UI::MetaContainer), a container turned about a pivot
// (UI::TransformWidget) and a container placed at a 3D target seen by a camera
// (UI::MatrixAnchorWidget). Their reflected keys and defaults are complete here; until their own
// operations are built they bind, lay out and draw as plain containers.
#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"
#include "ui/widgets/Container.h"
#include "ui/widgets/Query.h"

namespace UI {

class MetaContainer : public Container {
 public:
  MetaContainer() = default;
  const KIV::uint64& GetClassId() const override;
  ~MetaContainer() override;

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::TString<char> Iterator;
  Query m_Query;                  // key "Query"
  Widget* m_pTemplate = nullptr;  // key "Template", owned
  KIV::GBool DynamicQuery = true;
};

class TransformWidget : public Container {
 public:
  TransformWidget() = default;
  const KIV::uint64& GetClassId() const override;
  ~TransformWidget() override = default;

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::GVector3 Pivot{0.0f, 0.0f, 0.0f};
  KIV::GReal X_Angle = 0.0f;  // radians
  KIV::GReal Y_Angle = 0.0f;
  KIV::GReal Z_Angle = 0.0f;
};

class MatrixAnchorWidget : public Container {
 public:
  MatrixAnchorWidget() = default;
  const KIV::uint64& GetClassId() const override;
  ~MatrixAnchorWidget() override = default;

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
};

}  // namespace UI
