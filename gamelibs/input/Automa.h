#pragma once
// Input automata: recognisers of timed sequences of button presses and releases (trick button
// combinations). An AutomaContainer owns the buttons (impulsive items that record their down and up
// events with the container's clock) and the automata; each update it lets every automaton step
// through its expected sequence, failing it at an unexpected event or when the next event is late.
#include "gamelibs/input/InputItem.h"

namespace Input {

class AutomaContainer;

// One event a button recorded.
struct AutomaRecordedEvent {
  CObjectId m_Command;
  KIV::int32 m_iType = 0;
  float m_fTime = 0.0f;
};

class Automa {
 public:
  enum EventType : KIV::int32 { Down = 0, Up = 1, DownUp = 2 };
  static constexpr KIV::uint32 kFailedStep = 0xFFFFFFFFu;

  struct InputEvent {
    CObjectId m_CommandName;
    EventType m_Type = Down;
    float m_fMaxDelay = 0.0f;

    static KIV::Metadata::Class* GetMetadata();
  };

  Automa() = default;
  Automa(const Automa&) = delete;
  Automa& operator=(const Automa&) = delete;

  virtual const CObjectId& GetClassID() const;
  virtual ~Automa();
  virtual void OnComplete() {}
  virtual void OnFail() {}

  // Steps through the recorded events of one update (see the header comment).
  void Process(const KIV::CGrowableArray<AutomaRecordedEvent>& events);
  // Complete or failed.
  bool IsFinished() const { return m_uStep >= static_cast<KIV::uint32>(m_InputEvents.Count()); }
  bool IsFailed() const { return m_bFailed; }
  KIV::uint32 GetStep() const { return m_uStep; }
  // Fails the automaton when the next expected event is overdue at `clock`.
  void CheckTimeOut(float clock);
  // Armed again: step 0, last time 0, not failed.
  void Rearm();

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  CObjectId m_Name;
  KIV::CGrowableArray<InputEvent> m_InputEvents;
  KIV::uint32 m_uStep = 0;
  float m_fLastTime = -999999.0f;
  bool m_bFailed = false;

 private:
  void Fail();
};

class AutomaContainer {
 public:
  class AutomaContainerInputItem : public ImpulsiveInputItem {
   public:
    const CObjectId& GetClassID() const override;
    void OnDown(const ImpulsiveEventParams* params) override;
    void OnUp(const ImpulsiveEventParams* params) override;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::GString m_Name;
    AutomaContainer* m_pContainer = nullptr;

   private:
    void Record(KIV::int32 type);
  };

  AutomaContainer();
  AutomaContainer(const AutomaContainer&) = delete;
  AutomaContainer& operator=(const AutomaContainer&) = delete;
  virtual ~AutomaContainer();
  // Clock 0; every button learns its container. Called before the first update.
  virtual void Bind();
  virtual void Update(const InputUpdateParams* params);
  // Re-arms every automaton; buttons held now record no up event at their release.
  void Reset();

  float GetClock() const { return m_fClock; }
  const KIV::CGrowableArray<AutomaRecordedEvent>& GetEvents() const { return m_Events; }

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<AutomaContainerInputItem> m_InputButton;
  KIV::CGrowableArray<Automa*> m_Automa;
  float m_fClock = 0.0f;
  KIV::CGrowableArray<AutomaRecordedEvent> m_Events;
};

}  // namespace Input
