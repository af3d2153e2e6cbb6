// The event tree: the container's state machine with its listeners and hooks, the pool that
// supplies and takes back containers, the tree queries and the wire form of trees and participants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/events/EventConfig.h"
#include "gamedata/options/ParticipantsList.h"
#include "EventTestKinds.h"
#include "net/BitStream.h"
#include "ResultsTestSupport.h"

namespace {

using namespace GameData;
using namespace gamedatatest;

using Log = std::vector<std::string>;

// Writes its name into the hook log when told.
class NamedListener : public EventContainer::Listeners::Listener {
 public:
  explicit NamedListener(std::string name) : m_name(std::move(name)) {}
  // HookLog() is the same log the test kinds' own hooks write to, so one comparison can check the
  // order of listeners against hooks.
  void OnNotify(const EventContainer::CallBackInfo&) override { HookLog().push_back(m_name); }

 private:
  std::string m_name;
};

// Each test gets a pool of its own, filled with the test kinds. The hook log is shared between
// tests, so SetUp empties it, and a test that checks a single step clears it again just before
// that step.
class EventTreeTest : public ::testing::Test {
 public:
  void SetUp() override {
    FillTestPool(pool);
    HookLog().clear();
  }
  void TearDown() override { pool.Clear(); }

  // Takes a container from the fixture's pool and hands it that pool, from which its sub-events
  // are drawn later. The cast is unchecked, so T has to be the type that id creates. A kind with
  // nothing free gives null, which is passed on.
  template <class T>
  T* AcquireRoot(const ClassID& id) {
    EventContainer* root = pool.Acquire(id);
    if (root != nullptr) root->SetPool(&pool);
    return static_cast<T*>(root);
  }

