/*
 * Turns race events into a line of HUD boxes shown one at a time. Each configured entry becomes a
 * template that listens to one race event path; a firing node is matched back to its template by
 * path id, filtered by kind and copied into a sorted queue. The per-frame update takes the front
 * item, marks the line as busy and fires the item's UI event. The line stays busy until the movie
 * reports the end of its animation or a reset arrives.
 */
#include "widgets/hud/QueueOverprintBehaviour.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "flow/properties/SetPropertyFunctor.h"
#include "gamelib/race/VehicleResults.h"
#include "kiv/core/LogContext.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "widgets/behaviours/BoundPropertyKey.h"
#include "widgets/hud/HudRaceReading.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {
// The first six are the kinds an entry may name; the last two are actions sent by the movie.
struct QueueNames {
  CObjectId checkpoint{"Checkpoint"}, overtake{"Overtake"}, opponent{"Opponent"}, crash{"Crash"}, winner{"Winner"},
      holeShot{"HoleShot"}, animEnded{"ANIM_ENDED"}, reset{"Reset"};
};
const KIV::LogContext& QueueLog() {
  static const KIV::LogContext log("/UI/RACE/HUD");
  return log;
}
const QueueNames& QueueN() {
  static const QueueNames s_names;
  return s_names;
}
[[maybe_unused]] const bool g_queueIdsBuilt = (QueueOverprintBehaviourClassId(), QueueN(), true);

// Reads a leading decimal number, so "12abc" gives 12 and "abc" gives 0. A value beyond one
// million either way also gives 0, which covers text too large for long, as strtol then returns
// the limit of its type.
int QueueInt(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || value > 1000000 || value < -1000000) return 0;
  return static_cast<int>(value);
}

float QueueSeconds(const char* text) {
  char* end = nullptr;
  const float value = std::strtof(text, &end);
  // Text that is no finite number counts as no earliest time.
  if (end == text || !(value == value) || value > 3.0e38f || value < -3.0e38f) return 0.0f;
  return value;
}

// The overtaken rider counts when he is near the first local human or among the first four.
constexpr int kOvertakePlaces = 3;
// Compared with the zero-based iPos, so places 0 to 3 qualify.
constexpr int kOvertakeLeaders = 4;
}  // namespace

// What one entry asks for, together with its subscription. Only the handler that fits the kind is
// bound and subscribed; the other three stay idle.
struct QueueOverprintBehaviour::Template {
  CObjectId kind;
  Text showEvent;
  int priority = 0;
  int samePriorityLimit = 0;
  float earliestTime = 0.0f;
  RegistryMethodHandlerMultipleWithParam<QueueOverprintBehaviour, CAbsRace::CheckpointEventParams> checkpoint;
  RegistryMethodHandlerMultipleWithParam<QueueOverprintBehaviour, CAbsRace::VehiclePairEventParams> pair;
  RegistryMethodHandlerMultipleWithParam<QueueOverprintBehaviour, CAbsRace::EndLapEventParams> endLap;
  RegistryMethodHandlerMultipleWithParam<QueueOverprintBehaviour, CAbsRace::VehicleEventParams> vehicle;
};

const ClassID& QueueOverprintBehaviourClassId() {
  static const ClassID s_id("QueueOverprintBehaviour", &BehaviourClassId());
  return s_id;
}

QueueOverprintBehaviour::QueueOverprintBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  // Reads and writes of the property go through the two methods, so a new index also looks up the
  // player's vehicle.
  targetIndex.BindSetter(this, &QueueOverprintBehaviour::SetTargetIndex);
  targetIndex.BindGetter(this, &QueueOverprintBehaviour::GetTargetIndex);
  RegisterElement(&targetIndex);
  if (ownerView != nullptr) ownerView->AddBehaviour(this);
}

QueueOverprintBehaviour::~QueueOverprintBehaviour() {
  if (View* view = GetOwnerView()) view->RemoveBehaviour(this);
  ReleaseNodes();
  // The map holds plain pointers and the behaviour owns the templates, so they are deleted by
  // hand.
  for (auto& entry : m_templates) delete entry.second;
  m_templates.clear();
  ClearElements();
}

