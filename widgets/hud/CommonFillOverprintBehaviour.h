#pragma once
// CommonFillOverprintBehaviour: a race box that shows one rider when a race event names him (row 0:
// state, position, name, and a title label), then tells the movie to play the box and, with a
// positive "Timeout", when to close it. EndLapOverprintBehaviour adds the lap time of the rider who
// ended a lap.
#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/hud/HudBoxParts.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& CommonFillOverprintBehaviourClassId();
const ClassID& EndLapOverprintBehaviourClassId();

class CommonFillOverprintBehaviour : public TBehaviour<FastWidget> {
 public:
  using Text = KIV::TString<char>;
  using TitleList = DataView::StringArray<32>;

  CommonFillOverprintBehaviour(const char* name, View* ownerView);
  ~CommonFillOverprintBehaviour() override;

  static const ClassID& StaticClassId() { return CommonFillOverprintBehaviourClassId(); }
  const ClassID& GetClassID() const override { return CommonFillOverprintBehaviourClassId(); }
  // "END" closes the box.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  void Update(float frameTime) override;
  static void RegisterProperties(CPropertiesRegister& r);

  // ---- descriptor keys
  void SetPrefix(const Text& text) { m_prefix = text; }
  void SetNamePilotField(const Text& text) { m_nameField = text; }
  void SetPositionField(const Text& text) { m_positionField = text; }
  // Entry 0: the title label's name, entry 1: its text key; fewer entries change nothing.
  void SetTitleField(const TitleList& list);
  void SetEventPath(const Text& path);
  void SetTargetIndex(int index) { targetIndex.Set(index); }
  void SetTimeout(float seconds) { m_timeout = seconds; }

  void OnFillEvent(CAbsRace::VehicleEventParams& params);

  bool IsRunning() const { return m_timer.IsRunning(); }
  float GetElapsed() const { return m_timer.GetElapsed(); }

  DataView::UIProperty<int> targetIndex{"TargetIndex", -1};

 protected:
  // Fills row 0 with the vehicle (and the lap time when timeField is set), then starts the box.
  void FillAndStart(int vehicleIndex, const char* timeField, float lapTime);

  Text m_prefix;
  Text m_nameField;
  Text m_positionField;
  Text m_titleLabel;
  Text m_titleKey;
  float m_timeout = -1.0f;
  Hud::HudBoxTimer m_timer{"StartCommonTimer", "PauseCommonTimer"};
  RegistryMethodHandler<CommonFillOverprintBehaviour, CAbsRace::VehicleEventParams> m_fillHandler;
};

class EndLapOverprintBehaviour : public CommonFillOverprintBehaviour {
 public:
  EndLapOverprintBehaviour(const char* name, View* ownerView);
  ~EndLapOverprintBehaviour() override;

  static const ClassID& StaticClassId() { return EndLapOverprintBehaviourClassId(); }
  const ClassID& GetClassID() const override { return EndLapOverprintBehaviourClassId(); }
  static void RegisterProperties(CPropertiesRegister& r);

  void SetTimeField(const Text& text) { m_timeField = text; }
  void SetEventPathTime(const Text& path);
  void OnEndLapEvent(CAbsRace::EndLapEventParams& params);

 private:
  Text m_timeField;
  RegistryMethodHandler<EndLapOverprintBehaviour, CAbsRace::EndLapEventParams> m_lapHandler;
};

}  // namespace Widgets
