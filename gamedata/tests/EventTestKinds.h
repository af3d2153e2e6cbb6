#pragma once
// Container kinds for the tests, the fuzz target and the benchmark of the event tree: two leaf
// kinds (raced sessions), a weekend-like kind whose two rows play one leaf of each kind, and a
// championship-like kind whose two rows play that weekend. They record the hooks they see.
#include <string>
#include <vector>

#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/events/EventPool.h"
#include "genericlib/MemoryHelpers.h"

namespace gamedatatest {

using GameData::EventContainer;

// Every hook call of every test container, in order ("<kind>:<hook>").
inline std::vector<std::string>& HookLog() {
  static std::vector<std::string> s_log;
  return s_log;
}

template <const char* kName>
class TestKind : public EventContainer {
 public:
  explicit TestKind(int rows) : EventContainer(rows) {}
  bool IsInstantiable() const override { return true; }
  void OnEventStarted() override { Log("started"); }
  void OnSubEventStarted() override { Log("subStarted"); }
  void OnSubEventEnded() override { Log("subEnded"); }
  void OnEventEnded() override { Log("ended"); }
  void OnMainState() override { Log("main"); }

 protected:
  void Log(const char* hook) { HookLog().push_back(std::string(kName) + ":" + hook); }
};

inline constexpr char kLeafA[] = "TestLeafA";
inline constexpr char kLeafB[] = "TestLeafB";
inline constexpr char kWeekend[] = "TestWeekend";
inline constexpr char kChampionship[] = "TestChampionship";

inline const ClassID& LeafAClass() {
  static const ClassID s_id(kLeafA, &GameData::ContainerClass::RaceEventContainer);
  return s_id;
}
inline const ClassID& LeafBClass() {
  static const ClassID s_id(kLeafB, &GameData::ContainerClass::RaceEventContainer);
  return s_id;
}
inline const ClassID& WeekendClass() {
  static const ClassID s_id(kWeekend, &GameData::ContainerClass::WeekendContainer);
  return s_id;
}
inline const ClassID& ChampionshipClass() {
  static const ClassID s_id(kChampionship, &GameData::ContainerClass::ChampionshipContainer);
  return s_id;
}

// A session: complete on the first Update after its start, which answers startCode.
template <const char* kName>
class TestLeaf : public TestKind<kName> {
 public:
  TestLeaf() : TestKind<kName>(0) {}
  const ClassID& GetClassID() const override { return kName == kLeafA ? LeafAClass() : LeafBClass(); }
  bool IsCompleted() const override { return true; }
  int Start(GameData::RaceEvent*& raceEvent) override {
    raceEvent = nullptr;
    this->Log("start");
    return startCode;
  }
  int startCode = 0;
};
using TestLeafA = TestLeaf<kLeafA>;
using TestLeafB = TestLeaf<kLeafB>;

// Rows played in order; -1 after the last, so the container waits and then completes.
template <const char* kName>
class TestParent : public TestKind<kName> {
 public:
  TestParent(int rows, const ClassID& self, std::vector<CObjectId> rowClasses)
      : TestKind<kName>(rows), m_self(self), m_rowClasses(std::move(rowClasses)) {}
  const ClassID& GetClassID() const override { return m_self; }
  bool IsCompleted() const override { return this->CurrentEvent + 1 == static_cast<int>(m_rowClasses.size()); }
  void OnEventStarted() override {
    this->Log("started");
    for (size_t i = 0; i < m_rowClasses.size(); ++i) {
      GameData::EventHistoryItem* item = this->History.SetRow(static_cast<int>(i), m_rowClasses[i]);
      if (item != nullptr) item->RandomSeed = static_cast<KIV::int32>((i + 1) * this->RandomSeed);
    }
    this->NextEvent = 0;
  }
  void OnSubEventEnded() override {
    this->Log("subEnded");
    this->NextEvent = this->CurrentEvent + 1 < static_cast<int>(m_rowClasses.size()) ? this->CurrentEvent + 1 : -1;
  }
  GameData::StandingsFunctor* GetResultFunction() override { return standings; }
  GameData::StandingsFunctor* standings = nullptr;

 private:
  const ClassID& m_self;
  std::vector<CObjectId> m_rowClasses;
};

class TestWeekend : public TestParent<kWeekend> {
 public:
  TestWeekend() : TestParent(2, WeekendClass(), {LeafAClass().GetId(), LeafBClass().GetId()}) {
    History.RegisterItemPool<GameData::Race1HistoryItem>(LeafAClass().GetId(), 1);
    History.RegisterItemPool<GameData::Race2HistoryItem>(LeafBClass().GetId(), 1);
  }
};

class TestChampionship : public TestParent<kChampionship> {
 public:
  TestChampionship() : TestParent(2, ChampionshipClass(), {WeekendClass().GetId(), WeekendClass().GetId()}) {
    History.RegisterItemPool<GameData::WeekendHistoryItem>(WeekendClass().GetId(), 2);
  }
};

template <class T>
EventContainer* CreateTestContainer() {
  return MemNew<T>();
}

// The test kinds' creators in the program's registry.
inline void RegisterTestKinds() {
  GameData::EventContainerRegistry* registry = GameData::GetEventContainerRegistry();
  registry->Register(LeafAClass().GetId().ToUInt64(), &CreateTestContainer<TestLeafA>);
  registry->Register(LeafBClass().GetId().ToUInt64(), &CreateTestContainer<TestLeafB>);
  registry->Register(WeekendClass().GetId().ToUInt64(), &CreateTestContainer<TestWeekend>);
  registry->Register(ChampionshipClass().GetId().ToUInt64(), &CreateTestContainer<TestChampionship>);
}

// A pool with count containers of every test kind.
inline void FillTestPool(GameData::EventPool& pool, int count = 1) {
  RegisterTestKinds();
  pool.AddEventType(LeafAClass(), count);
  pool.AddEventType(LeafBClass(), count);
  pool.AddEventType(WeekendClass(), count);
  pool.AddEventType(ChampionshipClass(), count);
}

}  // namespace gamedatatest