void QueueOverprintBehaviour::ReleaseNodes() {
  EventRegistry* events = EventRegistry::GetInstance();
  for (EventRegistry::EventNode*& node : m_nodes) {
    if (node != nullptr && events != nullptr) events->ReleaseNode(node);
    // The pointer is cleared even when the registry is already gone, so a second call finds
    // nothing to release.
    node = nullptr;
  }
}

void QueueOverprintBehaviour::SetTargetIndex(int index) {
  m_targetIndex = index;
  CZL_BaseVehicleManager* manager = Hud::CurrentVehicleManager();
  // The vehicle is looked up only here. If the index is set while there is no vehicle manager, the
  // player stays null and events are refused until the index is set again.
  m_player = manager != nullptr ? manager->GetItem(index) : nullptr;
}

// The entry {"HUD", "Overtake", "Race/Vehicle/Overtake", "2", "1", "5"} listens to
// "Race/Vehicle/Overtake" and later raises "UI/HUD/Race/Vehicle/Overtake", with priority 2, at
// most one waiting item of that priority, and nothing accepted before 5 seconds. The last two
// fields may be left out and then count as 0, meaning no limit and no earliest time.
void QueueOverprintBehaviour::AddEvent(const Entry& e) {
  if (e.Count() < 4) return;
  const QueueNames& n = QueueN();
  const CObjectId kind(e[1].c_str());
  // Unknown kinds are turned away before anything is allocated or subscribed.
  if (kind != n.checkpoint && kind != n.overtake && kind != n.opponent && kind != n.crash && kind != n.winner &&
      kind != n.holeShot) {
    return;
  }
  char show[300];
  const int length = std::snprintf(show, sizeof(show), "UI/%s/%s", e[0].c_str(), e[2].c_str());
  if (length < 0 || length >= static_cast<int>(sizeof(show))) return;

  auto* t = new Template();
  t->kind = kind;
  t->showEvent = show;
  t->priority = QueueInt(e[3].c_str());
  t->samePriorityLimit = e.Count() > 4 ? QueueInt(e[4].c_str()) : 0;
  t->earliestTime = e.Count() > 5 ? QueueSeconds(e[5].c_str()) : 0.0f;
  // Keeps the largest earliest time of the entries, as the clock need not run past it.
  if (e.Count() > 5 && t->earliestTime > m_clockLimit) m_clockLimit = t->earliestTime;

  const char* path = e[2].c_str();
  if (kind == n.checkpoint) {
    t->checkpoint.Bind(this, &QueueOverprintBehaviour::OnCheckpoint);
    t->checkpoint.Subscribe(path, CAbsRace::CheckpointEventParams::GetMetadata());
  } else if (kind == n.overtake) {
    t->pair.Bind(this, &QueueOverprintBehaviour::OnOvertake);
    t->pair.Subscribe(path, CAbsRace::VehiclePairEventParams::GetMetadata());
  } else if (kind == n.opponent) {
    t->endLap.Bind(this, &QueueOverprintBehaviour::OnEndLap);
    t->endLap.Subscribe(path, CAbsRace::EndLapEventParams::GetMetadata());
  } else {
    // Crash, winner and hole shot carry the same parameters and share one handler, which tells
    // them apart by the template's kind.
    t->vehicle.Bind(this, &QueueOverprintBehaviour::OnVehicle);
    t->vehicle.Subscribe(path, CAbsRace::VehicleEventParams::GetMetadata());
  }
  // The key is the id of the race event path, the same value that a firing node carries. Two
  // entries with one path therefore cannot coexist: the later one replaces the earlier, whatever
  // their kinds.
  const KIV::uint64 key = CObjectId(path).ToUInt64();
  auto found = m_templates.find(key);
  if (found != m_templates.end()) {
    delete found->second;
    found->second = t;
  } else {
    m_templates[key] = t;
  }
}

// The checks shared by the four handlers: the path is configured, the race is not a replay, and a
// player vehicle is known and not ridden by the computer. A refused event is lost, not kept for
// later.
const QueueOverprintBehaviour::Template* QueueOverprintBehaviour::Accepting(EventRegistry::EventNode* node) {
  if (node == nullptr) return nullptr;
  auto found = m_templates.find(node->PathId.ToUInt64());
  if (found == m_templates.end() || Hud::IsRaceReplaying() || m_player == nullptr) return nullptr;
  // While the computer rides the player's bike the boxes about him wait.
  if (Hud::ComputerRides(*m_player)) return nullptr;
  return found->second;
}

