#pragma once
// The 3D overprint's anchors: pages placed in the scene at a matrix the registry publishes or under a
// followed vehicle, a page that lies flat under its vehicle with a rev needle and a combo, and a
// matrix-anchored widget shown by a flag.
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "hud/overprint3d/RaceOverprintBehaviours.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageBehaviour.h"
#include "ui/widgets/MetaContainer.h"
#include "ui/widgets/Query.h"

class CZL_BaseVehicle;

namespace UI {
class ComboWidget;
class TransformWidget;
}

// Places its page at a matrix the registry publishes ("TargetName"): along the anchor's forward axis,
// or turned to face the camera.
class MatrixAnchorPageBehaviour : public UI::PageBehaviour {
  OVERPRINT3D_CLASS(MatrixAnchorPageBehaviour)
  void Attach(UI::Page* page) override;
  void Update(float frameTime) override;

  const KIV::GMatrix* GetAnchor() const { return m_pAnchor; }

  KIV::TString<char> TargetName;
  KIV::GVector3 Offset{0.0f, 0.0f, 0.0f};
  KIV::GBool LookAtCamera = false;
  KIV::GBool FixedDistance = false;  // read from page files only
  KIV::GReal DistFactor = 1.0f;
  KIV::GReal XRotation = 0.0f;  // radians

  // How often the page's place is logged after its anchor was found, in seconds of race.
  static constexpr float kLogInterval = 10.0f;

 private:
  UI::Query m_Query;
  const KIV::GMatrix* m_pAnchor = nullptr;
  float m_fSinceLog = 0.0f;
};

// Places its page under the followed vehicle, turned along its heading (its forward axis when slow, its
// velocity when fast, blended between) or to face the camera.
class VeihicleAnchorPageBehaviour : public RaceOverprintPageBehaviour {
  OVERPRINT3D_CLASS(VeihicleAnchorPageBehaviour)
  void Update(float frameTime) override;

  KIV::GVector3 Offset{0.0f, 0.0f, 0.0f};
  KIV::GReal AlignToDirMaxSpeed = 6.0f;    // km/h
  KIV::GReal AlignToSpeedMinSpeed = 4.0f;  // km/h
  KIV::GBool LookAtCamera = false;
  KIV::GBool FixedDistance = false;  // read from page files only
  KIV::GReal DistFactor = 1.0f;
  KIV::GReal XRotation = 0.0f;  // radians

  // How often the page's place over its rider is logged after it was found, in seconds of race.
  static constexpr float kLogInterval = 10.0f;

 private:
  float m_fSinceLog = 0.0f;
};

// A page that lays itself under its vehicle, turns its transform widget as a rev needle and steps its
// combo widget every 30 frames.
class Vehicle3DOverprint : public UI::Page {
 public:
  const KIV::uint64& GetClassId() const override;
  void Update(float frameTime) override;

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  UI::ComboWidget* m_poComboWidget = nullptr;
  UI::TransformWidget* m_poTransformWidget = nullptr;
  KIV::uint32 m_uiTimer = 0;
  CZL_BaseVehicle* m_pTarget = nullptr;
};

// A matrix-anchored widget drawn only while the flag its "VisibleQuery" names is set (or while no flag
// is found).
class VisibleMatrixAnchorWidget : public UI::MatrixAnchorWidget {
 public:
  const KIV::uint64& GetClassId() const override;
  Widget* Clone(Widget* target) const override;
  void Bind(const KIV::MetadataRegistryContext* context) override;
  void Draw(UI::MT_Renderer* renderer) override;

  const bool* GetVisibleFlag() const { return m_pVisible; }

  static KIV::Metadata::Class* GetMetadata();
  static const KIV::uint64& StaticClassId();

  KIV::TString<char> VisibleQuery;

 private:
  UI::Query m_Query;
  const bool* m_pVisible = nullptr;
};

// Where the active race camera stands, or false (published as "Cameras.RaceCameras.CameraData").
bool OverprintCameraPosition(KIV::GVector3& position);
// The page matrix of an anchor: heading (dx, dz) turned into a yaw about Y, then either scaled by the
// camera distance (look-at) or tilted about X, translated to position + offset.
KIV::GMatrix OverprintAnchorMatrix(const KIV::GVector3& position, float dx, float dz, const KIV::GVector3& offset,
                                   bool lookAtCamera, float distance, float distFactor, float xRotation);
