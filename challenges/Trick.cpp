/*
 * Collects the tricks a player enters into a combo. A completed input sequence offers its trick as
 * candidate; the candidate is committed when the button is released, when the time window closes
 * or when all automata have finished. A committed trick joins the combo and stays in progress for
 * the length of its animation, during which no new input is read. Candidate, trick in progress and
 * session timer are shared by all these steps, and the timer serves both the input window and the
 * animation. Bind must come first, as it gives each trick its way back to the container.
 */
#include "challenges/Trick.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"

// --- Trick

const CObjectId& Trick::StaticClassID() {
  static const CObjectId s_id("Trick");
  return s_id;
}

void Trick::OnComplete() {
  // Flip tricks and disabled ones may complete but are not offered as candidates.
  if (m_pContainer != nullptr && Enabled && !FlipTrick) m_pContainer->OfferCandidate(this);
}

// --- TrickContainer

const CObjectId& TrickContainer::StaticClassID() {
  static const CObjectId s_id("TrickContainer");
  return s_id;
}

void TrickContainer::TrickControlButton::OnUp(const Input::ImpulsiveEventParams*) {
  // Letting go of the button ends the input: the best sequence so far is taken, or, if there is
  // none, the automata just start over.
  if (m_pContainer != nullptr) m_pContainer->CommitCandidate();
}

TrickContainer::TrickContainer() : m_listeners(8) {
  m_combo.Reserve(16);
  m_TrickControlButton.m_pContainer = this;
}

TrickContainer::~TrickContainer() = default;

// Returns null for an index out of range, an empty entry or an automaton of another class. The ID
// must be exactly Trick's, which is what makes the static cast valid; a derived class with an ID
// of its own would be left out.
Trick* TrickContainer::GetTrick(int index) const {
  if (index < 0 || index >= m_Automa.Count()) return nullptr;
  Input::Automa* automa = m_Automa[index];
  return automa != nullptr && automa->GetClassID() == Trick::StaticClassID() ? static_cast<Trick*>(automa) : nullptr;
}

// Binds again with the race stored by the last call.
void TrickContainer::Bind() { Bind(m_pRace); }

void TrickContainer::Bind(CAbsRace* race) {
  Input::AutomaContainer::Bind();
  m_pRace = race;
  m_TrickControlButton.m_pContainer = this;
  for (int i = 0; i < m_Automa.Count(); ++i) {
    // Without this pointer a completed trick has nowhere to offer itself.
    if (Trick* trick = GetTrick(i)) trick->m_pContainer = this;
  }
}

void TrickContainer::ResetAutomata() {
  Input::AutomaContainer::Reset();
  m_Events.Clear();
}

void TrickContainer::Notify(void (Listener::*call)(const Notification&), bool flag) {
  // Listeners get a pointer to the live combo, not a copy, and EndSession and StartSession empty
  // it. They must copy what they want to keep.
  const Notification notification{flag, &m_combo};
  m_listeners.Notify([&](Listener& listener) { (listener.*call)(notification); });
}

bool TrickContainer::AllAutomataFinished() const {
  for (const Input::Automa* automa : m_Automa) {
    // Empty entries count as finished, so a container with no automata gives true.
    if (automa != nullptr && !automa->IsFinished()) return false;
  }
  return true;
}

// Keeps the candidate with the longest input sequence: after a trick of 3 events one of 5 replaces
// it, but another of 3 does not, since ties stay with the earlier. Each offer also restarts the
// timer, leaving the player a full window to extend the sequence.
void TrickContainer::OfferCandidate(Trick* trick) {
  m_fSessionTimer = 0.0f;
  if (trick == nullptr) return;
  if (m_pCandidate == nullptr || trick->m_InputEvents.Count() > m_pCandidate->m_InputEvents.Count()) {
    m_pCandidate = trick;
  }
}

void TrickContainer::CommitCandidate() {
  if (m_pCandidate != nullptr) {
    // Added before the notification, so listeners already find the new trick at the end of the
    // combo.
    m_combo.PushBack(m_pCandidate);
    Notify(&Listener::OnTrickAdded, false);
    m_pTrickInProgress = m_pCandidate;
    m_pCandidate = nullptr;
    m_fSessionTimer = 0.0f;
  }
  // Done even without a candidate, which discards half-entered sequences.
  ResetAutomata();
}

void TrickContainer::StartSession() {
  ResetAutomata();
  m_bTrickSessionActive = true;
  m_fSessionTimer = 0.0f;
  m_pCandidate = nullptr;
  m_pTrickInProgress = nullptr;
  m_combo.Clear();
  m_listeners.Notify([](Listener& listener) { listener.OnSessionStarted(); });
}

void TrickContainer::EndSession(bool flag) {
  // Ending twice notifies once.
  if (!m_bTrickSessionActive) return;
  m_bTrickSessionActive = false;
  Notify(&Listener::OnSessionEnded, flag);
  // Cleared only after the listeners have read it. The trick in progress is left alone, so its end
  // can still be reported later, by then with an empty combo.
  m_combo.Clear();
}

