#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "genericlib/CObjectId.h"
#include "genericlib/events/EventParams.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/MethodEventHandler.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/meta/Class.h"

namespace event_registry_tests {

using KIV::Metadata::Class;
using Node = EventRegistry::EventNode;

EventRegistry& Registry() { return *EventRegistry::GetInstance(); }

// References held on the node of path by others (-1: the path has no node).
int RefsOf(const char* path) {
  Node* node = Registry().AcquireNode(path, 0, true);
  if (node == nullptr) return -1;
  const int refs = node->RefCount - 1;
  Registry().ReleaseNode(node);
  return refs;
}

// A race-style parameter record, reflected like the subsystems' own.
struct VehicleParams {
  CObjectId m_ParticipantId;
  GInt m_iVehicleIndex = 0;

  static Class* GetMetadata() {
    static constinit KIV::Metadata::BuildOnce s_built;
    const KIV::Metadata::BuildGuard build(s_built);
    static KIV::Metadata::ActionContainer<VehicleParams> s_actions;
    static Class s_class(sizeof(VehicleParams), nullptr, 0, "EventTestVehicleParams", nullptr, 0, nullptr, nullptr,
                         &s_actions);
    static KIV::Metadata::Property s_properties[2];
    if (build.First()) {
      MakeProperty<CObjectId>(s_properties[0], "m_ParticipantId", offsetof(VehicleParams, m_ParticipantId),
                              sizeof(CObjectId), false);
      MakeProperty<GInt>(s_properties[1], "m_iVehicleIndex", offsetof(VehicleParams, m_iVehicleIndex), sizeof(GInt),
                         false);
      s_class.SetProperties(s_properties, 2);
    }
    return &s_class;
  }
};

VehicleParams Vehicle(const char* participant, int index) {
  VehicleParams p;
  p.m_ParticipantId = CObjectId(participant);
  p.m_iVehicleIndex = index;
  return p;
}

// Writes "tag" into a shared log for every event; may run an action during its call.
struct LogHandler : EventRegistry::AbstractHandler {
  LogHandler(std::vector<std::string>* log, std::string tag) : log(log), tag(std::move(tag)) {}
  void OnEvent(Node* firingNode, const Class* paramClass, void* params) override {
    lastNode = firingNode;
    lastClass = paramClass;
    lastParams = params;
    log->push_back(tag);
    if (action) action();  // may destroy this handler: nothing after it
  }
  std::vector<std::string>* log;
  std::string tag;
  Node* lastNode = nullptr;
  const Class* lastClass = nullptr;
  void* lastParams = nullptr;
  std::function<void()> action;
};

// An emitter that declares its event as the game's emitters do.
struct Emitter {
  Emitter(const char* path, const Class* paramClass) {
    Registry().AssignNode(node, path);
    if (node != nullptr) node->SetParams(paramClass);
  }
  ~Emitter() { Registry().ReleaseNode(node); }
  void Fire(const Class* paramClass, void* params) {
    if (node != nullptr) node->Fire(paramClass, params);
  }
  Node* node = nullptr;
};

std::string Join(const std::vector<std::string>& log) {
  std::string out;
  for (const std::string& s : log) out += (out.empty() ? "" : " ") + s;
  return out;
}

// --- Paths, nodes and order --------------------------------------------------------------------------

TEST(EventRegistry, EventReachesThePathAndItsAncestorsInOrder) {
  std::vector<std::string> log;
  {
    LogHandler older(&log, "checkpoint-older"), newer(&log, "checkpoint-newer"), vehicle(&log, "vehicle"),
        race(&log, "race"), other(&log, "other");
    race.Subscribe("Race");
    vehicle.Subscribe("Race/Vehicle");
    older.Subscribe("Race/Vehicle/PassedCheckpoint");
    newer.Subscribe("Race/Vehicle/PassedCheckpoint");
    other.Subscribe("Race/Session");

    Emitter emitter("Race/Vehicle/PassedCheckpoint", VehicleParams::GetMetadata());
    ASSERT_NE(emitter.node, nullptr);
    EXPECT_EQ(emitter.node->PathId, CObjectId("Race/Vehicle/PassedCheckpoint"));
    EXPECT_EQ(emitter.node->parent->PathId, CObjectId("Race/Vehicle"));
    EXPECT_EQ(emitter.node->parent->parent->PathId, CObjectId("Race"));
    EXPECT_EQ(emitter.node->parent->parent->parent, nullptr);

    VehicleParams params = Vehicle("Player0", 2);
    emitter.Fire(VehicleParams::GetMetadata(), &params);
    // Deepest node first, newest handler first within a node.
    EXPECT_EQ(Join(log), "checkpoint-newer checkpoint-older vehicle race");
    // The ancestor's handler is told the node that was fired.
    EXPECT_EQ(race.lastNode, emitter.node);
    EXPECT_EQ(race.lastClass, VehicleParams::GetMetadata());
    EXPECT_EQ(race.lastParams, &params);

    log.clear();
    Registry().RaiseEvent("Race/Vehicle/PassedCheckpoint", VehicleParams::GetMetadata(), &params);
    EXPECT_EQ(Join(log), "checkpoint-newer checkpoint-older vehicle race");

    // No one holds this path: nothing is called, although its ancestors have handlers.
    log.clear();
    Registry().RaiseEvent("Race/Vehicle/PassedCheckpoint/Sector", nullptr, nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(RefsOf("Race/Vehicle/PassedCheckpoint/Sector"), -1);
  }
  // Emitter and handlers gone: so are the nodes.
  EXPECT_EQ(RefsOf("Race/Vehicle/PassedCheckpoint"), -1);
  EXPECT_EQ(RefsOf("Race/Vehicle"), -1);
  EXPECT_EQ(RefsOf("Race"), -1);
}

TEST(EventRegistry, ReferenceCountsFollowSubscriptionsAndCopies) {
  std::vector<std::string> log;
  {
    LogHandler a(&log, "a"), b(&log, "b"), c(&log, "c");
    a.Subscribe("RefX/RefY");
    b.Subscribe("RefX/RefY");
    c.Subscribe("RefX");
    EXPECT_EQ(RefsOf("RefX"), 3);
    EXPECT_EQ(RefsOf("RefX/RefY"), 2);

    b.Subscribe(nullptr);
    EXPECT_EQ(b.GetNode(), nullptr);
    EXPECT_EQ(RefsOf("RefX"), 2);
    EXPECT_EQ(RefsOf("RefX/RefY"), 1);

    // A second holder of a node never removes it from under the first.
    Node* held = nullptr;
    ASSERT_NE(Registry().AssignNode(held, "RefX/RefY"), nullptr);
    EXPECT_EQ(RefsOf("RefX/RefY"), 2);
    Registry().AddRefChain(held);
    EXPECT_EQ(RefsOf("RefX"), 4);
    Registry().ReleaseNode(held);
    EXPECT_EQ(Registry().AssignNode(held, nullptr), nullptr);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(RefsOf("RefX"), 2);
  }
  EXPECT_EQ(RefsOf("RefX/RefY"), -1);
  EXPECT_EQ(RefsOf("RefX"), -1);
}

// Assigning a holder the path it already holds keeps the node as it is unless a level of its chain
// declares a class and is held by nobody else: then every level nobody else holds is taken again as
// a new node, without the class, while a level another holder shares keeps its class. Every count
// stays as it was; another path moves the holder.
TEST(EventRegistry, AssigningTheHeldPathAgain) {
  struct Case {
    const char* declaredOn;  // the level given a class (null: none)
    bool leafShared;         // a handler holds "Solo/Leaf" (and so "Solo")
    bool parentShared;       // another holder holds "Solo"
    bool kept;               // the first node is the one given back
    bool leafKeepsClass;
    bool parentKeepsClass;
  };
  const Case cases[] = {
      {nullptr, false, false, true, false, false},
      {nullptr, true, false, true, false, false},
      {"Solo/Leaf", false, false, false, false, false},
      {"Solo/Leaf", true, false, true, true, false},
      {"Solo", false, false, false, false, false},
      {"Solo", true, false, true, false, true},
      {"Solo", false, true, false, false, true},
  };
  const Class* vehicleClass = VehicleParams::GetMetadata();
  for (const Case& c : cases) {
    const std::string name = std::string(c.declaredOn != nullptr ? c.declaredOn : "-") +
                             (c.leafShared ? " leaf shared" : "") + (c.parentShared ? " parent shared" : "");
    std::vector<std::string> log;
    {
      LogHandler a(&log, "a");
      if (c.leafShared) a.Subscribe("Solo/Leaf");
      Node* held = nullptr;
      Node* other = c.parentShared ? Registry().AcquireNode("Solo", 0, false) : nullptr;
      Node* const first = Registry().AssignNode(held, "Solo/Leaf");
      ASSERT_NE(first, nullptr) << name;
      if (c.declaredOn != nullptr) {
        Node* declared = Registry().AcquireNode(c.declaredOn, 0, true);
        ASSERT_NE(declared, nullptr) << name;
        declared->SetParams(vehicleClass);
        Registry().ReleaseNode(declared);
      }
      const int leafRefs = c.leafShared ? 2 : 1;
      const int parentRefs = leafRefs + (c.parentShared ? 1 : 0);

      Node* remade = nullptr;
      for (int round = 0; round < 2; ++round) {
        Node* const again = Registry().AssignNode(held, "Solo/Leaf");
        ASSERT_NE(again, nullptr) << name << " " << round;
        ASSERT_NE(again->parent, nullptr) << name << " " << round;
        if (c.kept) {
          EXPECT_EQ(again, first) << name << " " << round;
        } else if (round == 0) {
          remade = again;
        } else if (!c.parentKeepsClass) {
          // The remade chain declares no class: it is kept from then on.
          EXPECT_EQ(again, remade) << name;
        }
        EXPECT_EQ(again->paramClass, c.leafKeepsClass ? vehicleClass : nullptr) << name << " " << round;
        EXPECT_EQ(again->parent->paramClass, c.parentKeepsClass ? vehicleClass : nullptr) << name << " " << round;
        EXPECT_EQ(RefsOf("Solo/Leaf"), leafRefs) << name << " " << round;
        EXPECT_EQ(RefsOf("Solo"), parentRefs) << name << " " << round;
      }
      held->Fire(nullptr, nullptr);
      EXPECT_EQ(Join(log), c.leafShared ? "a" : "") << name << ": the held node still reaches its handlers";

      ASSERT_NE(Registry().AssignNode(held, "Solo"), nullptr) << name << ": the parent is another path";
      EXPECT_EQ(held->parent, nullptr) << name;
      EXPECT_EQ(RefsOf("Solo/Leaf"), c.leafShared ? 1 : -1) << name;
      EXPECT_EQ(RefsOf("Solo"), parentRefs) << name;
      EXPECT_EQ(Registry().AssignNode(held, nullptr), nullptr);
      Registry().ReleaseNode(other);
    }
    EXPECT_EQ(RefsOf("Solo"), -1) << name;
  }
}

// Fire skips a level without handlers only when it reaches it: a handler subscribed there by a
// deeper handler of the same event hears it.
TEST(EventRegistry, ALevelGainingAHandlerDuringTheWalkIsWalked) {
  std::vector<std::string> log;
  LogHandler leaf(&log, "leaf"), newcomer(&log, "newcomer");
  leaf.Subscribe("Empty/Mid/Leaf");
  leaf.action = [&] {
    if (newcomer.GetNode() == nullptr) newcomer.Subscribe("Empty/Mid");
  };
  leaf.GetNode()->Fire(nullptr, nullptr);
  EXPECT_EQ(Join(log), "leaf newcomer");
}

// Acquiring a path below nodes that exist already links the new levels to them and counts every level
// of the path once, wherever the existing part of the chain begins; releasing undoes exactly that.
TEST(EventRegistry, AcquiringBelowExistingLevelsCountsTheWholeChain) {
  struct Case {
    const char* held;      // acquired first (null: nothing)
    const char* acquired;  // then this, checked level by level
  };
  const Case cases[] = {
      {nullptr, "Chain/A/B/C"},      {"Chain/A/B/C", "Chain/A/B/C"}, {"Chain/A", "Chain/A/B/C"},
      {"Chain/A/B", "Chain/A/B/C"},  {"Chain", "Chain/A/B/C"},       {"Chain/A/X", "Chain/A/B/C"},
      {"Chain/A/B/C", "Chain/A/B"},  {"/Chain", "/Chain/A"},
  };
  for (const Case& c : cases) {
    Node* held = c.held != nullptr ? Registry().AcquireNode(c.held, 0, false) : nullptr;
    const std::string acquired = c.acquired;
    std::vector<std::string> levels;  // the path and each prefix of it, deepest first
    for (size_t end = acquired.size();;) {
      levels.push_back(acquired.substr(0, end));
      const size_t slash = acquired.rfind('/', end == 0 ? 0 : end - 1);
      if (end == 0 || slash == std::string::npos) break;
      end = slash;
    }
    std::vector<int> before;
    for (const std::string& level : levels) before.push_back(RefsOf(level.c_str()));

    Node* node = Registry().AcquireNode(c.acquired, 0, false);
    ASSERT_NE(node, nullptr) << c.acquired;
    const Node* n = node;
    for (size_t i = 0; i < levels.size(); ++i, n = n->parent) {
      ASSERT_NE(n, nullptr) << c.held << " then " << c.acquired << ": level " << levels[i];
      EXPECT_EQ(n->PathId, CObjectId(levels[i].c_str())) << levels[i];
      EXPECT_EQ(RefsOf(levels[i].c_str()), (before[i] < 0 ? 0 : before[i]) + 1) << (c.held ? c.held : "-") << " then "
                                                                               << levels[i];
    }
    EXPECT_EQ(n, nullptr) << "the top level has no parent";
    Registry().ReleaseNode(node);
    for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(RefsOf(levels[i].c_str()), before[i]) << levels[i];
    Registry().ReleaseNode(held);
    EXPECT_EQ(RefsOf("Chain"), -1);
    EXPECT_EQ(RefsOf(""), -1);
  }
}

TEST(EventRegistry, PathsAtTheLengthLimit) {
  std::vector<std::string> log;
  const std::string longest = "Limit/" + std::string(EventRegistry::kMaxPathLength - 1 - 6, 'x');
  const std::string tooLong = longest + "x";
  ASSERT_EQ(longest.size(), 4094u);

  LogHandler accepted(&log, "accepted"), refused(&log, "refused"), refusedFiltered(&log, "refused-filtered");
  accepted.Subscribe(longest.c_str());
  ASSERT_NE(accepted.GetNode(), nullptr);
  EXPECT_EQ(accepted.GetNode()->PathId, CObjectId(longest.c_str()));
  EXPECT_EQ(accepted.GetNode()->parent->PathId, CObjectId("Limit"));

  EXPECT_EQ(refused.Subscribe(tooLong.c_str()), 0);
  EXPECT_EQ(refused.GetNode(), nullptr);
  EXPECT_EQ(refusedFiltered.Subscribe((tooLong + "[Value>1]").c_str(), RealEventParams::GetMetadata()), 0);
  EXPECT_EQ(refusedFiltered.GetNode(), nullptr);
  EXPECT_EQ(Registry().AcquireNode(tooLong.c_str(), 0, false), nullptr);
  EXPECT_EQ(Registry().AcquireNode(tooLong.c_str(), static_cast<int>(tooLong.size()), false), nullptr);
  Node* held = nullptr;
  EXPECT_EQ(Registry().AssignNode(held, tooLong.c_str()), nullptr);
  EXPECT_EQ(held, nullptr);

  // An explicit length takes that prefix of a longer text.
  Node* prefix = Registry().AcquireNode(tooLong.c_str(), static_cast<int>(longest.size()), true);
  EXPECT_EQ(prefix, accepted.GetNode());
  Registry().ReleaseNode(prefix);

  Registry().RaiseEvent(longest.c_str(), nullptr, nullptr);
  Registry().RaiseEvent(tooLong.c_str(), nullptr, nullptr);
  EXPECT_EQ(Join(log), "accepted");
  EXPECT_EQ(Registry().AcquireNode(nullptr, 0, false), nullptr);
  EXPECT_EQ(Registry().AcquireNode("Limit", -1, false), nullptr);
}

TEST(EventRegistry, LevelsAreWholePrefixes) {
  std::vector<std::string> log;
  LogHandler slashFirst(&log, "slash-first"), empty(&log, "empty");
  slashFirst.Subscribe("/Lead");
  Node* node = slashFirst.GetNode();
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->parent, nullptr);
  EXPECT_TRUE(node->parent->PathId.IsEmpty());
  EXPECT_EQ(node->parent->parent, nullptr);

  // The node of the empty text hears what is fired below it.
  empty.Subscribe("");
  EXPECT_EQ(empty.GetNode(), node->parent);
  node->Fire(nullptr, nullptr);
  EXPECT_EQ(Join(log), "slash-first empty");

  // Case matters and nothing is trimmed.
  LogHandler lower(&log, "lower");
  lower.Subscribe("lead ");
  EXPECT_NE(lower.GetNode()->PathId, CObjectId("Lead"));
  EXPECT_EQ(lower.GetNode()->PathId, CObjectId("lead "));
}

// --- Filters ---------------------------------------------------------------------------------------

TEST(EventRegistry, FiltersSelectByAPropertyOfTheRecord) {
  std::vector<std::string> log;
  const Class* vehicleClass = VehicleParams::GetMetadata();
  LogHandler player0(&log, "player0"), player1(&log, "player1"), all(&log, "all"), index3(&log, "index3");
  player0.Subscribe("Race/Vehicle/Wreck[m_ParticipantId=Player0]", vehicleClass);
  player1.Subscribe("Race/Vehicle/Wreck[m_ParticipantId=Player1]", vehicleClass);
  all.Subscribe("Race/Vehicle/Wreck", vehicleClass);
  char path[96];
  std::snprintf(path, sizeof path, "Race/Session/Vehicle/EndLap[m_iVehicleIndex=%i]", 3);
  index3.Subscribe(path, vehicleClass);

  EXPECT_EQ(player0.GetNode()->PathId, CObjectId("Race/Vehicle/Wreck"));
  EXPECT_STREQ(player0.GetFilter().c_str(), "m_ParticipantId=Player0");
  EXPECT_NE(player0.GetCondition(), nullptr);
  EXPECT_TRUE(all.GetFilter().IsEmpty());
  EXPECT_EQ(all.GetCondition(), nullptr);

  struct Case {
    const char* path;
    const char* participant;
    int index;
    const char* heard;
  };
  const Case cases[] = {
      {"Race/Vehicle/Wreck", "Player0", 0, "all player0"},
      {"Race/Vehicle/Wreck", "Player1", 3, "all player1"},
      {"Race/Vehicle/Wreck", "Player7", 0, "all"},
      {"Race/Session/Vehicle/EndLap", "Player0", 3, "index3"},
      {"Race/Session/Vehicle/EndLap", "Player0", 2, ""},
  };
  for (const Case& c : cases) {
    log.clear();
    VehicleParams params = Vehicle(c.participant, c.index);
    Registry().RaiseEvent(c.path, vehicleClass, &params);
    EXPECT_EQ(Join(log), c.heard) << c.path << " " << c.participant << " " << c.index;
  }

  // A filtered handler does not hear an event that comes without a record.
  log.clear();
  Registry().RaiseEvent("Race/Vehicle/Wreck", vehicleClass, nullptr);
  EXPECT_EQ(Join(log), "all");
}

TEST(EventRegistry, AFilterIsCompiledOnceAgainstTheFirstClassItMeets) {
  std::vector<std::string> log;
  RealEventParams low{1.0f}, high{4.0f};

  // No class yet: the filter is not compiled and the handler hears everything.
  LogHandler early(&log, "early");
  EXPECT_EQ(early.Subscribe("Filter/Speed[Value>2.5]"), 0);
  EXPECT_EQ(early.GetCondition(), nullptr);
  early.GetNode()->Fire(nullptr, &low);
  EXPECT_EQ(Join(log), "early");

  // The emitter's declaration compiles it.
  Emitter emitter("Filter/Speed", RealEventParams::GetMetadata());
  const KIV::MetadataQuery::Condition* compiled = early.GetCondition();
  ASSERT_NE(compiled, nullptr);

  // A handler subscribing after the declaration compiles against the declared class.
  LogHandler late(&log, "late");
  EXPECT_EQ(late.Subscribe("Filter/Speed[Value<=1]"), 1);
  EXPECT_NE(late.GetCondition(), nullptr);

  log.clear();
  emitter.Fire(RealEventParams::GetMetadata(), &low);
  emitter.Fire(RealEventParams::GetMetadata(), &high);
  EXPECT_EQ(Join(log), "late early");

  // Another declaration later does not rebuild it.
  emitter.node->SetParams(VehicleParams::GetMetadata());
  EXPECT_EQ(early.GetCondition(), compiled);

  // Re-subscribing drops the old filter, even when the new subscription is refused.
  early.Subscribe(("Filter/" + std::string(EventRegistry::kMaxPathLength, 'z') + "[Value>100]").c_str(),
                  RealEventParams::GetMetadata());
  early.Subscribe("Filter/Speed");
  EXPECT_EQ(early.GetCondition(), nullptr);
  log.clear();
  emitter.Fire(RealEventParams::GetMetadata(), &high);
  EXPECT_EQ(Join(log), "early");
}

TEST(EventRegistry, RaiseWithoutAClassKeepsTheDeclaredOne) {
  std::vector<std::string> log;
  Emitter emitter("Declared/Event", VehicleParams::GetMetadata());
  LogHandler filtered(&log, "player0");
  filtered.Subscribe("Declared/Event[m_ParticipantId=Player0]");

  VehicleParams player0 = Vehicle("Player0", 1), player1 = Vehicle("Player1", 1);
  Registry().RaiseEvent("Declared/Event", nullptr, &player0);
  Registry().RaiseEvent("Declared/Event", nullptr, &player1);
  EXPECT_EQ(Join(log), "player0");
  EXPECT_EQ(emitter.node->paramClass, VehicleParams::GetMetadata());
  EXPECT_EQ(filtered.lastClass, VehicleParams::GetMetadata());

  // A class given with the raise replaces the declaration.
  Registry().RaiseEvent("Declared/Event", RealEventParams::GetMetadata(), &player1);
  EXPECT_EQ(emitter.node->paramClass, RealEventParams::GetMetadata());
}

TEST(EventRegistry, CopiesHaveTheirOwnReferenceAndCondition) {
  std::vector<std::string> log;
  {
    LogHandler original(&log, "h");
    original.Subscribe("Copy/Node[Value>2]", RealEventParams::GetMetadata());
    EXPECT_EQ(RefsOf("Copy/Node"), 1);
    {
      LogHandler copy(original);
      EXPECT_EQ(copy.GetNode(), original.GetNode());
      EXPECT_EQ(RefsOf("Copy/Node"), 2);
      EXPECT_EQ(RefsOf("Copy"), 2);
      ASSERT_NE(copy.GetCondition(), nullptr);
      EXPECT_NE(copy.GetCondition(), original.GetCondition());
      EXPECT_STREQ(copy.GetFilter().c_str(), "Value>2");

      RealEventParams low{1.0f}, high{3.0f};
      Registry().RaiseEvent("Copy/Node", nullptr, &low);
      Registry().RaiseEvent("Copy/Node", nullptr, &high);
      EXPECT_EQ(Join(log), "h h");

      // Assignment leaves the old node first.
      LogHandler other(&log, "other");
      other.Subscribe("Copy/Other");
      other = original;
      EXPECT_EQ(RefsOf("Copy/Other"), -1);
      EXPECT_EQ(RefsOf("Copy/Node"), 3);
      other = other;
      EXPECT_EQ(RefsOf("Copy/Node"), 3);
    }
    EXPECT_EQ(RefsOf("Copy/Node"), 1);
  }
  EXPECT_EQ(RefsOf("Copy"), -1);
}

// Emitters leave out the fires that IsHeard says nothing hears: it must follow every way a handler
// comes and goes.
TEST(EventRegistry, AnEmitterIsHeardWhileItsNodeOrAnAncestorHasAHandler) {
  std::vector<std::string> log;
  Emitter emitter("Heard/Node/Leaf", nullptr);
  ASSERT_NE(emitter.node, nullptr);
  EXPECT_FALSE(emitter.node->IsHeard());
  const struct {
    const char* path;
    bool heard;
  } cases[] = {{"Heard", true},   {"Heard/Node", true}, {"Heard/Node/Leaf", true}, {"Heard/Node/Leaf/Deeper", false},
               {"Heard/Other", false}, {"HeardNot", false}, {"Heard/Node/Leaf[Value>2]", true}};
  for (const auto& c : cases) {
    LogHandler handler(&log, "h");
    handler.Subscribe(c.path);
    EXPECT_EQ(emitter.node->IsHeard(), c.heard) << c.path;
    handler.Subscribe(nullptr);
    EXPECT_FALSE(emitter.node->IsHeard()) << c.path << " left";
    handler.Subscribe(c.path);
  }
  // Every handler of the table was destroyed still subscribed.
  EXPECT_FALSE(emitter.node->IsHeard());
  // Subscriptions to the held levels kept the emitter's links.
  EXPECT_EQ(emitter.node->parent->PathId, CObjectId("Heard/Node"));
  EXPECT_EQ(emitter.node->parent->parent->PathId, CObjectId("Heard"));

  auto original = std::make_unique<LogHandler>(&log, "original");
  original->Subscribe("Heard/Node");
  LogHandler copy(*original);
  original.reset();
  EXPECT_TRUE(emitter.node->IsHeard()) << "the copy still listens";
  LogHandler stranger(&log, "stranger");
  emitter.node->parent->RemoveHandler(&stranger);  // not in the list: nothing changes
  EXPECT_TRUE(emitter.node->IsHeard());
  copy.Leave();
  EXPECT_FALSE(emitter.node->IsHeard());
  // A handler that leaves during the walk.
  LogHandler once(&log, "once");
  once.Subscribe("Heard/Node/Leaf");
  once.action = [&once] { once.Leave(); };
  emitter.Fire(nullptr, nullptr);
  EXPECT_EQ(Join(log), "once");
  EXPECT_FALSE(emitter.node->IsHeard());
}

// --- Handlers changing the lists during a walk ----------------------------------------------------------

TEST(EventRegistry, HandlersLeavingDuringTheWalkDoNotDisturbIt) {
  enum Action { kLeaveSelf, kDestroySelf, kLeaveNext, kSubscribeNewcomer, kRaiseAgain };
  struct Case {
    Action action;
    const char* heard;
  };
  const Case cases[] = {
      {kLeaveSelf, "first acting last parent | first last parent"},
      {kDestroySelf, "first acting last parent | first last parent"},
      {kLeaveNext, "first acting parent | first acting parent"},
      {kSubscribeNewcomer, "first acting last parent | newcomer first acting last parent"},
      {kRaiseAgain, "first acting nested first acting last parent last parent | first acting last parent"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    {
      // Called in the order first, acting, last (newest first), then the parent.
      LogHandler parent(&log, "parent"), last(&log, "last"), first(&log, "first"), newcomer(&log, "newcomer");
      LogHandler nested(&log, "nested");
      auto* acting = new LogHandler(&log, "acting");
      bool actingAlive = true;
      parent.Subscribe("Walk");
      last.Subscribe("Walk/Node");
      acting->Subscribe("Walk/Node");
      first.Subscribe("Walk/Node");
      nested.Subscribe("Walk/Node/Nested");
      int calls = 0;
      acting->action = [&, acting] {
        if (calls++ > 0) return;
        switch (c.action) {
          case kLeaveSelf: acting->Subscribe(nullptr); break;
          case kDestroySelf:
            actingAlive = false;
            delete acting;
            break;
          case kLeaveNext: last.Subscribe(nullptr); break;
          case kSubscribeNewcomer: newcomer.Subscribe("Walk/Node"); break;
          case kRaiseAgain: Registry().RaiseEvent("Walk/Node/Nested", nullptr, nullptr); break;
        }
      };
      Node* node = first.GetNode();
      node->Fire(nullptr, nullptr);
      log.push_back("|");
      node->Fire(nullptr, nullptr);
      if (actingAlive) delete acting;
    }
    EXPECT_EQ(Join(log), c.heard) << "action " << c.action;
    EXPECT_EQ(RefsOf("Walk"), -1);
  }
}

TEST(EventRegistry, AHandlerMayLetGoOfTheLastReferenceOfTheFiredNode) {
  std::vector<std::string> log;
  LogHandler top(&log, "top");
  top.Subscribe("Last");
  Node* held = nullptr;
  Registry().AssignNode(held, "Last/Child");
  // The emitter is torn down by its own event.
  top.action = [&] { Registry().AssignNode(held, nullptr); };
  held->Fire(nullptr, nullptr);
  EXPECT_EQ(Join(log), "top");
  EXPECT_EQ(RefsOf("Last/Child"), -1);
  EXPECT_EQ(RefsOf("Last"), 1);
}

TEST(EventRegistry, FiringIsSafeAgainstSubscriptionsFromAnotherThread) {
  std::atomic<int> heard{0};
  struct CountingHandler : EventRegistry::AbstractHandler {
    explicit CountingHandler(std::atomic<int>* counter) : counter(counter) {}
    ~CountingHandler() override { Leave(); }  // destroyed on the other thread: leave while whole
    void OnEvent(Node*, const Class*, void*) override { counter->fetch_add(1, std::memory_order_relaxed); }
    std::atomic<int>* counter;
  };
  std::atomic<int> ignored{0};
  // Subscribes and leaves from inside its own call now and then, while the other thread does too.
  struct ReentrantHandler : CountingHandler {
    using CountingHandler::CountingHandler;
    ~ReentrantHandler() override { Leave(); }
    void OnEvent(Node* node, const Class* paramClass, void* params) override {
      CountingHandler::OnEvent(node, paramClass, params);
      if (counter->load(std::memory_order_relaxed) % 500 != 0) return;
      CountingHandler inner(counter);
      inner.Subscribe("Thread/A");
    }
  };
  ReentrantHandler steady(&heard);
  steady.Subscribe("Thread");
  Emitter emitter("Thread/A/B/C", nullptr);
  std::atomic<bool> stop{false};
  std::atomic<int> rounds{0};

  std::thread subscriber([&] {
    const char* paths[] = {"Thread", "Thread/A", "Thread/A/B", "Thread/A/B/C", "Thread/Other"};
    std::vector<std::unique_ptr<CountingHandler>> handlers;
    for (int round = 0; !stop.load(); ++round) {
      handlers.push_back(std::make_unique<CountingHandler>(&ignored));
      handlers.back()->Subscribe(paths[round % 5]);
      if (handlers.size() > 8) handlers.erase(handlers.begin());
      rounds.store(round + 1);
    }
  });
  // Both sides do a fair amount of work at the same time.
  int fires = 0, heardChecks = 0;
  while (fires < 20000 || rounds.load() < 5000) {
    // The lock-free check reads the chain while the other thread links and counts its levels.
    if (emitter.node->IsHeard()) ++heardChecks;
    emitter.Fire(nullptr, nullptr);
    ++fires;
  }
  stop = true;
  subscriber.join();
  EXPECT_EQ(heard.load(), fires);
  EXPECT_EQ(heardChecks, fires) << "the steady handler listens all along";
  EXPECT_EQ(RefsOf("Thread/A/B/C"), 1);
  EXPECT_EQ(RefsOf("Thread/A"), 1);
  EXPECT_EQ(RefsOf("Thread"), 2);
  EXPECT_EQ(RefsOf("Thread/Other"), -1);
}

// A handler that takes a lock of its own (a script starting an actor under the animation lock) while
// another thread holds that lock and raises, fires, assigns or subscribes (the kit's motion events
// going out under it). With the registry lock held across the handler's call the two threads would
// wait for each other for ever; the test gives them ten seconds and then ends the program.
TEST(EventRegistry, AHandlerTakingALockDoesNotWaitForAThreadUsingTheRegistryUnderIt) {
  using Clock = std::chrono::steady_clock;
  struct OutsideCall {
    const char* name;
    bool raised;  // the handler's event is raised by path, else fired on a held node
    std::function<void()> call;  // made on the other thread while it holds the lock
  };
  // Hears every call below: each one ends in an event under "Order/Kit".
  std::vector<std::string> kitLog;
  LogHandler kitHandler(&kitLog, "kit");
  kitHandler.Subscribe("Order/Kit");
  Emitter kit("Order/Kit/Event", nullptr);
  auto fireKit = [&] { kit.Fire(nullptr, nullptr); };
  auto assignKit = [&] {
    Node* held = nullptr;
    Registry().AssignNode(held, "Order/Kit/Assigned");
    if (held != nullptr) held->Fire(nullptr, nullptr);
    Registry().AssignNode(held, nullptr);
  };
  auto subscribeKit = [&] {
    std::vector<std::string> log;
    LogHandler late(&log, "late");
    late.Subscribe("Order/Kit/Late");
    Registry().RaiseEvent("Order/Kit/Late", nullptr, nullptr);
  };
  const OutsideCall calls[] = {
      {"fire a held node", true, fireKit},      {"fire a held node", false, fireKit},
      {"assign and fire", true, assignKit},     {"assign and fire", false, assignKit},
      {"subscribe and raise", true, subscribeKit}, {"subscribe and raise", false, subscribeKit},
  };
  for (const OutsideCall& c : calls) {
    std::recursive_mutex ownLock;
    std::atomic<bool> inHandler{false}, outsideHolds{false}, handlerLocked{false}, outsideDone{false};
    std::vector<std::string> log;
    LogHandler script(&log, "script");
    script.Subscribe("Order/Script");
    script.action = [&] {
      inHandler = true;
      while (!outsideHolds.load()) std::this_thread::yield();
      std::lock_guard<std::recursive_mutex> guard(ownLock);
      handlerLocked = true;
    };
    Emitter emitter("Order/Script", nullptr);
    kitLog.clear();

    std::thread firing([&] {
      if (c.raised) {
        Registry().RaiseEvent("Order/Script", nullptr, nullptr);
      } else {
        emitter.Fire(nullptr, nullptr);
      }
    });
    std::thread outside([&] {
      while (!inHandler.load()) std::this_thread::yield();
      std::lock_guard<std::recursive_mutex> guard(ownLock);
      outsideHolds = true;
      c.call();
      outsideDone = true;
    });
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (!(handlerLocked.load() && outsideDone.load()) && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!(handlerLocked.load() && outsideDone.load())) {
      // The two threads cannot be joined: the failure is told and the program ends here.
      ADD_FAILURE() << c.name << (c.raised ? " (raised)" : " (fired)")
                    << ": the handler and the thread holding its lock wait for each other";
      std::fflush(stdout);
      std::_Exit(1);
    }
    firing.join();
    outside.join();
    EXPECT_EQ(Join(log), "script") << c.name;
    EXPECT_EQ(Join(kitLog), "kit") << c.name;
  }
  kitHandler.Leave();
  EXPECT_EQ(RefsOf("Order/Script"), -1);
  EXPECT_EQ(RefsOf("Order/Kit/Assigned"), -1);
  EXPECT_EQ(RefsOf("Order/Kit/Late"), -1);
  EXPECT_EQ(RefsOf("Order/Kit"), 1);
}

// --- Reflection --------------------------------------------------------------------------------------

TEST(EventRegistry, ClassesAreReflected) {
  const Class* registryClass = EventRegistry::GetMetadata();
  EXPECT_STREQ(registryClass->GetName(), "EventRegistry");
  const KIV::Metadata::Property* unused = registryClass->GetProperty("Unused");
  ASSERT_NE(unused, nullptr);
  EXPECT_EQ(*static_cast<const bool*>(unused->GetDataPtr(static_cast<const void*>(&Registry()), 0)), false);

  Emitter emitter("Reflected/Node", nullptr);
  const Class* nodeClass = Node::GetMetadata();
  EXPECT_STREQ(nodeClass->GetName(), "EventRegistryEventNode");
  EXPECT_EQ(*static_cast<const CObjectId*>(nodeClass->GetProperty("PathId")->GetDataPtr(emitter.node, 0)),
            CObjectId("Reflected/Node"));
  EXPECT_EQ(*static_cast<const KIV::int32*>(nodeClass->GetProperty("RefCount")->GetDataPtr(emitter.node, 0)), 1);

  struct Expected {
    const Class* recordClass;
    const char* name;
    const char* property;
  };
  const Expected records[] = {
      {RealEventParams::GetMetadata(), "RealEventParams", "Value"},
      {VectorEventParams::GetMetadata(), "VectorEventParams", "Value"},
      {StringEventParams::GetMetadata(), "StringEventParams", "String"},
      {IdEventParams::GetMetadata(), "IdEventParams", "Id"},
  };
  for (const Expected& e : records) {
    EXPECT_STREQ(e.recordClass->GetName(), e.name);
    EXPECT_NE(e.recordClass->GetProperty(e.property), nullptr) << e.name;
  }

  // The records filter like any other.
  std::vector<std::string> log;
  LogHandler race(&log, "race"), vector(&log, "vector");
  race.Subscribe("Reflected/Id[Id=Race]", IdEventParams::GetMetadata());
  vector.Subscribe("Reflected/Vector[Value=1,2,3]", VectorEventParams::GetMetadata());
  IdEventParams raceId{CObjectId("Race")}, otherId{CObjectId("Career")};
  VectorEventParams position;
  position.Value.SetComponents(1.0f, 2.0f, 3.0f);
  Registry().RaiseEvent("Reflected/Id", nullptr, &otherId);
  Registry().RaiseEvent("Reflected/Id", nullptr, &raceId);
  Registry().RaiseEvent("Reflected/Vector", nullptr, &position);
  EXPECT_EQ(Join(log), "race vector");
}

// --- Typed handlers -------------------------------------------------------------------------------------

struct Owner {
  void OnVoid() { log.push_back("void"); }
  void OnInt(int value) { log.push_back("int " + std::to_string(value)); }
  bool OnText(const char* text) {
    log.push_back(std::string("text ") + text);
    return true;
  }
  void OnReal(const RealEventParams& params) { log.push_back("real " + std::to_string(static_cast<int>(params.Value))); }
  void OnVehicle(VehicleParams& params) {
    params.m_iVehicleIndex += 100;  // the record itself, not a copy
    log.push_back("vehicle");
  }
  void OnMultiple(Node* node) { nodes.push_back(node); }
  void OnMultipleWithParam(RealEventParams& params, Node* node) {
    log.push_back("with-param " + std::to_string(static_cast<int>(params.Value)));
    nodes.push_back(node);
  }
  std::vector<std::string> log;
  std::vector<Node*> nodes;
};

struct IntParams {
  int value;
};

TEST(TypedEventHandlers, EachTemplatePassesWhatItsMethodTakes) {
  Owner owner;
  RegistryMethodHandler<Owner, void> onVoid;
  RegistryMethodHandler<Owner, int> onInt;
  RegistryMethodHandler<Owner, char const*> onText;
  RegistryMethodHandler<Owner, RealEventParams> onReal;
  RegistryMethodHandler<Owner, VehicleParams> onVehicle;
  onVoid.Subscribe("Typed/Void");
  onInt.Subscribe("Typed/Int");
  onText.Subscribe("Typed/Text", StringEventParams::GetMetadata());
  onReal.Subscribe("Typed/Real", RealEventParams::GetMetadata());
  onVehicle.Subscribe("Typed/Vehicle", VehicleParams::GetMetadata());

  // Subscribed but not bound: ignored.
  Registry().RaiseEvent("Typed/Void", nullptr, nullptr);
  EXPECT_TRUE(owner.log.empty());

  onVoid.Bind(&owner, &Owner::OnVoid);
  onInt.Bind(&owner, &Owner::OnInt);
  onText.BindOwner(&owner, &Owner::OnText);
  onReal.Bind(&owner, &Owner::OnReal);
  onVehicle.Bind(&owner, &Owner::OnVehicle);
  EXPECT_EQ(onInt.GetOwner(), &owner);

  IntParams seven{7};
  StringEventParams text;
  text.String = "hello";
  RealEventParams real{2.0f};
  VehicleParams vehicle = Vehicle("Player0", 1);
  Registry().RaiseEvent("Typed/Void", nullptr, nullptr);
  Registry().RaiseEvent("Typed/Int", nullptr, &seven);
  Registry().RaiseEvent("Typed/Text", nullptr, &text);
  Registry().RaiseEvent("Typed/Real", nullptr, &real);
  Registry().RaiseEvent("Typed/Vehicle", nullptr, &vehicle);
  EXPECT_EQ(Join(owner.log), "void int 7 text hello real 2 vehicle");
  EXPECT_EQ(vehicle.m_iVehicleIndex, 101);

  // Events without a record (as timer clocks send) reach only the methods that take none.
  owner.log.clear();
  for (const char* path : {"Typed/Void", "Typed/Int", "Typed/Text", "Typed/Real", "Typed/Vehicle"}) {
    Registry().RaiseEvent(path, nullptr, nullptr);
  }
  EXPECT_EQ(Join(owner.log), "void");
}

TEST(TypedEventHandlers, MultipleHandlersAreToldTheFiringNode) {
  Owner owner;
  RegistryMethodHandlerMultiple<Owner> multiple;
  RegistryMethodHandlerMultipleWithParam<Owner, RealEventParams> withParam;
  multiple.Subscribe("Multi/Vehicle");
  multiple.Bind(&owner, &Owner::OnMultiple);
  withParam.Subscribe("Multi/Vehicle");
  withParam.Bind(&owner, &Owner::OnMultipleWithParam);

  Emitter checkpoint("Multi/Vehicle/PassedCheckpoint", RealEventParams::GetMetadata());
  Emitter lap("Multi/Vehicle/EndLap", nullptr);
  RealEventParams params{5.0f};
  checkpoint.Fire(RealEventParams::GetMetadata(), &params);
  lap.Fire(nullptr, nullptr);  // no record: the handler with a parameter skips it
  ASSERT_EQ(owner.nodes.size(), 3u);
  EXPECT_EQ(owner.nodes[0], checkpoint.node);
  EXPECT_EQ(owner.nodes[1], checkpoint.node);
  EXPECT_EQ(owner.nodes[2], lap.node);
  EXPECT_EQ(owner.nodes[0]->PathId, CObjectId("Multi/Vehicle/PassedCheckpoint"));
  EXPECT_EQ(Join(owner.log), "with-param 5");
}

// Shaped like the sound code's owner: one untyped handler forwards the event unchanged.
struct SoundOwner {
  void OnStartEventWithParams(Node* node, const Class* paramClass, void* params) {
    this->node = node;
    this->paramClass = paramClass;
    this->params = params;
    ++calls;
  }
  RegistryUntypedHandler<SoundOwner> startWithParams;
  Node* node = nullptr;
  const Class* paramClass = nullptr;
  void* params = nullptr;
  int calls = 0;
};

TEST(TypedEventHandlers, UntypedHandlersForwardNodeClassAndRecord) {
  SoundOwner sound;
  sound.startWithParams.Subscribe("Sound/Start");
  Registry().RaiseEvent("Sound/Start/Engine", nullptr, nullptr);  // no node: nothing
  EXPECT_EQ(sound.calls, 0);
  sound.startWithParams.Bind(&sound, &SoundOwner::OnStartEventWithParams);

  Emitter engine("Sound/Start/Engine", VectorEventParams::GetMetadata());
  VectorEventParams position;
  engine.Fire(VectorEventParams::GetMetadata(), &position);
  EXPECT_EQ(sound.calls, 1);
  EXPECT_EQ(sound.node, engine.node);
  EXPECT_EQ(sound.paramClass, VectorEventParams::GetMetadata());
  EXPECT_EQ(sound.params, &position);
  engine.Fire(nullptr, nullptr);
  EXPECT_EQ(sound.calls, 2);
  EXPECT_EQ(sound.params, nullptr);
}

TEST(TypedEventHandlers, HandlerArraysKeepTheirSubscriptions) {
  const char* paths[] = {"ERROR_POST/Online/Service", "ERROR_POST/Online/HostConnection/Lost",
                         "ERROR_POST/Online/Join", "ERROR_POST/Online/Kicked"};
  Owner owner;
  {
    KIV::CGrowableArray<RegistryMethodHandlerMultiple<Owner>> handlers;
    // Enough to make the array grow (and move its handlers) more than once.
    for (int round = 0; round < 9; ++round) {
      for (const char* path : paths) {
        RegistryMethodHandlerMultiple<Owner> temporary;
        temporary.Subscribe(path);
        temporary.Bind(&owner, &Owner::OnMultiple);
        ASSERT_TRUE(handlers.PushBack(temporary));
      }
    }
    EXPECT_EQ(handlers.Capacity(), 64);
    EXPECT_EQ(RefsOf("ERROR_POST/Online/Kicked"), 9);
    EXPECT_EQ(RefsOf("ERROR_POST/Online"), 36);
    for (const RegistryMethodHandlerMultiple<Owner>& h : handlers) EXPECT_EQ(h.GetOwner(), &owner);

    Registry().RaiseEvent("ERROR_POST/Online/Join", nullptr, nullptr);
    Registry().RaiseEvent("ERROR_POST/Online/HostConnection/Lost", nullptr, nullptr);
    ASSERT_EQ(owner.nodes.size(), 18u);
    EXPECT_EQ(owner.nodes[0]->PathId, CObjectId("ERROR_POST/Online/Join"));
    EXPECT_EQ(owner.nodes[9]->PathId, CObjectId("ERROR_POST/Online/HostConnection/Lost"));
  }
  // Destroying the array unsubscribes every handler.
  EXPECT_EQ(RefsOf("ERROR_POST"), -1);
}

// --- Direct event lists ----------------------------------------------------------------------------------

struct ListOwner {
  void OnCall() { log.push_back(name); }
  void OnRecord(IntParams& params) { log.push_back(name + " " + std::to_string(params.value)); }
  std::string name;
  std::vector<std::string>& log;
};

TEST(DirectEventLists, NewestFirstAndOneListAtATime) {
  std::vector<std::string> log;
  ListOwner o1{"h1", log}, o2{"h2", log};
  MethodEventHandler<ListOwner, IntParams> h1, h2;
  h1.Bind(&o1, &ListOwner::OnRecord);
  h2.Bind(&o2, &ListOwner::OnRecord);
  EventList l1, l2;
  l1.Add(&h1);
  l1.Add(&h2);
  IntParams params{4};
  l1.Emit(&params);
  EXPECT_EQ(Join(log), "h2 4 h1 4");

  l2.Add(&h1);  // moves from l1
  EXPECT_EQ(h1.GetList(), &l2);
  EXPECT_EQ(l1.GetHead(), &h2);
  EXPECT_EQ(h2.GetNext(), nullptr);
  log.clear();
  l1.Emit(&params);
  l1.Emit(nullptr);  // no record: a member that takes one is not called
  EXPECT_EQ(Join(log), "h2 4");

  {
    MethodEventHandler<ListOwner, void> shortLived;
    shortLived.Bind(&o2, &ListOwner::OnCall);
    l2.Add(&shortLived);
  }
  EXPECT_EQ(l2.GetHead(), &h1);
  EXPECT_EQ(h1.GetNext(), nullptr);
}

TEST(DirectEventLists, LeavingDuringTheWalkKeepsTheRestAndTheListDetachesOnDestruction) {
  std::vector<std::string> log;
  struct Leaving : AbstractEventHandler {
    void OnEvent(EventList* list, void*) override {
      log->push_back("leaving");
      list->Remove(this);
    }
    std::vector<std::string>* log = nullptr;
  };
  ListOwner first{"first", log}, last{"last", log};
  MethodEventHandler<ListOwner, void> h1, h3;
  h1.Bind(&last, &ListOwner::OnCall);
  h3.Bind(&first, &ListOwner::OnCall);
  Leaving leaving;
  leaving.log = &log;
  auto list = std::make_unique<EventList>();
  list->Add(&h1);
  list->Add(&leaving);
  list->Add(&h3);
  list->Emit(nullptr);
  list->Emit(nullptr);
  EXPECT_EQ(Join(log), "first leaving last first last");
  EXPECT_EQ(leaving.GetList(), nullptr);

  list.reset();
  EXPECT_EQ(h1.GetList(), nullptr);
  EXPECT_EQ(h3.GetNext(), nullptr);
  // h1 and h3 are destroyed after the list: they find nothing to remove.
}

}  // namespace event_registry_tests
