/*
 * Adds up frame time while running and turns each completed period into a "Tick" or "End" event.
 * HandleAction only switches the running state, clears the counters and confirms with a "...Done"
 * event; Update does the timing. The constructor adds the behaviour to its view and the destructor
 * takes it out again.
 */
#include "widgets/behaviours/TickBehaviour.h"

#include "widgets/behaviours/BoundPropertyKey.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {
struct TickNames {
  CObjectId start{"Start"}, pause{"Pause"}, stop{"Stop"}, restart{"Restart"}, startDone{"StartDone"},
      pauseDone{"PauseDone"}, stopDone{"StopDone"}, restartDone{"RestartDone"}, tick{"Tick"}, end{"End"};
};
const TickNames& TickN() {
  static const TickNames s_names;
  return s_names;
}
[[maybe_unused]] const bool g_tickIdsBuilt = (TickBehaviourClassId(), TickN(), true);
}  // namespace

const ClassID& TickBehaviourClassId() {
  static const ClassID s_id("TickBehaviour", &BehaviourClassId());
  return s_id;
}

TickBehaviour::TickBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  RegisterElement(&time);
  RegisterElement(&count);
  RegisterElement(&actualCount);
  if (ownerView != nullptr) ownerView->AddBehaviour(this);
}

TickBehaviour::~TickBehaviour() {
  if (View* view = GetOwnerView()) view->RemoveBehaviour(this);
  ClearElements();
}

bool TickBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  const TickNames& n = TickN();
  // "Start" keeps the elapsed time and the count, so it resumes after "Pause"; "Restart" begins
  // from zero.
  if (action == n.start) {
    m_running = true;
    SendEvent(n.startDone, NoValue());
  } else if (action == n.pause) {
    m_running = false;
    SendEvent(n.pauseDone, NoValue());
  } else if (action == n.stop) {
    m_running = false;
    actualCount.Set(0);
    m_elapsed = 0.0f;
    SendEvent(n.stopDone, NoValue());
  } else if (action == n.restart) {
    m_running = true;
    actualCount.Set(0);
    m_elapsed = 0.0f;
    SendEvent(n.restartDone, NoValue());
  }
  return false;
}

void TickBehaviour::Update(float frameTime) {
  TBehaviour::Update(frameTime);
  if (!m_running) return;
  m_elapsed = static_cast<float>(static_cast<double>(m_elapsed) + static_cast<double>(frameTime));
  // An unordered comparison (a NaN period) ends nothing either.
  if (!(m_elapsed >= time.GetStored())) return;
  // The time beyond the period is dropped, and one update ends at most one period: with "Time" 1,
  // 0.9 plus a frame of 0.3 gives one period and then 0.
  m_elapsed = 0.0f;
  actualCount.Set(actualCount.GetStored() + 1);
  const int total = count.GetStored();
  // With "Count" 3 the first two periods send "Tick" and the third sends "End". With 0 the first
  // period already sends "End".
  if (total == -1 || actualCount.GetStored() < total) {
    SendEvent(TickN().tick, NoValue());
  } else {
    // Cleared before the event goes out, so a start made in answer to "End" is not undone.
    m_running = false;
    SendEvent(TickN().end, NoValue());
  }
}

void TickBehaviour::RegisterProperties(CPropertiesRegister& r) {
  RegisterBoundPropertyKeys(r, TickBehaviourClassId(), {{"Time", "0"}, {"Count", "0"}, {"ActualCount", "0"}});
}

}  // namespace Widgets