void TrickContainer::Update(const Input::InputUpdateParams* params) {
  if (params == nullptr) return;
  // The button is updated before the session check, so its state is followed outside a session
  // too.
  m_TrickControlButton.Update(params);
  // After the session has ended, updates go on until the trick in progress has run out.
  if (!m_bTrickSessionActive && m_pTrickInProgress == nullptr) return;
  const float dt = params->m_fFrameTime;
  m_fSessionTimer += dt;
  if (m_pTrickInProgress == nullptr) {
    // A duration of 0 or less turns the time limit off. With 0.6 s, a trick offered at 0.4 s sets
    // the timer back to 0 and is committed 0.6 s after that.
    if (m_fTrickDuration > 0.0f && m_fSessionTimer >= m_fTrickDuration) {
      CommitCandidate();
      m_fSessionTimer = 0.0f;
    }
    if (m_bTrickButtonDown) {
      // Outside the jump conditions the automata get no input. Returning early skips nothing else,
      // as the last test needs the same conditions.
      if (!m_bJumpConditions) return;
      Input::AutomaContainer::Update(params);
    }
  } else if (m_fSessionTimer >= m_pTrickInProgress->AnimationLength) {
    // The commit set the timer to 0, so it now measures the animation: a length of 1.2 s with
    // steps of 0.5 s ends on the third update, at 1.5 s.
    Notify(&Listener::OnTrickEnded, false);
    m_fSessionTimer = 0.0f;
    m_pTrickInProgress = nullptr;
    ResetAutomata();
  }
  // Once no automaton is still running there is nothing to wait for, so the candidate is taken
  // before the window closes.
  if (m_bJumpConditions && AllAutomataFinished()) CommitCandidate();
}

// --- reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define MEMBER(T, m) offsetof(T, m), sizeof(T::m)

KIV::Metadata::Class* Trick::GetMetadata() {
  using T = Trick;
  return DescribeClass<T, 7>({"Trick", Input::Automa::GetMetadata(), StaticClassID().ToUInt64()}, [](ClassProperties& p) {
    p.Add<GBool>("Enabled", MEMBER(T, Enabled));
    p.Add<GInt>("DifficultyPoints", MEMBER(T, DifficultyPoints));
    p.Add<GBool>("FlipTrick", MEMBER(T, FlipTrick));
    p.Add<GReal>("RepetionCount", MEMBER(T, RepetionCount));
    p.Add<GReal>("AnimationLength", MEMBER(T, AnimationLength));
    p.Add<GInt>("EFXAnimationIndex", MEMBER(T, EFXAnimationIndex));
    p.Add<TextLib::TextEntry>("LocalizedName", MEMBER(T, LocalizedName));
  });
}

KIV::Metadata::Class* TrickContainer::PointConfig::GetMetadata() {
  using T = TrickContainer::PointConfig;
  return DescribeClass<T, 4>({"TrickContainer::PointConfig"}, [](ClassProperties& p) {
    p.Add<GInt>("RepetionDifficultyDecrease", MEMBER(T, RepetionDifficultyDecrease));
    p.Add<GInt>("TrickFallPerformanceDecrease", MEMBER(T, TrickFallPerformanceDecrease));
    p.Add<GInt>("VarietyTrickPoints", MEMBER(T, VarietyTrickPoints));
    p.Add<GInt>("ComboLengthPoints", MEMBER(T, ComboLengthPoints));
  });
}

KIV::Metadata::Class* TrickContainer::JumpConditions::GetMetadata() {
  using T = TrickContainer::JumpConditions;
  return DescribeClass<T, 4>({"TrickContainer::JumpConditions"}, [](ClassProperties& p) {
    p.Add<GReal>("MinPitchDeg", MEMBER(T, MinPitchDeg));
    p.Add<GReal>("MaxPitchDeg", MEMBER(T, MaxPitchDeg));
    p.Add<GReal>("MinLeanDeg", MEMBER(T, MinLeanDeg));
    p.Add<GReal>("MaxLeanDeg", MEMBER(T, MaxLeanDeg));
  });
}

KIV::Metadata::Class* TrickContainer::TrickControlButton::GetMetadata() {
  // The button adds no properties of its own, only its base class.
  return DescribeClass<TrickControlButton, 0>({"TrickContainer::TrickControlButton", Input::ImpulsiveInputItem::GetMetadata()},
                                              [](ClassProperties&) {});
}

KIV::Metadata::Class* TrickContainer::GetMetadata() {
  using T = TrickContainer;
  return DescribeClass<T, 8>({"TrickContainer", Input::AutomaContainer::GetMetadata(), StaticClassID().ToUInt64()},
                             [](ClassProperties& p) {
    p.Add<GBool>("m_bTrickSessionActive", MEMBER(T, m_bTrickSessionActive));
    p.Add<GBool>("m_bTrickButtonDown", MEMBER(T, m_bTrickButtonDown));
    p.Add<TrickControlButton>("TrickControlButton", MEMBER(T, m_TrickControlButton));
    p.Add<GReal>("TrickDuration", MEMBER(T, m_fTrickDuration));
    p.Add<GString>("VehicleAnimName", MEMBER(T, m_VehicleAnimName));
    p.Add<GString>("HandleAnimName", MEMBER(T, m_HandleAnimName));
    p.Add<PointConfig>("PointConfig", MEMBER(T, m_PointConfig));
    p.Add<JumpConditions>("JumpConditions", MEMBER(T, m_JumpConditions));
  });
}

#undef MEMBER
#pragma GCC diagnostic pop

// These initialisers run the descriptions at program start, before anyone asks for them. They may
// run in any order relative to other files because the IDs are built on first use.
KIV::Metadata::Class* g_pTrickMetadata = Trick::GetMetadata();
KIV::Metadata::Class* g_pTrickPointConfigMetadata = TrickContainer::PointConfig::GetMetadata();
KIV::Metadata::Class* g_pTrickJumpConditionsMetadata = TrickContainer::JumpConditions::GetMetadata();
KIV::Metadata::Class* g_pTrickControlButtonMetadata = TrickContainer::TrickControlButton::GetMetadata();
KIV::Metadata::Class* g_pTrickContainerMetadata = TrickContainer::GetMetadata();
