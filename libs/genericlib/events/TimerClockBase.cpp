/*
 * Runs a clock and its children as a sequence: Advance hands the step down to the first child with
 * time left, and a clock without children consumes it in Tick. Expiry travels the other way, from
 * Expire to the parent's OnChildExpired, which starts the next child or expires the parent in
 * turn. The registry node of the name is held from AssignName until the destructor.
 */
#include "genericlib/events/TimerClockBase.h"

#include <cmath>

TimerClockBase::TimerClockBase(const CObjectId& clockId) : id(clockId) {}

TimerClockBase::TimerClockBase(const CObjectId& clockId, const char* text) : id(clockId) { AssignName(text); }

TimerClockBase::~TimerClockBase() {
  if (node != nullptr) {
    if (EventRegistry* events = EventRegistry::GetInstance(); events != nullptr) events->ReleaseNode(node);
    node = nullptr;
  }
}

void TimerClockBase::AssignName(const char* text) {
  name = text != nullptr ? text : "";
  EventRegistry* events = EventRegistry::GetInstance();
  if (events == nullptr) return;
  // An empty name raises nothing, so it holds no node either.
  events->AssignNode(node, name.IsEmpty() ? nullptr : name.c_str());
}

CObjectId TimerClockBase::GetId() const { return id; }

TimerClockBase* TimerClockBase::FindClock(const CObjectId& clockId) {
  if (clockId == id) return this;
  return children.Find(clockId);
}

TimerClockList* TimerClockBase::GetRegistry() const {
  if (registry != nullptr) return registry;
  return parent != nullptr ? parent->GetRegistry() : nullptr;
}

void TimerClockBase::AddChild(TimerClockBase* child) {
  if (child == nullptr || child == this || IsRunning()) return;
  children.AddUnique(child);
  child->SetParent(this);
}

void TimerClockBase::Start() {
  SetRunning(true);
  if (TimerClockBase* child = children.FirstWithTimeLeft(); child != nullptr) child->Start();
}

void TimerClockBase::Stop() {
  SetRunning(false);
  if (TimerClockBase* child = children.FirstWithTimeLeft(); child != nullptr) child->Stop();
}

void TimerClockBase::Advance(float seconds) {
  if (!IsRunning()) return;
  if (children.IsEmpty()) {
    Tick(seconds);
    return;
  }
  if (TimerClockBase* child = children.FirstWithTimeLeft(); child != nullptr) {
    child->Advance(seconds);
  } else {
    Expire();
  }
}

void TimerClockBase::Expire() {
  // Stopping comes first: a child still marked as running counts as having time left, so the
  // parent's search would pick this clock again instead of the next one.
  Stop();
  if (!name.IsEmpty() && node != nullptr) node->Fire(nullptr, nullptr);
  if (parent != nullptr) parent->OnChildExpired(this);
}

void TimerClockBase::OnChildExpired(TimerClockBase*) {
  if (children.IsEmpty()) return;
  if (TimerClockBase* next = children.FirstWithTimeLeft(); next != nullptr) {
    next->Start();
  } else {
    Expire();
  }
}

void TimerClockBase::SetParent(TimerClockBase* clock) { parent = clock; }

KIV::uint32 TimerClockBase::StepMilliseconds(float seconds) {
  const double milliseconds = static_cast<double>(seconds) * 1000.0;
  // Outside the 64-bit range (or not a number) the conversion would be undefined.
  if (!(std::fabs(milliseconds) < 9.0e18)) return 0;
  // Goes through the signed type because converting a negative double straight to an unsigned one
  // is undefined. A step of 0.0166 seconds gives 16.6 and counts as 16.
  return static_cast<KIV::uint32>(static_cast<KIV::uint64>(static_cast<KIV::int64>(milliseconds)));
}