  EventPool pool;
  // Passed to each Advance and left null; the tests judge a step by its return code and the
  // container's fields.
  RaceEvent* raceEvent = nullptr;
};

TEST_F(EventTreeTest, ALeafStartsOnAdvanceAndEndsOnTheNextUpdate) {
  auto* leaf = AcquireRoot<TestLeafA>(LeafAClass());
  ASSERT_NE(leaf, nullptr);
  NamedListener started("L:started"), main("L:main"), ended("L:ended");
  leaf->StartedListeners.AddListener(&started);
  leaf->MainStateListeners.AddListener(&main);
  leaf->EndedListeners.AddListener(&ended);
  // The leaf hands this code back from the Advance that starts it, so the 1 expected below comes
  // from here.
  leaf->startCode = 1;

  // One Advance takes a leaf from idle through started to main. In each state the listeners run
  // before the container's own hook, and the start hook comes last, after main has been applied.
  EXPECT_EQ(leaf->Advance(raceEvent), 1);
  EXPECT_EQ(leaf->CurrentState, FSM_MAIN);
  EXPECT_EQ(HookLog(), (Log{"L:started", "TestLeafA:started", "L:main", "TestLeafA:main", "TestLeafA:start"}));

  HookLog().clear();
  // A leaf needs no outside signal to finish: the first Update after its start ends it and reports
  // 2.
  EXPECT_EQ(leaf->Update(), 2);
  EXPECT_TRUE(leaf->IsEnded);
  EXPECT_EQ(leaf->CurrentState, FSM_END);
  EXPECT_EQ(HookLog(), (Log{"L:ended", "TestLeafA:ended"}));
  EXPECT_EQ(leaf->Advance(raceEvent), -1) << "an ended event has nothing to play";

  // Applying the main state again tells the main-state listeners only.
  HookLog().clear();
  // NextState is set once but applied twice, and the log shows the main pair both times.
  // ApplyState therefore does not need a change of state to notify, and no started or start entry
  // appears again.
  leaf->NextState = FSM_MAIN;
  leaf->ApplyState();
  leaf->ApplyState();
  EXPECT_EQ(HookLog(), (Log{"L:main", "TestLeafA:main", "L:main", "TestLeafA:main"}));
}

TEST_F(EventTreeTest, AWeekendPlaysItsRowsThenCompletes) {
  auto* weekend = AcquireRoot<TestWeekend>(WeekendClass());
  ASSERT_NE(weekend, nullptr);
  ParticipantsList participants(4);
  EventContainer::EventParticipants subSet(8);
  // Two separate things go down to the sub-events: the list of all participants, and the subset
  // that a child receives as its own m_pEventParticipants.
  weekend->SetAllParticipantsList(&participants);
  weekend->SubEventParticipants = &subSet;
  // The rows get seeds derived from this one: row 0 has 7 and row 1 has 14, which fits 7 * (row +
  // 1).
  weekend->SetRandomSeed(7);
  NamedListener subStarted("W:subStarted"), subEnded("W:subEnded");
  weekend->SubEventStartedListeners.AddListener(&subStarted);
  weekend->SubEventEndedListeners.AddListener(&subEnded);

  // Starting a weekend takes two calls. The first only brings the weekend itself to the main state
  // and returns -1; the second draws the first row's container from the pool and starts it. The 0
  // returned then is not the row index, since row 1 gives 0 as well.
  EXPECT_EQ(weekend->Advance(raceEvent), -1) << "the weekend itself starts nothing";
  EXPECT_EQ(weekend->CurrentState, FSM_MAIN);
  EXPECT_EQ(weekend->Advance(raceEvent), 0);
  ASSERT_NE(weekend->EventInProgress, nullptr);
  EventContainer* first = weekend->EventInProgress;
  EXPECT_TRUE(first->IsA(LeafAClass()));
  EXPECT_EQ(first->ParentEvent, weekend);
  EXPECT_EQ(first->AllParticipantsList, &participants);
  EXPECT_EQ(first->m_pEventParticipants, &subSet);
  EXPECT_EQ(first->Pool, &pool);
  EXPECT_EQ(first->RandomSeed, 7u) << "the row's seed";
  // The child writes straight into the weekend's history: its Results pointer is the row itself,
  // so nothing has to be copied back when the child is released.
  EXPECT_EQ(first->Results, weekend->GetRowResults(0));
  EXPECT_EQ(weekend->CurrentEvent, 0);
  EXPECT_EQ(weekend->PreviousEvent, -1);
  EXPECT_FALSE(weekend->IsWeekendCompleted());

  HookLog().clear();
  // The Update ends the leaf, and the weekend reacts in the same call. It stays in the main state,
  // but that state is applied again, hence the last log entry. The leaf moves from EventInProgress
  // to EventEnded and is not released yet, so listeners and callers can still look at it.
  EXPECT_EQ(weekend->Update(), 2);
  EXPECT_EQ(weekend->CurrentState, FSM_MAIN);
  EXPECT_EQ(weekend->EventEnded, first);
  EXPECT_EQ(weekend->EventInProgress, nullptr);
  EXPECT_EQ(HookLog(), (Log{"TestLeafA:ended", "W:subEnded", "TestWeekend:subEnded", "TestWeekend:main"}));

  // This Advance does two jobs: it releases the container held in EventEnded, then starts the next
  // row. The old pointer can still be read because the pool keeps the object and only resets it to
  // idle.
  EXPECT_EQ(weekend->Advance(raceEvent), 0);
  EXPECT_EQ(pool.CountFree(LeafAClass()), 1) << "the ended leaf went back";
  EXPECT_EQ(first->CurrentState, FSM_IDLE);
  EXPECT_TRUE(weekend->EventInProgress->IsA(LeafBClass()));
  EXPECT_EQ(weekend->EventInProgress->RandomSeed, 14u);
  // Closing the weekend takes three steps in this order. This Update ends the second leaf and
  // leaves NextEvent at -1, the Advance releases that leaf and finds no row to start, and the next
  // Update finally moves the weekend to its end state.
  EXPECT_EQ(weekend->Update(), 2);
  EXPECT_EQ(weekend->NextEvent, -1);
  EXPECT_EQ(weekend->Advance(raceEvent), -1) << "no next row: the weekend waits";
  EXPECT_EQ(weekend->EventEnded, nullptr);
  EXPECT_EQ(pool.CountFree(LeafBClass()), 1);
  EXPECT_EQ(weekend->Update(), 2);
  EXPECT_EQ(weekend->CurrentState, FSM_END);
  EXPECT_TRUE(weekend->IsEnded);
  EXPECT_TRUE(weekend->IsWeekendCompleted());
}

TEST_F(EventTreeTest, AdvanceWithoutAFreeContainerStaysInTheMainState) {
  auto* weekend = AcquireRoot<TestWeekend>(WeekendClass());
  // The fixture's pool holds a single container of this kind, so taking it here leaves none for
  // the weekend's first row.
  EventContainer* taken = pool.Acquire(LeafAClass());
  ASSERT_NE(taken, nullptr);
  weekend->Advance(raceEvent);
  EXPECT_EQ(weekend->Advance(raceEvent), -1);
  EXPECT_EQ(weekend->CurrentState, FSM_MAIN);
  // A failed start changes none of the indices: CurrentEvent stays -1 and NextEvent stays 0. That
  // is what lets the same Advance be tried again after the release.
  EXPECT_EQ(weekend->EventInProgress, nullptr);
  EXPECT_EQ(weekend->CurrentEvent, -1);
  EXPECT_EQ(weekend->NextEvent, 0);
  pool.Release(taken);
  EXPECT_EQ(weekend->Advance(raceEvent), 0) << "the same step succeeds once a container is free";
}

TEST_F(EventTreeTest, ResetTerminateAndApplyOptions) {
  auto* championship = AcquireRoot<TestChampionship>(ChampionshipClass());
  // Two calls on the championship bring it to main and put its weekend in progress; the third call
  // goes to the weekend directly and starts its leaf. The chain is then three levels deep, as the
  // checks below need.
  championship->Advance(raceEvent);
  championship->Advance(raceEvent);
  EventContainer* weekend = championship->EventInProgress;
  ASSERT_NE(weekend, nullptr);
  weekend->Advance(raceEvent);
  ASSERT_NE(weekend->EventInProgress, nullptr);
  EXPECT_EQ(championship->FindWeekend(), weekend);
  EventConfig config;
  EXPECT_EQ(config.GetClassKey(), CObjectId("EventConfig"));
  EXPECT_FALSE(config.EventSimulationRequired);
  EXPECT_EQ(championship->BuildBehaviourChain(), nullptr) << "no kind here has a behaviour";

  // An invented address that serves only as an identity to compare. ApplyOptions has to pass the
  // pointer down without reading through it.
  RaceOptions* raceOptions = reinterpret_cast<RaceOptions*>(0x10);
  championship->ApplyOptions(raceOptions, nullptr);
  EXPECT_EQ(weekend->EventInProgress->m_pRaceOptions, raceOptions) << "down the whole chain";

  // Ending the root gives back the weekend and the leaf under it, so both kinds count one free
  // container again.
  championship->Terminate();
  EXPECT_EQ(championship->CurrentState, FSM_END);
  EXPECT_EQ(championship->EventInProgress, nullptr);
  EXPECT_EQ(pool.CountFree(WeekendClass()), 1);
  EXPECT_EQ(pool.CountFree(LeafAClass()), 1);

  championship->SetRandomSeed(99);
  // Reset also drops the pool and the options, so a container that is to be used again needs
  // SetPool once more before it can draw sub-events. The seed is the exception.
  championship->Reset();
  EXPECT_EQ(championship->CurrentState, FSM_IDLE);
  EXPECT_EQ(championship->CurrentEvent, -1);
  EXPECT_EQ(championship->Pool, nullptr);
  EXPECT_EQ(championship->m_pRaceOptions, nullptr);
  EXPECT_EQ(championship->History.GetItem(0), nullptr);
  EXPECT_EQ(championship->RandomSeed, 99u) << "the seed stays";
}

TEST_F(EventTreeTest, ResultQueriesFollowTheActiveChain) {
  auto* championship = AcquireRoot<TestChampionship>(ChampionshipClass());
  EventResult championshipResults;
  // A root has no parent row to write to, so its result object is supplied by hand.
  championship->SetResults(&championshipResults);
  championship->Advance(raceEvent);
  championship->Advance(raceEvent);
  EventContainer* weekend = championship->EventInProgress;
  weekend->Advance(raceEvent);

  // The search goes from the root along the containers in progress. The championship answers with
  // its own result, the weekend with the championship's row 0 and the first leaf with the
  // weekend's row 0. The second leaf is not in progress yet, so its kind has no result.
  EXPECT_EQ(FindEventResult(championship, ChampionshipClass()), &championshipResults);
  EXPECT_EQ(FindEventResult(championship, WeekendClass()), championship->GetRowResults(0));
  EXPECT_EQ(FindEventResult(championship, LeafAClass()), weekend->GetRowResults(0));
  EXPECT_EQ(FindEventResult(championship, LeafBClass()), nullptr);

  // The second row of the weekend kind, not the second row.
  championship->GetRowResults(1)->AddParticipant(Rider(5));
  EventResult picked;
  picked.InitForWeekend(32);
  championship->GetSubEventResult(ChampionshipClass(), WeekendClass().GetId(), picked, 1);
  ASSERT_EQ(picked.GetUsedCount(), 1);
  EXPECT_EQ(picked.GetItem(0)->GetParticipant(), Rider(5));

  EventResult history;
  history.InitForWeekend(32);
  // The same row is reached by its history index here, so the one rider added above is counted
  // again.
  championship->GetHistoryResult(ChampionshipClass(), history, 1);
  EXPECT_EQ(history.GetUsedCount(), 1);
  HistoryItems items;
  EXPECT_TRUE(championship->FindHistoryItems(WeekendClass(), items));
  EXPECT_EQ(items.Count(), 2) << "the weekend's rows, found down the chain";

  // The standings function runs with the rows, the index and the result; never for a row past them.
  static int s_calls;
  // Static locals can be used in the lambda without a capture. A static keeps its value when the
  // test is repeated in one process, so the call count is set to 0 by hand.
  static int s_index;
  s_calls = 0;
  StandingsFunctor functor([](HistoryItems* rows, int index, EventResult*) {
    ++s_calls;
    // Packs both arguments into one number: index 1 with two rows gives 1 + 2 * 100 = 201.
    s_index = index + rows->Count() * 100;
  });
  championship->standings = &functor;
  // The functor ignores its result argument, so this table is never initialised or read.
  EventResult table;
  championship->ComputeEventResult(ChampionshipClass(), table, 1);
  // The championship has two rows, so index 2 is just past the end and -1 is before the start.
  // Both must leave the call count at 1.
  championship->ComputeEventResult(ChampionshipClass(), table, 2);
  championship->ComputeEventResult(ChampionshipClass(), table, -1);
  EXPECT_EQ(s_calls, 1);
  EXPECT_EQ(s_index, 201);
}

// --- wire form

std::vector<KIV::uint8> Bytes(const NET::BitStream& stream) {
  // The length is rounded up to whole bytes, so 42 bits give six entries. Comparisons therefore
  // include the unused bits of the last byte.
  return std::vector<KIV::uint8>(stream.GetData(), stream.GetData() + stream.GetByteLength());
}

TEST_F(EventTreeTest, AnIdleLeafIsFiveBytesAndTwoBits) {
  auto* leaf = AcquireRoot<TestLeafA>(LeafAClass());
  NET::BitStream out;
  leaf->Serialize(out);
  // Five bytes and two flags make 5 * 8 + 2 = 42 bits. The 0xFF bytes are the two indices at -1,
  // the zero bytes are the idle states, and both flags are clear since there is neither a
  // sub-event nor a history.
  EXPECT_EQ(out.GetLength(), 42u);
  EXPECT_EQ(Bytes(out), (std::vector<KIV::uint8>{0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}));

  // An index travels as one signed byte, so only -128 to 127 come back unchanged: 200 returns as
  // 200 - 256 = -56. The field is set to 0 before the read so that the value can only come from
  // the stream.
  leaf->CurrentEvent = 200;
  out.Reset();
  leaf->Serialize(out);
  leaf->CurrentEvent = 0;
  const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(out.GetData(), out.GetByteLength());
  leaf->Deserialize(in);
  EXPECT_FALSE(in.HasFailed());
  EXPECT_EQ(leaf->CurrentEvent, -56);
  EXPECT_EQ(leaf->NextEvent, -1);
}

TEST_F(EventTreeTest, ATreeReadBackHasTheSameStatesIndicesAndHistory) {
  auto* championship = AcquireRoot<TestChampionship>(ChampionshipClass());
  championship->SetRandomSeed(3);
  for (int i = 0; i < 4; ++i) championship->Advance(raceEvent);  // into the first weekend's second leaf
  championship->Update();
  championship->Advance(raceEvent);
  EventContainer* weekend = championship->EventInProgress;
  ASSERT_NE(weekend, nullptr);
  ASSERT_NE(weekend->EventInProgress, nullptr);
  weekend->GetRowResults(0)->AddParticipant(Rider(1));
  weekend->GetRowResults(0)->AddParticipant(Rider(2));

  NET::BitStream out;
  championship->Serialize(out);
  ASSERT_FALSE(out.HasFailed());

  // The reader draws its sub-events from its own pool, so the copy needs SetPool before
  // Deserialize. TearDown knows only the fixture's pool, hence the Clear at the end.
  EventPool peerPool;
  FillTestPool(peerPool);
  EventContainer* copy = peerPool.Acquire(ChampionshipClass());
  copy->SetPool(&peerPool);
  const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(out.GetData(), out.GetByteLength());
  copy->Deserialize(in);
  ASSERT_FALSE(in.HasFailed());
  // Exactly as many bits are read as were written, so further data could follow the tree in the
  // same stream.
  EXPECT_EQ(in.GetPosition(), out.GetLength());

  // Walks both chains in step for as long as either has a container. The assertion inside stops
  // the test at a difference in depth before the missing side is dereferenced.
  for (const EventContainer *a = championship, *b = copy; a != nullptr || b != nullptr;
       a = a->EventInProgress, b = b->EventInProgress) {
    ASSERT_TRUE(a != nullptr && b != nullptr);
    SCOPED_TRACE(a->GetClassKey().ToUInt64());
    EXPECT_EQ(a->GetClassKey(), b->GetClassKey());
    EXPECT_EQ(a->CurrentState, b->CurrentState);
    EXPECT_EQ(a->PreviousState, b->PreviousState);
    EXPECT_EQ(a->NextState, b->NextState);
    EXPECT_EQ(a->CurrentEvent, b->CurrentEvent);
    EXPECT_EQ(a->NextEvent, b->NextEvent);
    EXPECT_EQ(a->History.GetRowCount(), b->History.GetRowCount());
    for (int row = 0; row < a->History.GetRowCount(); ++row) {
      EventResult* ra = a->GetRowResults(row);
      EventResult* rb = b->GetRowResults(row);
      // The two sides must agree on null before the counts are compared, because rb is read
      // whenever ra exists.
      ASSERT_EQ(ra == nullptr, rb == nullptr) << row;
      if (ra != nullptr) {
        EXPECT_EQ(ra->GetUsedCount(), rb->GetUsedCount()) << row;
      }
    }
    if (b->ParentEvent != nullptr) {
      // Pointers are not sent. The read has to connect each child to the row of its own parent in
      // the copy.
      EXPECT_EQ(b->Results, b->ParentEvent->GetRowResults(b->ParentEvent->CurrentEvent));
    }
  }
  EXPECT_EQ(copy->EventInProgress->GetRowResults(0)->GetItem(1)->GetParticipant(), Rider(2));
  NET::BitStream again;
  copy->Serialize(again);
  // Writing the copy again also catches differences in fields that the walk above does not
  // compare.
  EXPECT_EQ(Bytes(again), Bytes(out));
  peerPool.Clear();
}

TEST_F(EventTreeTest, AnUnsuppliedSubEventFailsTheReadAndResetsTheTree) {
  auto* weekend = AcquireRoot<TestWeekend>(WeekendClass());
  weekend->Advance(raceEvent);
  weekend->Advance(raceEvent);
  NET::BitStream out;
  weekend->Serialize(out);

  struct Case {
    const char* what;
    std::vector<KIV::uint8> bytes;
  };
  std::vector<KIV::uint8> unknownClass = Bytes(out);
  // Byte 5 covers bits 40 to 47. Bit 40 says that a sub-event follows and the identifier starts at
  // 41; the mask touches neither end of the byte, so the flag stays set.
  unknownClass[5] ^= 0x40;  // inside the sub-event's class identifier
  std::vector<KIV::uint8> cut = Bytes(out);
  // Padding is at most seven bits, so dropping three bytes is sure to remove real data.
  cut.resize(cut.size() - 3);
  // 5 bytes, a bit, the leaf's class (64 bits) and its 42, a bit: the first history row starts at bit 148.
  std::vector<KIV::uint8> refusedRow = Bytes(out);
  // Byte 20 covers bits 160 to 167, which is 12 to 19 bits into that row. The leaf before it is
  // still read correctly.
  refusedRow[20] ^= 0x10;
  for (const Case& c : {Case{"unknown class", unknownClass}, Case{"cut short", cut}, Case{"refused row", refusedRow}}) {
    SCOPED_TRACE(c.what);
    EventPool peerPool;
    FillTestPool(peerPool);
    EventContainer* copy = peerPool.Acquire(WeekendClass());
    copy->SetPool(&peerPool);
    const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(c.bytes.data(), static_cast<KIV::uint32>(c.bytes.size()));
    copy->Deserialize(in);
    EXPECT_TRUE(in.HasFailed());
    EXPECT_EQ(copy->CurrentState, FSM_IDLE);
    EXPECT_EQ(copy->CurrentEvent, -1);
    EXPECT_EQ(copy->EventInProgress, nullptr);
    EXPECT_EQ(copy->History.GetItem(0), nullptr);
    // In the refused-row case the leaf has already been taken from the pool when the read fails,
    // so the reset must give it back.
    EXPECT_EQ(peerPool.CountFree(LeafAClass()), 1) << "nothing kept from the pool";
    peerPool.Clear();
  }
}

TEST_F(EventTreeTest, ParticipantsTravelWithTheirKeys) {
  auto* weekend = AcquireRoot<TestWeekend>(WeekendClass());
  ParticipantsList list(2);
  weekend->SetAllParticipantsList(&list);
  list.AddParticipant(ParticipantId(CObjectId("Player0")));
  NET::BitStream out;
  weekend->SerializeParticipants(out);
  // With eight bits for the count, one participant takes the other 193.
  EXPECT_EQ(out.GetLength(), 201u);

  list.AddParticipant(Rider(1));
  list.AddParticipant(ParticipantId(KIV::uint64{0x1234}));
  out.Reset();
  weekend->SerializeParticipants(out);
  // The constructor's number is not a limit: this list starts with room for one and ends with
  // three.
  ParticipantsList received(1);
  received.AddParticipant(Rider(1));
  // The reader is a championship although a weekend wrote the stream; the participants' form does
  // not depend on the container's kind.
  auto* peer = pool.Acquire(ChampionshipClass());
  peer->SetAllParticipantsList(&received);
  const NET::BitStream in = NET::BitStream::BitStreamOnBuffer(out.GetData(), out.GetByteLength());
  peer->DeserializeParticipants(in);
  EXPECT_FALSE(in.HasFailed());
  ASSERT_EQ(received.GetUsed(), 3) << "the rider held already is not added twice";
  // New participants are appended after those already held, in the sender's order.
  EXPECT_EQ(received.GetParticipant(1)->GetId(), ParticipantId(CObjectId("Player0")));
  EXPECT_EQ(received.GetParticipant(2)->GetId(), ParticipantId(KIV::uint64{0x1234}));

  // The first byte announces 200 participants and the two bytes after it cannot hold them. The
  // read fails and the list keeps its three entries.
  const KIV::uint8 tooMany[] = {200, 0, 0};
  const NET::BitStream shortStream = NET::BitStream::BitStreamOnBuffer(tooMany, sizeof tooMany);
  peer->DeserializeParticipants(shortStream);
  EXPECT_TRUE(shortStream.HasFailed());
  EXPECT_EQ(received.GetUsed(), 3);
  pool.Release(peer);
}

// --- the pool

int g_failures = 0;
// A creator that returns null for the next g_failures calls and a leaf after that. The registry
// takes a plain function, so the counter lives outside it.
EventContainer* FailingThenLeaf() {
  if (g_failures > 0) {
    --g_failures;
    return nullptr;
  }
  return MemNew<TestLeafA>();
}

TEST_F(EventTreeTest, PoolRules) {
  EventPool local;
  FillTestPool(local, 2);
  local.AddEventType(LeafAClass(), 5);
  EXPECT_EQ(local.CountFree(LeafAClass()), 2) << "the first count stays";

  // A base class gives the first derived kind in identifier order.
  const bool aFirst = LeafAClass().GetId().ToUInt64() < LeafBClass().GetId().ToUInt64();
  // Identifier order means the order of the 64-bit values, which need not follow the names, so the
  // expected kind is worked out at run time.
  EventContainer* session = local.Acquire(ContainerClass::RaceEventContainer);
  ASSERT_NE(session, nullptr);
  EXPECT_TRUE(session->IsA(aFirst ? LeafAClass() : LeafBClass()));

  EventContainer* first = local.Acquire(LeafBClass());
  EventContainer* second = local.Acquire(LeafBClass());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(local.Acquire(LeafBClass()), nullptr) << "both used";
  // Gives the container an index, a state and a pool, so that the checks after the release show
  // that Release resets it.
  first->CurrentEvent = 4;
  first->NextState = FSM_MAIN;
  first->ApplyState();
  first->SetPool(&local);
  EXPECT_TRUE(local.Release(first));
  EXPECT_EQ(first->CurrentState, FSM_IDLE);
  EXPECT_EQ(first->CurrentEvent, -1);
  EXPECT_EQ(first->Pool, nullptr);
  // Both containers of this kind were in use, so the one just released is the only one that can be
  // handed out.
  EXPECT_EQ(local.Acquire(LeafBClass()), first);
  EXPECT_FALSE(local.Release(pool.Acquire(LeafAClass()))) << "not this pool's";
  EXPECT_EQ(local.Acquire(ClassID("NoSuchKind", nullptr)), nullptr);

  // Items whose creator failed are never handed out.
  const ClassID flaky("FlakyLeaf", nullptr);
  GetEventContainerRegistry()->Register(flaky.GetId().ToUInt64(), &FailingThenLeaf);
  // AddEventType creates its items at once, so the counter is set first. Of the two calls the
  // first fails and the second gives a leaf, which leaves one usable container.
  g_failures = 1;
  EventPool withHole;
  withHole.AddEventType(flaky, 2);
  EXPECT_NE(withHole.Acquire(flaky), nullptr);
  EXPECT_EQ(withHole.Acquire(flaky), nullptr);
  // A kind without a creator can still be added; it just never has anything to hand out.
  withHole.AddEventType(ClassID("NoCreator", nullptr), 3);
  EXPECT_EQ(withHole.Acquire(ClassID("NoCreator", nullptr)), nullptr);
  EXPECT_EQ(CreateEventContainer(ClassID("NoCreator", nullptr)), nullptr);
  EXPECT_EQ(GetEventContainerRegistry(), GetEventContainerRegistry());
  local.Clear();
  withHole.Clear();
}

TEST(EventParticipantsTest, AFixedSetOfIds) {
  EventContainer::EventParticipants set(3);
  // ParticipantIds.Count() is the fixed capacity, while Size counts the ids in use.
  EXPECT_EQ(set.ParticipantIds.Count(), 3);
  // The empty id stands for a free place, so it can be neither added nor found.
  EXPECT_FALSE(set.Add(GetEmptyParticipant()));
  EXPECT_TRUE(set.Add(Rider(1)));
  EXPECT_FALSE(set.Add(Rider(1)));
  EXPECT_TRUE(set.Add(Rider(2)));
  EXPECT_TRUE(set.Add(Rider(3)));
  EXPECT_FALSE(set.Add(Rider(4))) << "full";
  EXPECT_EQ(set.IndexOf(Rider(2)), 1u);
  // A missing id gives Size, not -1, so the result has to be compared with Size before it is used
  // as an index.
  EXPECT_EQ(set.IndexOf(Rider(9)), 3u);
  EXPECT_EQ(set.IndexOf(GetEmptyParticipant()), 3u) << "Size";
  EXPECT_TRUE(set.Remove(Rider(1)));
  EXPECT_FALSE(set.Remove(Rider(1)));
  EXPECT_EQ(set.Size, 2u);
  // Removal closes the gap: the second rider moves from index 1 to 0, and index 2, now past Size,
  // reads as the empty id.
  EXPECT_EQ(set.GetAt(0), Rider(2));
  EXPECT_EQ(set.GetAt(2), GetEmptyParticipant());
  EXPECT_FALSE(set.Contains(GetEmptyParticipant()));
  set.Clear();
  EXPECT_EQ(set.Size, 0u);
  EXPECT_FALSE(set.Contains(Rider(2)));
}

}  // namespace
