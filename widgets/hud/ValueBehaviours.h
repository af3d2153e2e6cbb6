#pragma once
// The HUD's single-value behaviours: each turns one race value into one change of its widget. The
// lap counter, the validity of the last lap time, the speedometer, the start lights, one rider's
// flags and the pointer on a progress bar.
#include <map>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/controls/Label.h"
#include "widgets/core/Widget.h"
#include "widgets/dataview/UIProperty.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& CheckLapBehaviourClassId();
const ClassID& CheckValidTimeBehaviourClassId();
const ClassID& SpeedBehaviourClassId();
const ClassID& SemaphoreBehaviourClassId();
const ClassID& FlagsBehaviourClassId();
const ClassID& BarPointerBehaviourClassId();

// The lap counter: "CurrentLap", never past "MaxNumLap".
class CheckLapBehaviour : public TBehaviour<Label> {
 public:
  CheckLapBehaviour(const char* name, View* ownerView);
  ~CheckLapBehaviour() override;
  static const ClassID& StaticClassId() { return CheckLapBehaviourClassId(); }
  const ClassID& GetClassID() const override { return CheckLapBehaviourClassId(); }
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return false; }
  static void RegisterProperties(CPropertiesRegister& r);

  void SetMaxNumLap(int laps) { m_maxNumLap = laps; }
  void SetCurrentLap(int lap);
  int GetMaxNumLap() { return m_maxNumLap; }
  int GetCurrentLap() { return m_currentLap; }

  DataView::UIProperty<int> maxNumLap{"MaxNumLap", 0};
  DataView::UIProperty<int> currentLap{"CurrentLap", 0};

 private:
  int m_maxNumLap = 0;
  int m_currentLap = 0;
};

// The last lap's time while "Condition" holds, "InvalidText" for an invalid lap.
class CheckValidTimeBehaviour : public TBehaviour<Label> {
 public:
  using Text = KIV::TString<char>;
  CheckValidTimeBehaviour(const char* name, View* ownerView);
  ~CheckValidTimeBehaviour() override;
  static const ClassID& StaticClassId() { return CheckValidTimeBehaviourClassId(); }
  const ClassID& GetClassID() const override { return CheckValidTimeBehaviourClassId(); }
  // Consumes every action; "Reset" clears "Condition".
  bool HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) override;
  static void RegisterProperties(CPropertiesRegister& r);

  void SetEventPathToCheck(const Text& path);
  void SetCondition(bool on);
  bool GetCondition() { return m_condition; }
  void SetText(const TextLib::TextEntry& entry);
  const TextLib::TextEntry& GetTextValue() { return m_text; }
  void SetInvalidText(const TextLib::TextEntry& entry);
  const TextLib::TextEntry& GetInvalidText() { return m_invalidText; }
  void OnEndLap(CAbsRace::EndLapEventParams& params);

  DataView::UIProperty<bool> condition{"Condition", false};
  DataView::UIComplexProperty<TextLib::TextEntry> text{"Text"};
  DataView::UIComplexProperty<TextLib::TextEntry> invalidText{"InvalidText"};

 private:
  void Refresh();

  bool m_condition = false;
  TextLib::TextEntry m_text;
  TextLib::TextEntry m_invalidText;
  RegistryMethodHandler<CheckValidTimeBehaviour, CAbsRace::EndLapEventParams> m_lapHandler;
};

// The speedometer: "Value" in metres per second shown in km/h or mph.
class SpeedBehaviour : public TBehaviour<Label> {
 public:
  SpeedBehaviour(const char* name, View* ownerView);
  ~SpeedBehaviour() override;
  static const ClassID& StaticClassId() { return SpeedBehaviourClassId(); }
  const ClassID& GetClassID() const override { return SpeedBehaviourClassId(); }
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return false; }
  static void RegisterProperties(CPropertiesRegister& r);

  void SetIsKmh(bool on) { m_isKmh = on; }
  bool GetIsKmh() { return m_isKmh; }
  void SetValue(float metresPerSecond);
  float GetValue() { return m_value; }

  DataView::UIProperty<bool> isKmh{"IsKmh", true};
  DataView::UIProperty<float> value{"Value", 0.0f};

 private:
  bool m_isKmh = true;
  float m_value = 0.0f;
};

