#pragma once
// The behaviours of the 3D overprint pages that follow a rider: a behaviour finds the vehicle it
// follows through a metadata query ("TargetName", by default the highlighted vehicle), compiled once
// and run every frame until it finds one, which is then kept until the next attach. The rev needle
// turns a transform widget with the engine.
#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/TString.h"
#include "kiv/meta/BasicTypes.h"
#include "ui/pages/PageBehaviour.h"
#include "ui/widgets/Query.h"
#include "ui/widgets/WidgetBehaviour.h"

class CZL_BaseVehicle;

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