void QueueOverprintBehaviour::OnCheckpoint(CAbsRace::CheckpointEventParams& params, EventRegistry::EventNode* node) {
  const Template* t = Accepting(node);
  if (t == nullptr || params.m_iVehicleIndex != m_targetIndex) return;
  Enqueue(*t, params);
}

void QueueOverprintBehaviour::OnOvertake(CAbsRace::VehiclePairEventParams& params, EventRegistry::EventNode* node) {
  const Template* t = Accepting(node);
  // Overtakes in which the target vehicle takes part, on either side, are left out; this kind
  // reports on the other riders.
  if (t == nullptr || params.m_iVehicleIndex == m_targetIndex || params.secondVehicleIndex == m_targetIndex) return;
  CZL_BaseVehicleManager* manager = Hud::CurrentVehicleManager();
  CAbsVehicleResults* overtaken = nullptr;
  if (!Hud::FindVehicleResults(manager, params.secondVehicleIndex, nullptr, &overtaken)) return;
  bool near = overtaken->iPos < kOvertakeLeaders;
  // Without a local human only the leaders' overtakes count.
  CZL_BaseVehicle* human = manager->FindFirstLocalVehicle();
  const CAbsVehicleResults* humanResults = human != nullptr ? human->GetPlayResults() : nullptr;
  // An overtaken rider at iPos 4 is outside the leaders, so he counts only if the human stands at
  // iPos 1 to 7.
  if (humanResults != nullptr && std::abs(overtaken->iPos - humanResults->iPos) <= kOvertakePlaces) near = true;
  if (near) Enqueue(*t, params);
}

void QueueOverprintBehaviour::OnEndLap(CAbsRace::EndLapEventParams& params, EventRegistry::EventNode* node) {
  const Template* t = Accepting(node);
  if (t == nullptr) return;
  CZL_BaseVehicleManager* manager = Hud::CurrentVehicleManager();
  if (manager == nullptr || manager->FindVehicle(params.m_ParticipantId) == nullptr) return;
  // With no query access installed nobody is a special opponent, so this kind then queues nothing.
  if (!Hud::IsSpecialOpponent(params.m_ParticipantId)) return;
  Enqueue(*t, params);
}

void QueueOverprintBehaviour::OnVehicle(CAbsRace::VehicleEventParams& params, EventRegistry::EventNode* node) {
  const Template* t = Accepting(node);
  if (t == nullptr) return;
  // The target's own crash is left out, but winner and hole shot events pass for him as well.
  if (t->kind == QueueN().crash && params.m_iVehicleIndex == m_targetIndex) return;
  Enqueue(*t, params);
}

void QueueOverprintBehaviour::Enqueue(const Template& source, const Params& params) {
  // An event that comes too early is dropped rather than delayed.
  if (m_clock < source.earliestTime) return;
  // The limit counts waiting items by priority value, whatever their kind, and the item on show is
  // no longer among them. With a limit of 2 and A and B waiting at the same priority, a new C
  // removes A and leaves B and C. As the queue is sorted with equal priorities in arrival order,
  // the first match is the oldest.
  if (source.samePriorityLimit > 0) {
    int count = 0;
    for (size_t i = 0; i < m_queue.size(); ++i) {
      if (m_queue[i].priority != source.priority) continue;
      if (++count >= source.samePriorityLimit) {
        // The oldest of them makes room.
        for (size_t k = 0; k < m_queue.size(); ++k) {
          if (m_queue[k].priority == source.priority) {
            m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(k));
            break;
          }
        }
        break;
      }
    }
  }
  // Bounded: a burst of events cannot grow the line without end. The items of the greatest priority
  // value show last; the oldest of them gives way.
  if (static_cast<int>(m_queue.size()) >= kMaxQueuedItems) {
    // The queue is sorted, so its back holds the greatest value. With 64 waiting, one erase leaves
    // 63 and the new item brings it back to 64, even if its own priority value is greater still.
    const int last = m_queue.back().priority;
    for (size_t k = 0; k < m_queue.size(); ++k) {
      if (m_queue[k].priority == last) {
        m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(k));
        break;
      }
    }
  }
  Item item;
  item.kind = source.kind;
  item.showEvent = source.showEvent;
  item.priority = source.priority;
  item.samePriorityLimit = source.samePriorityLimit;
  item.earliestTime = source.earliestTime;
  item.params = params;
  m_queue.push_back(item);
  // Smaller values show first. The sort has to be stable, because arrival order among equal
  // priorities is recorded nowhere but in the item positions.
  std::stable_sort(m_queue.begin(), m_queue.end(), [](const Item& a, const Item& b) { return a.priority < b.priority; });
}

