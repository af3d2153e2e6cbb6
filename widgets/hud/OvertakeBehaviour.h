#pragma once
// OvertakeBehaviour: the overtake box. When the overprint queue shows an overtake of its scope
// ("UI/<Target>/Race/Vehicle/Overtake") the rider who overtook fills row 1 and the one overtaken
// row 0; the movie is told to start the box every frame while it runs, and "Timeout" once a positive
// time-out has passed.
#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/FastWidget.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/hud/HudBoxParts.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& OvertakeBehaviourClassId();

class OvertakeBehaviour : public TBehaviour<FastWidget> {
 public:
  using Text = KIV::TString<char>;

  OvertakeBehaviour(const char* name, View* ownerView);
  ~OvertakeBehaviour() override;

  static const ClassID& StaticClassId() { return OvertakeBehaviourClassId(); }
  const ClassID& GetClassID() const override { return OvertakeBehaviourClassId(); }
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  void Update(float frameTime) override;
  static void RegisterProperties(CPropertiesRegister& r);

  void SetPrefix(const Text& text) { m_prefix = text; }
  void SetNamePilotField(const Text& text) { m_nameField = text; }
  void SetPositionField(const Text& text) { m_positionField = text; }
  // The overprint scope; subscribes the overtake handler under it.
  void SetTarget(const Text& scope);
  void SetTimeout(float seconds) { m_timeout = seconds; }

  void OnOvertake(CAbsRace::VehiclePairEventParams& params);

  bool IsRunning() const { return m_timer.IsRunning(); }
  float GetElapsed() const { return m_timer.GetElapsed(); }

  DataView::UIProperty<int> targetIndex{"TargetIndex", -1};

 private:
  Text m_prefix;
  Text m_nameField;
  Text m_positionField;
  float m_timeout = -1.0f;
  Hud::HudBoxTimer m_timer{"StartOverTimer", "PauseOverTimer"};
  RegistryMethodHandler<OvertakeBehaviour, CAbsRace::VehiclePairEventParams> m_overtakeHandler;
};

}  // namespace Widgets
