#pragma once
// Tricks: button sequences the rider enters while the bike is airborne. A Trick is an input
// automaton over the actions of the input configuration; the TrickContainer holds the race's trick
// set, runs the automata during a jump's session while the bike's attitude allows tricks, keeps the
// best completed trick as the candidate and commits it (the control button's release, the duration
// time-out or every automaton finished). A committed trick plays for its animation length; its
// listeners (the scoring) hear of sessions, tricks and their end.
#include "gamelibs/input/Automa.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

class CAbsRace;
class TrickContainer;

class Trick : public Input::Automa {
 public:
  Trick() = default;
  const CObjectId& GetClassID() const override { return StaticClassID(); }
  ~Trick() override = default;
  // The last input event was accepted: an enabled trick that is not a flip offers itself.
  void OnComplete() override;
  void OnFail() override {}

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool Enabled = true;
  KIV::uint32 DifficultyPoints = 0;
  bool FlipTrick = false;
  float RepetionCount = 0.0f;  // kept by the scoring
  float AnimationLength = 1.0f;  // seconds
  KIV::int32 EFXAnimationIndex = 0;
  TextLib::TextEntry LocalizedName;
  TrickContainer* m_pContainer = nullptr;  // set by the container's Bind
};

class TrickContainer : public Input::AutomaContainer {
 public:
  // Carried for the scoring, which needs the record to be present.
  struct PointConfig {
    KIV::int32 RepetionDifficultyDecrease = 1;
    KIV::int32 TrickFallPerformanceDecrease = 4;
    KIV::int32 VarietyTrickPoints = 3;
    KIV::int32 ComboLengthPoints = 2;
    static KIV::Metadata::Class* GetMetadata();
  };

  // The attitude window, in degrees, in which tricks are recognised. The default pitch window is
  // empty: trick files set their own.
  struct JumpConditions {
    float MinPitchDeg = 50.0f;
    float MaxPitchDeg = 40.0f;
    float MinLeanDeg = 35.0f;
    float MaxLeanDeg = 45.0f;
    static KIV::Metadata::Class* GetMetadata();
  };

  // Its release commits the candidate; its press does nothing.
  class TrickControlButton : public Input::ImpulsiveInputItem {
   public:
    void OnDown(const Input::ImpulsiveEventParams* params) override { (void)params; }
    void OnUp(const Input::ImpulsiveEventParams* params) override;
    static KIV::Metadata::Class* GetMetadata();
    TrickContainer* m_pContainer = nullptr;
  };

  struct Notification {
    bool m_bFlag = false;  // the argument of EndSession, else false
    const KIV::CGrowableArray<Trick*>* m_pCombo = nullptr;
  };

  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnSessionStarted() = 0;
    virtual void OnTrickAdded(const Notification& notification) = 0;
    virtual void OnTrickEnded(const Notification& notification) = 0;
    virtual void OnSessionEnded(const Notification& notification) = 0;
    // Not raised by the container: the scoring calls it on itself.
    virtual void OnFall() = 0;
  };

  TrickContainer();
  ~TrickContainer() override;

  void Bind() override;
  // Binds the buttons, keeps the race and tells every trick its container.
  void Bind(CAbsRace* race);
  // One frame: the control button, then the session (see the header comment).
  void Update(const Input::InputUpdateParams* params) override;

  void StartSession();
  void EndSession(bool flag);
  void CommitCandidate();
  void OfferCandidate(Trick* trick);
  void ClearTrickInProgress() { m_pTrickInProgress = nullptr; }
  // Written by the vehicle element every frame.
  void SetJumpConditionsMet(bool met) { m_bJumpConditions = met; }

  bool IsSessionActive() const { return m_bTrickSessionActive; }
  bool AreJumpConditionsMet() const { return m_bJumpConditions; }
  Trick* GetCandidate() const { return m_pCandidate; }
  Trick* GetTrickInProgress() const { return m_pTrickInProgress; }
  const KIV::CGrowableArray<Trick*>& GetCombo() const { return m_combo; }
  float GetSessionTimer() const { return m_fSessionTimer; }
  CAbsRace* GetRace() const { return m_pRace; }
  Publisher<Listener>& GetListeners() { return m_listeners; }
  // The trick at that index of "Automa", or null.
  Trick* GetTrick(int index) const;
  int GetTrickCount() const { return m_Automa.Count(); }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  bool m_bTrickSessionActive = false;
  bool m_bTrickButtonDown = true;
  TrickControlButton m_TrickControlButton;
  float m_fTrickDuration = 1.0f;
  KIV::TString<char> m_VehicleAnimName;
  KIV::TString<char> m_HandleAnimName;
  PointConfig m_PointConfig;
  JumpConditions m_JumpConditions;

 private:
  void ResetAutomata();
  void Notify(void (Listener::*call)(const Notification&), bool flag);
  bool AllAutomataFinished() const;

  PublisherHelper<Listener> m_listeners;
  KIV::CGrowableArray<Trick*> m_combo;
  Trick* m_pCandidate = nullptr;
  Trick* m_pTrickInProgress = nullptr;
  CAbsRace* m_pRace = nullptr;
  float m_fSessionTimer = 0.0f;
  bool m_bJumpConditions = false;
};
