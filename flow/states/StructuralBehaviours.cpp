/*
 * Combines state behaviours into trees: one wrapper signals when its inner behaviour is done, and
 * two composites run their children in turn or together. Enter, update and exit calls travel from
 * parent to child, while done and ready answers are gathered upwards. Parents own their children
 * and destroy them. The listener and context reach only children already added, so a tree is built
 * before they are set.
 */
#include "flow/states/StructuralBehaviours.h"

#include "genericlib/MemoryHelpers.h"

const ClassID ProceedStateBehaviour::s_ClassID("ProceedStateBehaviour", &StateBehaviour::s_ClassID);
const ClassID SerialStatesBehaviour::s_ClassID("SerialStatesBehaviour", &StateBehaviour::s_ClassID);
const ClassID ParallelStatesBehaviour::s_ClassID("ParallelStatesBehaviour", &StateBehaviour::s_ClassID);

// --- ProceedStateBehaviour

StateBehaviour* ProceedStateBehaviour::Create() { return MemNew<ProceedStateBehaviour>(); }

ProceedStateBehaviour::~ProceedStateBehaviour() { Destroy(m_pInner); }

void ProceedStateBehaviour::OnEnter() {
  if (m_pInner != nullptr) m_pInner->OnEnter();
}

void ProceedStateBehaviour::OnExit() {
  if (m_pInner != nullptr) m_pInner->OnExit();
}

void ProceedStateBehaviour::Update() {
  if (m_bDone) return;
  if (m_pInner != nullptr) {
    m_pInner->Update();
    if (!m_pInner->IsDone()) return;
  }
  // Set before the signal, so that a listener calling back from it finds this behaviour done and
  // cannot raise the label twice.
  m_bDone = true;
  SignalResult("PROCEED");
}

void ProceedStateBehaviour::AddChild(StateBehaviour* child) {
  // Adding the held behaviour again must do nothing; otherwise it would be destroyed and then kept
  // as a dangling pointer. Null removes the inner behaviour.
  if (child == m_pInner) return;
  Destroy(m_pInner);
  m_pInner = child;
}

void ProceedStateBehaviour::SetListener(IFSMTransitionHandler* listener) {
  if (m_pInner != nullptr) m_pInner->SetListener(listener);
  StateBehaviour::SetListener(listener);
}

void ProceedStateBehaviour::SetContext(CMacroController* context) {
  if (m_pInner != nullptr) m_pInner->SetContext(context);
  StateBehaviour::SetContext(context);
}

// --- composites

CompositeStatesBehaviour::~CompositeStatesBehaviour() {
  for (int i = m_Children.Count() - 1; i >= 0; --i) Destroy(m_Children[i]);
  m_Children.Free();
}

void CompositeStatesBehaviour::AddChild(StateBehaviour* child) {
  if (child == nullptr) return;
  // The composite owns the child from the moment of the call, so one that cannot be stored is
  // destroyed here and the caller must not use it again.
  if (!m_Children.PushBack(child)) Destroy(child);
}

void CompositeStatesBehaviour::SetListener(IFSMTransitionHandler* listener) {
  for (StateBehaviour* child : m_Children) child->SetListener(listener);
  StateBehaviour::SetListener(listener);
}

void CompositeStatesBehaviour::SetContext(CMacroController* context) {
  for (StateBehaviour* child : m_Children) child->SetContext(context);
  StateBehaviour::SetContext(context);
}

// --- SerialStatesBehaviour

StateBehaviour* SerialStatesBehaviour::Create() { return MemNew<SerialStatesBehaviour>(); }

StateBehaviour* SerialStatesBehaviour::Current() const {
  return m_iCurrent >= 0 && m_iCurrent < m_Children.Count() ? m_Children[m_iCurrent] : nullptr;
}

void SerialStatesBehaviour::OnEnter() {
  m_iCurrent = 0;
  if (StateBehaviour* first = Current()) first->OnEnter();
}

void SerialStatesBehaviour::Update() {
  if (IsDone()) return;
  StateBehaviour* current = Current();
  if (current == nullptr) return;
  // At most one step forward is made per update. With three children and the first done, it is
  // left and the second is entered and updated in the same call; if that one finishes at once, the
  // third still waits for the next update.
  if (current->IsDone()) {
    current->OnExit();
    ++m_iCurrent;
    current = Current();
    if (current == nullptr) return;
    current->OnEnter();
  }
  current->Update();
}

void SerialStatesBehaviour::OnExit() {
  // Only the current child is left: earlier ones were left as they were passed, and later ones
  // were never entered.
  if (StateBehaviour* current = Current()) current->OnExit();
}

bool SerialStatesBehaviour::IsDone() {
  if (m_Children.IsEmpty()) return true;
  StateBehaviour* current = Current();
  return current != nullptr && IsLast() && current->IsDone();
}

bool SerialStatesBehaviour::IsReady() {
  if (m_Children.IsEmpty()) return true;
  StateBehaviour* current = Current();
  return current != nullptr && IsLast() && current->IsReady();
}

// --- ParallelStatesBehaviour

StateBehaviour* ParallelStatesBehaviour::Create() { return MemNew<ParallelStatesBehaviour>(); }

void ParallelStatesBehaviour::OnEnter() {
  m_bDone = false;
  for (StateBehaviour* child : m_Children) child->OnEnter();
}

void ParallelStatesBehaviour::Update() {
  if (IsDone()) return;
  // Children that are already done go on being updated until all of them are.
  for (StateBehaviour* child : m_Children) child->Update();
}

void ParallelStatesBehaviour::OnExit() {
  for (StateBehaviour* child : m_Children) child->OnExit();
}

bool ParallelStatesBehaviour::IsDone() {
  if (m_bDone) return true;
  bool all = true;
  // Asks every child even after one has said no, unlike IsReady, which stops at the first refusal.
  // Without children the answer is true at once.
  for (StateBehaviour* child : m_Children) {
    if (!child->IsDone()) all = false;
  }
  if (all) m_bDone = true;
  return all;
}

bool ParallelStatesBehaviour::IsReady() {
  for (StateBehaviour* child : m_Children) {
    if (!child->IsReady()) return false;
  }
  return true;
}
