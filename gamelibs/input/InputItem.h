#pragma once
// Input items: game-side values and events made from the engine's input actions, declared in data.
//
// Every item reads the actions of one engine action map (`ActionMap`, found by name at each update).
// - AnalogicInputItem: a value driven by a positive and a negative command, optionally incremental,
//   clamped and smoothed by a halving-time filter; its value event gets the output and the raw input.
// - ImpulsiveInputItem: press, repeat and release events of one command with a threshold, a first
//   delay and repetition timing.
// - MetaActionInputItem: runs a named reflected action when its command is pressed (or released).
// - InputItemContainer: owns a list of items and updates them in order.
// Items are reflected by class name ("ClassID" in data), so lists of them are read from XML.
#include "cameralib/HalvingTimeFilter.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/Functor.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/BasicTypes.h"

namespace KIV {
class CInputManager;
class LogContext;
struct SInputAction;
namespace Metadata {
class Class;
}
}  // namespace KIV

// Sets a filter record up as a new one: halving time 0.1 s, internal step 1/60 s, largest step 2 s,
// states zero, reset flag off.
void InitSmoothingParams(HalvingTimeFilter& filter);

namespace Input {

// The log of the game's input ("/GAME/INPUT").
const KIV::LogContext& InputLog();

// What every update receives: the manager, the frame time (s) and an optional context object with
// its reflected class.
struct InputUpdateParams {
  KIV::CInputManager* m_pInputManager = nullptr;
  float m_fFrameTime = 0.0f;
  void* m_pContext = nullptr;
  const KIV::Metadata::Class* m_pContextClass = nullptr;
};

struct ImpulsiveEventParams : InputUpdateParams {
  bool m_bRepeat = false;
};

struct AnalogicEventParams : InputUpdateParams {
  float m_fValue = 0.0f;
  float m_fInput = 0.0f;
};

class InputItem {
 public:
  InputItem() = default;
  InputItem(const InputItem&) = default;
  InputItem& operator=(const InputItem&) = default;

  virtual const CObjectId& GetClassID() const;
  virtual ~InputItem();
  virtual void Update(const InputUpdateParams* params) = 0;
  // Keeps the manager and finds the action map by name (-1 when absent or without a manager).
  virtual void Bind(KIV::CInputManager* manager);

  KIV::CInputManager* GetInputManager() const { return m_pInputManager; }
  int GetActionMapIndex() const { return m_iActionMap; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::CInputManager* m_pInputManager = nullptr;
  KIV::int32 m_iActionMap = -1;
  KIV::GString m_ActionMap;

 protected:
  // The action of that command in the item's map, or null.
  const KIV::SInputAction* FindAction(const CObjectId& command) const;
};

class AnalogicEventInputItem : public InputItem {
 public:
  virtual void OnValue(const AnalogicEventParams* params) = 0;
};

class AnalogicInputItem : public AnalogicEventInputItem {
 public:
  AnalogicInputItem();

  const CObjectId& GetClassID() const override;
  void Update(const InputUpdateParams* params) override;
  void Bind(KIV::CInputManager* manager) override;
  void OnValue(const AnalogicEventParams*) override {}

  // The actions are resolved again at the next update (the action maps changed).
  void ResetBindings();
  // Back to the value of the first update (once there was one); the output jumps to the value.
  void ResetToInitialValue();
  // The smoothed output of the last update (the value itself when the filter is off).
  float GetOutput() const { return m_fOutput; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  CObjectId m_PositiveCmd;
  CObjectId m_NegativeCmd;
  float m_fValue = 0.0f;
  float m_fInitialValue = 0.0f;
  float m_fSpeed = 1.0f;
  float m_fFilterHalvingTime = -1.0f;
  float m_fMax = -1.0f;
  float m_fMin = 1.0f;
  bool m_bInitialised = false;
  bool m_bIncremental = true;
  bool m_bRebind = true;
  HalvingTimeFilter m_Filter;
  const KIV::SInputAction* m_pPositiveAction = nullptr;
  const KIV::SInputAction* m_pNegativeAction = nullptr;
  CObjectId m_CommandName;
  float m_fOutput = 0.0f;
};

class EventInputItem : public InputItem {
 public:
  virtual void OnDown(const ImpulsiveEventParams* params) = 0;
  virtual void OnUp(const ImpulsiveEventParams* params) = 0;
};

// Functors told of an impulsive item's down or up events, with the list's context.
using InputEventFunctor = KIV::GFunctor2<void*, const ImpulsiveEventParams*>;
struct InputEventSubscribers {
  void* m_pContext = nullptr;
  KIV::CGrowableArray<InputEventFunctor*> m_Functors;

  void Call(const ImpulsiveEventParams* params) const;
};

class ImpulsiveInputItem : public EventInputItem {
 public:
  enum State : KIV::int32 { kIdle = 0, kPressed = 1, kRepeating = 2 };

  const CObjectId& GetClassID() const override;
  void Update(const InputUpdateParams* params) override;
  void OnDown(const ImpulsiveEventParams* params) override;
  void OnUp(const ImpulsiveEventParams* params) override;

  InputEventSubscribers& GetDownSubscribers() { return m_DownEvent; }
  InputEventSubscribers& GetUpSubscribers() { return m_UpEvent; }
  KIV::int32 GetState() const { return m_iState; }
  bool IsPressed() const { return m_bPressed; }
  // Forgets a press in progress: a command held now sends no up event at its release.
  void ClearPressed() { m_bPressed = false; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  InputEventSubscribers m_DownEvent;
  InputEventSubscribers m_UpEvent;
  CObjectId m_CommandName;
  KIV::int32 m_iThereshold = 64;
  bool m_bEnableRepetition = true;
  float m_fFirstRepetitionDelay = 0.5f;
  float m_fNthRepetitionDelay = 0.1f;
  float m_fFirstDelay = 0.0f;
  float m_fFirstDelayTimer = 0.0f;
  bool m_bPressed = false;
  float m_fRepetitionTimer = 0.0f;
  KIV::int32 m_iState = kIdle;
};

class MetaActionInputItem : public ImpulsiveInputItem {
 public:
  const CObjectId& GetClassID() const override;
  void OnDown(const ImpulsiveEventParams* params) override;
  void OnUp(const ImpulsiveEventParams* params) override;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool m_bDoActionOnUp = false;
  KIV::GString m_ObjectsQuery;
  KIV::GString m_ActionName;

 private:
  void RunAction(const ImpulsiveEventParams* params) const;
};

// Destroys an item made by its class's instancer (engine allocator, object kind).
void DestroyInputItem(InputItem* item);

class InputItemContainer {
 public:
  InputItemContainer() = default;
  InputItemContainer(const InputItemContainer&) = delete;
  InputItemContainer& operator=(const InputItemContainer&) = delete;
  ~InputItemContainer();

  void Update(const InputUpdateParams* params);

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<InputItem*> m_InputItems;
};

}  // namespace Input
