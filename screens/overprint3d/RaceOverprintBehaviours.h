#pragma once
// The behaviours and widgets of the 3D overprint pages that follow the riders: a behaviour finds the
// vehicle it follows through a metadata query ("TargetName", by default the highlighted vehicle),
// compiled once and run every frame until it finds one, which is then kept until the next attach. The
// rev needle turns a transform widget with the engine; the anchors place their page in the scene under
// a vehicle or at a published matrix; the vehicle page does both for its own widgets.
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"
#include "ui/pages/Page.h"
#include "ui/pages/PageBehaviour.h"
#include "ui/widgets/MetaContainer.h"
#include "ui/widgets/Query.h"
#include "ui/widgets/WidgetBehaviour.h"

class CZL_BaseVehicle;

namespace UI {
class ComboWidget;
}

#define OVERPRINT3D_CLASS(NAME)                   \
 public:                                          \
  const KIV::uint64& GetClassId() const override; \
  static KIV::Metadata::Class* GetMetadata();     \
  static const KIV::uint64& StaticClassId();

// The vehicle a query names: the query text copied on attach, run against the registry root until a
// result of the vehicle class comes, which is then kept.
class OverprintVehicleTarget {
 public:
  // Takes the text (an empty text never searches) and forgets the vehicle.
  void Reset(const char* text);
  CZL_BaseVehicle* Resolve();
  CZL_BaseVehicle* Get() const { return m_pTarget; }
  // How often the query has run since the last Reset.
  int GetExecutions() const { return m_iExecutions; }

 private:
  UI::Query m_Query;
  CZL_BaseVehicle* m_pTarget = nullptr;
  int m_iExecutions = 0;
};

// The engine speed the HUD shows: radians per second x 60 / 2 pi plus the display offset, unless that
// passes the engine's limit (then without the offset). 0 without a physics vehicle.
float OverprintEngineRpm(const CZL_BaseVehicle& vehicle);
// The vehicle's world pose (rows 0-2 the side, up and forward axes, row 3 the position), its velocity
// and its speed in m/s; false without a physics vehicle.
bool OverprintVehicleBody(const CZL_BaseVehicle& vehicle, KIV::GMatrix& pose, KIV::GVector3& velocity, float& speed);

class RaceOverprintPageBehaviour : public UI::PageBehaviour {
  OVERPRINT3D_CLASS(RaceOverprintPageBehaviour)
  // Keeps the page; with a "TargetName" the search starts over.
  void Attach(UI::Page* page) override;
  void Update(float frameTime) override;

  // True when "TargetName" is empty (nothing to look for), as the attach reports it.
  bool HasNoTarget() const { return TargetName.IsEmpty(); }
  const OverprintVehicleTarget& GetTarget() const { return m_Target; }

  KIV::TString<char> TargetName{"Physics.Vehicles.Highlighed"};

 protected:
  OverprintVehicleTarget m_Target;
};

class RaceOverprintWidgetBehaviour : public UI::WidgetBehaviour {
  OVERPRINT3D_CLASS(RaceOverprintWidgetBehaviour)
  void Attach(UI::Widget* widget) override;
  void Update(float frameTime) override;

  const OverprintVehicleTarget& GetTarget() const { return m_Target; }

  KIV::TString<char> TargetName{"Physics.Vehicles.Highlighed"};

 protected:
  OverprintVehicleTarget m_Target;
};

// The rev needle: its transform widget's "Z_Angle" := -1 - rpm / 4000 (radians).
class GaugeNeedleWidgetBehaviour : public RaceOverprintWidgetBehaviour {
  OVERPRINT3D_CLASS(GaugeNeedleWidgetBehaviour)
  void Update(float frameTime) override;

  // The needle's angle for an engine speed.
  static float NeedleAngle(float rpm) { return -1.0f - rpm / 4000.0f; }

  KIV::GVector3 Offset{0.0f, -1.0f, -0.2f};  // read from page files, not by the needle
};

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

 private:
  UI::Query m_Query;
  const KIV::GMatrix* m_pAnchor = nullptr;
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