bool QueueOverprintBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  if (action == QueueN().animEnded) {
    if (m_showing) QueueLog().Info("queue: the shown item ended");
    m_showing = false;
  } else if (action == QueueN().reset) {
    // A reset keeps the templates and the clock limit, so the same entries serve again with their
    // earliest times counted from zero.
    m_showing = false;
    m_clock = 0.0f;
    m_queue.clear();
  }
  // The answer is false for the handled actions too.
  return false;
}

void QueueOverprintBehaviour::Update(float frameTime) {
  TBehaviour::Update(frameTime);
  // A pause holds the clock as well as the queue, so paused time does not count towards an entry's
  // earliest time.
  if (Hud::IsRacePaused()) return;
  // Once the race is over its riders' records may go before the page does: what still waits is dropped.
  if (Hud::IsRaceOver()) {
    m_queue.clear();
    return;
  }
  // The clock stops at the first frame that reaches the limit: with a limit of 5 it ends at 5 or
  // slightly above, which is enough to pass each entry's check. Without earliest times it stays at
  // 0.
  if (m_clockLimit > m_clock) m_clock += frameTime;
  if (m_showing || m_queue.empty()) return;
  // Set before the event is fired: if the movie reports the end while Show is still running, that
  // report clears the flag, and setting it afterwards would block the line.
  m_showing = true;
  // Taken out before it is shown: a subscriber of the show event may queue again.
  Item first = m_queue.front();
  m_queue.erase(m_queue.begin());
  QueueLog().Info("queue shows %s (%d waiting)", first.showEvent.c_str(), static_cast<int>(m_queue.size()));
  Show(first);
}

// Each parameter type has its own node slot, which is assigned to the item's event path before
// firing. The checkpoint kind is tested first because it fires without parameters; the others are
// told apart by the type the variant holds.
void QueueOverprintBehaviour::Show(Item& item) {
  EventRegistry* events = EventRegistry::GetInstance();
  if (events == nullptr) return;
  const QueueNames& n = QueueN();
  if (item.kind == n.checkpoint) {
    // The split box reads the race itself.
    if (EventRegistry::EventNode* node = events->AssignNode(m_nodes[0], item.showEvent.c_str())) node->Fire(nullptr, nullptr);
  } else if (auto* pair = std::get_if<CAbsRace::VehiclePairEventParams>(&item.params)) {
    if (EventRegistry::EventNode* node = events->AssignNode(m_nodes[1], item.showEvent.c_str())) {
      node->Fire(CAbsRace::VehiclePairEventParams::GetMetadata(), pair);
    }
  } else if (auto* lap = std::get_if<CAbsRace::EndLapEventParams>(&item.params)) {
    if (EventRegistry::EventNode* node = events->AssignNode(m_nodes[2], item.showEvent.c_str())) {
      node->Fire(CAbsRace::EndLapEventParams::GetMetadata(), lap);
    }
  } else if (auto* vehicle = std::get_if<CAbsRace::VehicleEventParams>(&item.params)) {
    // Serves crash, winner and hole shot alike; only the event path differs between them.
    if (EventRegistry::EventNode* node = events->AssignNode(m_nodes[3], item.showEvent.c_str())) {
      node->Fire(CAbsRace::VehicleEventParams::GetMetadata(), vehicle);
    }
  }
}

void QueueOverprintBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Self = QueueOverprintBehaviour;
  // AddEvent is registered by hand as its setter takes a whole string array; if no functor could
  // be made, the key is left out.
  if (auto* f = NewSetFunctor<GSetPropretyFunctor1<Self, Entry>>(&Self::AddEvent)) {
    r.InsertProperty(QueueOverprintBehaviourClassId().GetId(), "AddEvent", f, CPropertiesRegister::kNullValue);
  }
  RegisterBoundPropertyKeys(r, QueueOverprintBehaviourClassId(), {{"TargetIndex", "-1"}});
}

}  // namespace Widgets