// The start lights: "SemaphorePhase_<n>" for each phase the race's semaphore begins.
class SemaphoreBehaviour : public TBehaviour<FastWidget> {
 public:
  SemaphoreBehaviour(const char* name, View* ownerView);
  ~SemaphoreBehaviour() override;
  static const ClassID& StaticClassId() { return SemaphoreBehaviourClassId(); }
  const ClassID& GetClassID() const override { return SemaphoreBehaviourClassId(); }
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return false; }
  static void RegisterProperties(CPropertiesRegister&) {}
  void OnPhase(SemaphoreRaceState::SemaphoreEventParams& params);

 private:
  RegistryMethodHandler<SemaphoreBehaviour, SemaphoreRaceState::SemaphoreEventParams> m_phaseHandler;
};

// One rider's flags: each configured race event of the "Target" participant sends its action.
class FlagsBehaviour : public TBehaviour<FastWidget> {
 public:
  using Entry = DataView::StringArray<128>;
  using Handler = RegistryMethodHandlerMultipleWithParam<FlagsBehaviour, CAbsRace::VehicleEventParams>;
  FlagsBehaviour(const char* name, View* ownerView);
  ~FlagsBehaviour() override;
  static const ClassID& StaticClassId() { return FlagsBehaviourClassId(); }
  const ClassID& GetClassID() const override { return FlagsBehaviourClassId(); }
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return false; }
  static void RegisterProperties(CPropertiesRegister& r);

  void SetTarget(const CObjectId& participant) { m_target = participant; }
  const CObjectId& GetTargetParticipant() { return m_target; }
  // Event path, action name; fewer than two entries are ignored.
  void AddActionByEvent(const Entry& entry);
  void OnFlagEvent(CAbsRace::VehicleEventParams& params, EventRegistry::EventNode* node);
  int GetHandlerCount() const { return static_cast<int>(m_handlers.size()); }

  // A page may bind the rider (its player's participant is known only once the race is built).
  DataView::UIComplexProperty<CObjectId> target{"Target"};

 private:
  struct Action {
    CObjectId id;
    KIV::TString<char> name;
  };
  CObjectId m_target;
  std::map<KIV::uint64, Handler*> m_handlers;
  std::map<KIV::uint64, Action> m_actions;
};

// A pointer on a progress bar at "PointerValue" of the bar's range, once the bar's area has a width.
class BarPointerBehaviour : public TBehaviour<Widget> {
 public:
  using Text = KIV::TString<char>;
  BarPointerBehaviour(const char* name, View* ownerView);
  ~BarPointerBehaviour() override;
  static const ClassID& StaticClassId() { return BarPointerBehaviourClassId(); }
  const ClassID& GetClassID() const override { return BarPointerBehaviourClassId(); }
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return false; }
  void Update(float frameTime) override;
  static void RegisterProperties(CPropertiesRegister& r);

  void SetPointerValue(float v);
  float GetPointerValue() { return m_value; }
  void SetTargetBar(const Text& bar);
  const Text& GetTargetBar() { return m_bar; }
  void SetTargetPointer(const Text& pointer);
  const Text& GetTargetPointer() { return m_pointer; }

  bool IsMeasured() const { return m_measured; }
  int GetMeasureAttempts() const { return m_attempts; }

  DataView::UIProperty<float> pointerValue{"PointerValue", 0.0f};
  DataView::UIComplexProperty<Text> targetBar{"TargetBar"};
  DataView::UIComplexProperty<Text> targetPointer{"TargetPointer"};

 private:
  void BuildPaths();
  void PlacePointer();
  bool ReadRange();

  Text m_bar;
  Text m_pointer;
  Text m_barPath;
  Text m_pointerPath;
  float m_min = 0.0f;
  float m_max = 0.0f;
  float m_value = 0.0f;
  float m_width = 0.0f;
  bool m_measured = false;
  int m_attempts = 0;
};

}  // namespace Widgets
