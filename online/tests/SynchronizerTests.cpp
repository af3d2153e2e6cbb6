// The synchroniser's frame: the gate, the objects' calls in key order, the send timers, the choice
// of destinations within the budget and the packing of state batches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "genericlib/math/GVector.h"
#include "net/BitStream.h"
#include "online/sync/SyncOnlineAccess.h"
#include "online/sync/SyncTransportAccess.h"
#include "online/sync/Synchronizer.h"

namespace {

// Eight different bytes, so the byte-order check on a written record catches a swapped or dropped
// byte. It is also larger than kOtherPlayer (0x99, 153 in decimal), so objects with this id come
// last in key order.
constexpr KIV::uint64 kLocalPlayer = 0x1122334455667788ull;
constexpr KIV::uint64 kOtherPlayer = 0x99ull;

// One captured send. The length in bits is kept beside the bytes because the byte count is rounded
// up: a batch of 196 bits takes 25 bytes.
struct SentBatch {
  int entry = -1;
  int mode = -1;
  std::vector<KIV::uint8> bytes;
  KIV::uint32 bits = 0;
};

// Stands in for the session. It installs itself on construction and uninstalls on destruction, so
// it must stay in scope while the synchroniser is stepped, and two must not overlap. The defaults
// pass the frame gate: in game, two participants, entry 0 local, which leaves entry 1 as the one
// timed destination.
class FakeOnline : public SyncServices::ISyncOnlineAccess {
 public:
  FakeOnline() { SyncServices::SetSyncOnlineAccess(this); }
  ~FakeOnline() override { SyncServices::SetSyncOnlineAccess(nullptr); }
  int GetSessionState() override { return state; }
  int GetParticipantCount() override { return participants; }
  KIV::int32 GetFrameNumber() override { return frame; }
  KIV::uint64 GetLocalPlayerId() override { return kLocalPlayer; }
  // With participants set to 1 and the local entry at 0, no entry qualifies. Tests use that to
  // switch the send timers off and fill the queues by hand.
  bool IsTimedDestination(int entry) override { return entry != localEntry && entry < participants; }
  // The entry number is returned as x, so a test can tell from the position an object receives
  // which destination it was for.
  bool GetDestinationPosition(int entry, KIV::GVector3& out) override {
    out.SetComponents(static_cast<float>(entry), 2.0f, 3.0f);
    return true;
  }
  // Copies the stream's contents, so the tests can inspect a batch after the step that built it
  // has returned. It reports success each time; a failed send is not modelled here.
  bool SendToParticipant(int entry, const NET::BitStream& stream, int mode) override {
    SentBatch batch;
    batch.entry = entry;
    batch.mode = mode;
    batch.bits = stream.GetLength();
    batch.bytes.assign(stream.GetData(), stream.GetData() + stream.GetByteLength());
    sent.push_back(batch);
    return true;
  }
  bool HasLocalStarted() override { return started; }
  // The index in players is the entry number. The list is empty by default, so each sender is
  // unknown (-1) until a test fills it.
  int FindSenderEntry(KIV::uint64 sender) override {
    for (size_t i = 0; i < players.size(); ++i) {
      if (players[i] == sender) return static_cast<int>(i);
    }
    return -1;
  }
  int GetHostEntryIndex() override { return hostEntry; }
  void OnHostFrame(KIV::uint32 hostFrame) override { hostFrames.push_back(hostFrame); }
  bool IsKnownPlayer(KIV::uint64 player) override { return FindSenderEntry(player) >= 0; }

  bool started = true;
  std::vector<KIV::uint64> players;
  int hostEntry = -1;
  std::vector<KIV::uint32> hostFrames;
  int state = ISyncOnlineAccess::kStateInGame;
  int participants = 2;
  int localEntry = 0;
  KIV::int32 frame = 100;
  std::vector<SentBatch> sent;
};

// Grants the same number of bytes on each call, whatever time is passed in. The field is public so
// that a test can change the allowance between two steps. It installs and uninstalls itself as
// FakeOnline does.
class FixedAllowance : public SyncServices::ISyncTransportAccess {
 public:
  explicit FixedAllowance(KIV::int32 bytes) : allowance(bytes) { SyncServices::SetSyncTransportAccess(this); }
  ~FixedAllowance() override { SyncServices::SetSyncTransportAccess(nullptr); }
  KIV::int32 GetSendAllowance(float) override { return allowance; }
  KIV::int32 allowance;
};

// Records its calls in a shared log; writes its header and `recordBytes` bytes of its serial.
class LoggingObject : public Synchronizable {
 public:
  // recordBytes is the size of the body alone, and a negative value makes Write decline. The
  // estimate is set independently of it, so a test can announce a size that differs from what is
  // written. The id serves both as the key's owner and as the current owner.
  LoggingObject(std::vector<std::string>& log, KIV::uint64 owner, KIV::uint64 serial, int recordBytes = 2,
                int estimate = 10)
      : Synchronizable(SynchronizableKey{owner, serial}, owner), m_log(log), m_record(recordBytes), m_estimate(estimate) {}

  void Update(KIV::int32 frame, float dt) override { Log("update", frame, dt); }
  void Apply(KIV::int32 frame, float dt) override { Log("apply", frame, dt); }
  // The count goes up before the object can decline, so writes tells how often it was asked and
  // not how often it went out. A record is 9 header bytes plus the body: 11 bytes with the default
  // of 2.
  bool Write(NET::BitStream& stream, KIV::int32 frame) override {
    ++writes;
    if (m_record < 0) return false;
    WriteHeader(stream);
    for (int i = 0; i < m_record; ++i) stream.WriteUInt8(static_cast<KIV::uint8>(GetSerial()));
    lastWriteFrame = frame;
    return true;
  }
  bool Read(const NET::BitStream&, KIV::int32) override { return true; }
  // The fixed period is set after the base class has run, so 0.2 s is what stands here and the
  // timing tests don't depend on the distance to the destination.
  void OnSent(int destination, const KIV::GVector3& position) override {
    Synchronizable::OnSent(destination, position);
    SetPeriod(destination, 0.2f);
    sentTo.push_back(destination);
    sentPosition = position;
  }
  int EstimateSize() const override { return m_estimate; }

  int writes = 0;
  KIV::int32 lastWriteFrame = -1;
  std::vector<int> sentTo;
  KIV::GVector3 sentPosition;

 private:
  // std::to_string prints ids in decimal and floats with six decimals, so owner 0x99 with serial 1
  // at frame 77 and a step of 0.25 logs as "update 153/1 77 0.250000".
  void Log(const char* what, KIV::int32 frame, float dt) {
    m_log.push_back(std::string(what) + " " + std::to_string(GetKey().m_uOwnerId) + "/" +
                    std::to_string(GetSerial()) + " " + std::to_string(frame) + " " + std::to_string(dt));
  }
  std::vector<std::string>& m_log;
  int m_record;
  int m_estimate;
};

// The raw pointer is taken before ownership moves into the synchroniser, and is valid only while
// the synchroniser holds the object. Null means the object was refused. The log is held by
// reference and must outlive the object's calls.
LoggingObject* Add(Synchronizer& sync, std::vector<std::string>& log, KIV::uint64 owner, KIV::uint64 serial,
                   int recordBytes = 2, int estimate = 10) {
  auto object = std::make_unique<LoggingObject>(log, owner, serial, recordBytes, estimate);
  LoggingObject* raw = object.get();
  return sync.AddObject(std::move(object)) ? raw : nullptr;
}

TEST(SynchronizerTest, TheFrameStepRunsOnlyInARaceWithOtherParticipants) {
  struct Case {
    bool installed;
    int state;
    int participants;
    bool runs;
  };
  // Only state 13 with at least two participants runs. States 12 and 14 are the neighbours on
  // either side, and the participant counts 1 and 0 cover a player alone and an empty session.
  const Case cases[] = {
      {false, 13, 4, false}, {true, 12, 4, false}, {true, 14, 4, false},
      {true, 13, 1, false},  {true, 13, 0, false}, {true, 13, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.installed << " " << c.state << " " << c.participants);
    // Held by pointer so that the first case can run with no online access installed at all. It
    // goes out of scope with each pass, which uninstalls it before the next case.
    std::unique_ptr<FakeOnline> online;
    if (c.installed) {
      online = std::make_unique<FakeOnline>();
      online->state = c.state;
      online->participants = c.participants;
    }
    FixedAllowance transport(5000);
    std::vector<std::string> log;
    Synchronizer sync;
    sync.GetScheduler().InitRequests(2);
    LoggingObject* object = Add(sync, log, kLocalPlayer, 0);
    ASSERT_NE(object, nullptr);
    // Queued by hand for entry 1, so something is waiting to be sent in each case. A write count
    // of 0 then shows that the gate held, not that there was nothing to do.
    sync.GetScheduler().GetRequests(1).Enqueue(object->GetKey(), 0, 90);
    sync.FrameStep(0.016f);
    EXPECT_EQ(log.size(), c.runs ? 1u : 0u);
    EXPECT_EQ(object->writes, c.runs ? 1 : 0);
    if (online) {
      EXPECT_EQ(online->sent.size(), c.runs ? 1u : 0u);
    }
  }
}

TEST(SynchronizerTest, ObjectsAreCalledInKeyOrderWithTheSessionsFrame) {
  FakeOnline online;
  online.frame = 77;
  // A budget of 0 keeps sending out of this test; the update calls don't depend on it.
  FixedAllowance transport(0);
  std::vector<std::string> log;
  Synchronizer sync;
  sync.GetScheduler().InitRequests(2);
  // Added out of order on purpose. The expected log is sorted by owner id first and serial second:
  // 5, then 153 with serials 1 and 2, then the local player.
  Add(sync, log, kOtherPlayer, 2);
  Add(sync, log, kLocalPlayer, 0);
  Add(sync, log, kOtherPlayer, 1);
  Add(sync, log, 5, 0);
  sync.FrameStep(0.25f);
  const std::vector<std::string> expected = {
      "update 5/0 77 0.250000", "update 153/1 77 0.250000", "update 153/2 77 0.250000",
      "update " + std::to_string(kLocalPlayer) + "/0 77 0.250000"};
  EXPECT_EQ(log, expected);

  log.clear();
  online.frame = 78;
  // The frame number is asked for anew, so the apply calls carry 78 and not the 77 of the frame
  // step before.
  sync.ApplyReceived(0.5f);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "apply 5/0 78 0.500000");
}

TEST(SynchronizerTest, ObjectsOwnedHereAreKeptApartAndSerialsCount) {
  FakeOnline online;
  std::vector<std::string> log;
  Synchronizer sync;
  // Counting starts at 1, which leaves serial 0 free for the objects these tests add by hand.
  EXPECT_EQ(sync.NextSerial(), 1);
  EXPECT_EQ(sync.NextSerial(), 2);
  LoggingObject* mine = Add(sync, log, kLocalPlayer, 0);
  LoggingObject* theirs = Add(sync, log, kOtherPlayer, 0);
  ASSERT_TRUE(mine && theirs);
  EXPECT_EQ(Add(sync, log, kLocalPlayer, 0), nullptr);  // key already held
  EXPECT_FALSE(sync.AddObject(nullptr));
  EXPECT_EQ(sync.GetObjects().size(), 2u);
  ASSERT_EQ(sync.GetOwnedObjects().size(), 1u);
  EXPECT_EQ(sync.GetOwnedObjects().begin()->second, mine);
  EXPECT_TRUE(mine->IsOwnedLocally());
  EXPECT_FALSE(theirs->IsOwnedLocally());
  EXPECT_EQ(mine->GetScheduler(), &sync.GetScheduler());
  EXPECT_EQ(sync.FindObject(SynchronizableKey{kOtherPlayer, 0}), theirs);

  // Local ownership follows the owner last set, and it can change in both directions after the
  // object was added.
  theirs->SetOwner(kLocalPlayer);  // a migrated rider
  EXPECT_TRUE(theirs->IsOwnedLocally());
  mine->SetOwner(kOtherPlayer);
  EXPECT_FALSE(mine->IsOwnedLocally());
}

// The object's path here is: timer runs out, object queued, request ages while there is no budget,
// object sent, timer restarted. An allowance of 0 holds it in the queue long enough to look at
// each stage.
TEST(SynchronizerTest, TimersQueueOwnedObjectsForRemoteEntriesUntilSent) {
  FakeOnline online;
  online.participants = 3;  // entry 0 is ours
  FixedAllowance transport(0);
  std::vector<std::string> log;
  Synchronizer sync;
  // One queue more than there are participants, so that entry 3 has a queue which the timers must
  // leave alone.
  sync.GetScheduler().InitRequests(4);
  LoggingObject* mine = Add(sync, log, kLocalPlayer, 0);
  LoggingObject* theirs = Add(sync, log, kOtherPlayer, 0);
  sync.SendStep(0.05f);
  // With an empty budget nothing is sent, yet the timers ran out and the objects wait.
  EXPECT_TRUE(online.sent.empty());
  EXPECT_FALSE(sync.GetScheduler().GetRequests(0).HasPending());
  EXPECT_TRUE(sync.GetScheduler().GetRequests(1).IsQueued(mine->GetKey()));
  EXPECT_TRUE(sync.GetScheduler().GetRequests(2).IsQueued(mine->GetKey()));
  EXPECT_FALSE(sync.GetScheduler().GetRequests(3).HasPending());  // not a participant
  EXPECT_FALSE(sync.GetScheduler().GetRequests(1).IsQueued(theirs->GetKey()));
  EXPECT_TRUE(mine->GetTimer(1).m_bQueued);
  // ... and age.
  online.frame = 103;
  sync.SendStep(0.05f);
  // Still one item: a second step doesn't queue an object again while it waits.
  EXPECT_EQ(sync.GetScheduler().GetRequests(1).GetItems().size(), 1u);
  // Queued at frame 100 and now at frame 103, so the request is 3 frames old.
  EXPECT_EQ(sync.GetScheduler().GetRequests(1).m_iPendingFrames, 3);

  // Once sent, the object leaves the queue and waits its period.
  transport.allowance = 2000;
  online.frame = 104;
  // One batch for each of the two remote entries, 1 and 2; entry 0 is local and gets none.
  sync.SendStep(0.05f);
  ASSERT_EQ(online.sent.size(), 2u);
  EXPECT_FALSE(sync.GetScheduler().GetRequests(1).HasPending());
  EXPECT_FALSE(mine->GetTimer(1).m_bQueued);
  // The countdown restarts at the full period. The 0.05 s of the step that sent the object is not
  // taken off it.
  EXPECT_FLOAT_EQ(mine->GetTimer(1).m_fCountdown, 0.2f);
  sync.SendStep(0.15f);
  EXPECT_EQ(online.sent.size(), 2u);  // 0.05 s of the period left
  // The 0.05 s left is less than this step's 0.1 s, so both destinations fall due again and the
  // total rises from 2 to 4.
  sync.SendStep(0.1f);
  EXPECT_EQ(online.sent.size(), 4u);
}

TEST(SynchronizerTest, SendPeriodsFollowTheDistanceToTheDestination) {
  struct Case {
    float distance;
    float period;
  };
  const Case cases[] = {{0.0f, 0.2f}, {10.0f, 0.2f}, {120.0f, 0.2f}, {150.0f, 0.2f},
                        {180.0f, 0.3333f}, {200.0f, 0.3333f}, {250.0f, 0.5f}, {5000.0f, 0.5f}};
  // GetSendPeriod takes the squared distance, hence the product: a distance of 150 is passed as
  // 22500 and still gives 0.2 s. The table fixes values on both sides of each change of period,
  // but not the exact distance between 150 and 180, or between 200 and 250, where it happens.
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(Synchronizable::GetSendPeriod(c.distance * c.distance), c.period) << c.distance;
  }
}

TEST(SynchronizerTest, AtMostFourDestinationsAreServedAFrameOldestFirst) {
  FakeOnline online;
  // One participant would stop FrameStep at its gate. SendStep is called directly and still serves
  // the queues.
  online.participants = 1;  // no timers: the queues are set by hand
  // Far more than six small batches cost, so the limit of four destinations is what ends the
  // frame, not the budget.
  FixedAllowance transport(100000);
  std::vector<std::string> log;
  Synchronizer sync;
  SynchronizableScheduler& scheduler = sync.GetScheduler();
  scheduler.InitRequests(6);
  LoggingObject* object = Add(sync, log, kLocalPlayer, 0);
  // Destination d was queued at frame 90 + d: the lower, the older.
  for (int d = 0; d < 6; ++d) scheduler.GetRequests(d).Enqueue(object->GetKey(), 0, 90 + d);
  sync.SendStep(0.016f);
  ASSERT_EQ(online.sent.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(online.sent[i].entry, i);
    EXPECT_EQ(online.sent[i].mode, 3);
  }
  EXPECT_EQ(scheduler.GetNumSentDestinations(), 4);
  EXPECT_TRUE(scheduler.GetRequests(4).HasPending());
  EXPECT_TRUE(scheduler.GetRequests(5).HasPending());
  // The object is told of each send in the order the destinations were served, which is by age: at
  // frame 100 the requests are 10, 9, 8 and 7 frames old.
  EXPECT_EQ(object->sentTo, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FLOAT_EQ(object->sentPosition.x, 3.0f);  // the destination's rider

  // The next frame serves the rest; then nothing is queued and nothing is sent.
  sync.SendStep(0.016f);
  ASSERT_EQ(online.sent.size(), 6u);
  EXPECT_EQ(online.sent[4].entry, 4);
  EXPECT_EQ(online.sent[5].entry, 5);
  sync.SendStep(0.016f);
  EXPECT_EQ(online.sent.size(), 6u);
}

TEST(SynchronizerTest, AnEmptyBudgetStopsTheSending) {
  FakeOnline online;
  online.participants = 1;
  // Each batch: 4 bytes of header and 11 of record, charged 15 + 36 = 51; 60 bytes pay for two.
  FixedAllowance transport(60);
  std::vector<std::string> log;
  Synchronizer sync;
  SynchronizableScheduler& scheduler = sync.GetScheduler();
  scheduler.InitRequests(4);
  LoggingObject* object = Add(sync, log, kLocalPlayer, 0);
  for (int d = 0; d < 4; ++d) scheduler.GetRequests(d).Enqueue(object->GetKey(), 0, 90 + d);
  sync.SendStep(0.016f);
  ASSERT_EQ(online.sent.size(), 2u);
  // The balance is tested before a batch and charged after it. The first batch leaves 60 - 51 = 9,
  // still above zero, so the second goes out and takes it to -42; the third finds nothing left.
  EXPECT_EQ(scheduler.GetAvailableBandwidth(), 60 - 2 * 51);
  EXPECT_EQ(scheduler.GetFrameConsumedBandwidth(), 2 * 51);
  // The overdraft is paid first: 60 - 42 = 18 left, one more batch.
  sync.SendStep(0.016f);
  ASSERT_EQ(online.sent.size(), 3u);
  EXPECT_EQ(online.sent[2].entry, 2);
  // With nothing new coming in, the debt of 18 - 51 = -33 is carried over, so the last destination
  // keeps waiting.
  transport.allowance = 0;
  sync.SendStep(0.016f);  // -33: nothing
  EXPECT_EQ(online.sent.size(), 3u);
  EXPECT_TRUE(scheduler.GetRequests(3).HasPending());
}

TEST(SynchronizerTest, TheBudgetIsHonouredForEveryAllowanceAndNumberOfRiders) {
  struct Case {
    KIV::int32 allowance;  // bytes a frame
    int riders;
    int fewestSends;  // per rider and destination in two seconds
  };
  // Each rider's record is a vehicle's 205 bytes; three destinations want one every 0.2 s.
  const Case cases[] = {{0, 3, 0}, {60, 1, 0}, {400, 2, 2}, {400, 8, 0}, {5000, 4, 8}, {5000, 12, 8}};
  // A floor of 0 sends means that only the budget is checked for that case. The higher floors also
  // show that no rider or destination is starved when there is room.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.allowance << " bytes a frame, " << c.riders << " riders");
    FakeOnline online;
    online.participants = 4;
    online.frame = 0;
    FixedAllowance transport(c.allowance);
    std::vector<std::string> log;
    Synchronizer sync;
    sync.GetScheduler().InitRequests(4);
    std::vector<LoggingObject*> riders;
    // A body of 196 and a header of 9 make 205 bytes, so the estimate is exact. Four such records
    // fit in a batch (4 + 820 = 824 bytes) and a fifth would make 1029, over the limit of 1012;
    // twelve riders therefore need three batches for each destination.
    for (int r = 0; r < c.riders; ++r) riders.push_back(Add(sync, log, kLocalPlayer, static_cast<KIV::uint64>(r), 196, 205));
    KIV::int64 allowed = 0;
    KIV::int64 charged = 0;
    // 120 steps of 1/60 s make the two seconds that the floors are counted over.
    for (int frame = 0; frame < 120; ++frame) {
      ++online.frame;
      const size_t before = online.sent.size();
      sync.SendStep(1.0f / 60);
      allowed += c.allowance;
      ASSERT_LE(online.sent.size() - before, 4u);
      // The cost is worked out again from the bytes that really went out, plus the fixed overhead
      // of each batch, so the scheduler's own bookkeeping is not used to prove itself.
      for (size_t b = before; b < online.sent.size(); ++b) {
        EXPECT_LE(online.sent[b].bytes.size(), Synchronizer::kMaxBatchBytes);
        charged += static_cast<KIV::int64>(online.sent[b].bytes.size()) + Synchronizer::kBatchOverheadBytes;
      }
      // A batch may overdraw what is left, never more than one batch beyond the allowance.
      ASSERT_LE(charged, allowed + Synchronizer::kMaxBatchBytes + Synchronizer::kBatchOverheadBytes);
    }
    // The start value is above what 120 frames could produce. The minimum is taken over each pair
    // of rider and remote destination, so one neglected pair is enough to fail the case.
    int fewest = 1 << 20;
    for (LoggingObject* rider : riders) {
      for (int d = 1; d < 4; ++d) fewest = std::min(fewest, static_cast<int>(std::count(rider->sentTo.begin(), rider->sentTo.end(), d)));
    }
    EXPECT_GE(fewest, c.fewestSends);
    if (c.allowance == 0) {
      EXPECT_TRUE(online.sent.empty());
      // Nothing went out, but the requests kept ageing.
      EXPECT_GT(sync.GetScheduler().GetRequests(1).m_iPendingFrames, 100);
    }
    // Two seconds hold ten periods of 0.2 s, and the limit of 11 leaves room for one more send at
    // the start.
    if (c.fewestSends >= 8) {
      // With room enough the riders are not held back: each goes out about every 0.2 s.
      EXPECT_LE(fewest, 11);
    }
  }
}

TEST(SynchronizerTest, ABatchCarriesTheFrameAndTheRecordsInKeyOrder) {
  FakeOnline online;
  online.participants = 1;
  // Fills the 20 bits of the frame field with five different hex digits, so a wrong width or bit
  // order shows up when it is read back.
  online.frame = 0xABCDE;
  FixedAllowance transport(5000);
  std::vector<std::string> log;
  Synchronizer sync;
  sync.GetScheduler().InitRequests(2);
  // The higher serial is added and queued first, yet must come second in the batch. The low bytes
  // of the two serials, 2 and 1, also differ, so the records can be told apart on the wire.
  LoggingObject* second = Add(sync, log, kLocalPlayer, 0x0302, 1);
  LoggingObject* first = Add(sync, log, kLocalPlayer, 0x0201, 2);
  LoggingObject* silent = Add(sync, log, kLocalPlayer, 0x0400, -1);  // writes nothing
  LoggingObject* unqueued = Add(sync, log, kLocalPlayer, 0x0500, 1);
  LoggingObject* remote = Add(sync, log, kOtherPlayer, 0x0100, 1);
  // The remote object is queued by hand although it belongs to the other player, to show that
  // ownership is checked again when the batch is packed and not only when the timers run.
  for (LoggingObject* o : {second, first, silent, remote}) sync.GetScheduler().GetRequests(1).Enqueue(o->GetKey(), 0, 1);
  sync.SendStep(0.016f);

  ASSERT_EQ(online.sent.size(), 1u);
  const SentBatch& batch = online.sent[0];
  EXPECT_EQ(batch.entry, 1);
  // 8 + 20 bits of header, then records of 9 + 2 and 9 + 1 bytes: 28 + 168 = 196 bits. Records
  // follow the header directly and so start in the middle of a byte.
  EXPECT_EQ(batch.bits, 8u + 20u + 8u * (11u + 10u));
  NET::BitStream in = NET::BitStream::BitStreamOnBuffer(batch.bytes.data(), static_cast<KIV::uint32>(batch.bytes.size()));
  // This leading byte belongs to the sent message only. The batches given to ReceiveBatch in the
  // later tests start at the frame number.
  EXPECT_EQ(in.ReadUInt8(), 141);
  EXPECT_EQ(in.ReadUIntBits(20), 0xABCDEu);
  const struct {
    KIV::uint8 serial;
    int bytes;
  } records[] = {{0x01, 2}, {0x02, 1}};
  for (const auto& r : records) {
    KIV::uint8 owner[8];
    in.ReadBytes(owner, 8);
    // The id travels lowest byte first: 0x88 leads and 0x11 comes last.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(owner[i], static_cast<KIV::uint8>(kLocalPlayer >> (8 * i)));
    // Only the low byte of the serial is sent, so 0x0201 arrives as 1. The body repeats the same
    // byte because LoggingObject fills it that way.
    EXPECT_EQ(in.ReadUInt8(), r.serial);
    for (int i = 0; i < r.bytes; ++i) EXPECT_EQ(in.ReadUInt8(), r.serial);
  }
  EXPECT_FALSE(in.HasFailed());

  EXPECT_EQ(first->lastWriteFrame, 0xABCDE);
  EXPECT_EQ(silent->writes, 1);
  EXPECT_TRUE(sync.GetScheduler().GetRequests(1).IsQueued(silent->GetKey()));  // stays queued
  EXPECT_EQ(unqueued->writes, 0);
  EXPECT_EQ(remote->writes, 0);  // not ours to send
  EXPECT_FALSE(sync.GetScheduler().GetRequests(1).IsQueued(first->GetKey()));
  // The 196 bits round up to 25 bytes, and the overhead of 36 makes 61.
  EXPECT_EQ(sync.GetScheduler().GetFrameConsumedBandwidth(), static_cast<KIV::int32>(batch.bytes.size()) + 36);

  // Only objects that write nothing: no batch, the destination still counts as served.
  sync.SendStep(0.016f);
  EXPECT_EQ(online.sent.size(), 1u);
  EXPECT_EQ(silent->writes, 2);
  // The figure covers one step only: it is back at 0 because no batch was sent, although the
  // object was asked again.
  EXPECT_EQ(sync.GetScheduler().GetFrameConsumedBandwidth(), 0);
}

TEST(SynchronizerTest, ABatchNeverExceedsItsByteLimit) {
  // The batch header takes 4 bytes (28 bits); a record is 9 header bytes and its body.
  struct Case {
    const char* what;
    int firstBody;
    int firstEstimate;
    int secondBody;
    int secondEstimate;
    bool firstIn;
    bool secondIn;
  };
  // Two checks are at work. The estimate decides whether a record is tried: 4 + 1008 fits in 1012,
  // 4 + 1009 doesn't. The size actually written decides whether it stays: a body of 1000 makes 4 +
  // 9 + 1000 = 1013, so that record is taken back out. An object left out doesn't end the batch;
  // the next one still gets its chance.
  const Case cases[] = {
      {"exact fit", 1012 - 4 - 9, 10, 1, 10, true, false},
      {"one byte over", 1012 - 4 - 9 + 1, 10, 1, 10, false, true},
      {"estimate too large", 1, 1009, 1, 10, false, true},
      {"estimate just fits", 1, 1008, 1, 10, true, true},
      {"second estimate over the rest", 500, 10, 1, 500, true, false},
      {"second record over the rest", 500, 10, 500, 10, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeOnline online;
    online.participants = 1;
    FixedAllowance transport(5000);
    std::vector<std::string> log;
    Synchronizer sync;
    sync.GetScheduler().InitRequests(1);
    LoggingObject* first = Add(sync, log, kLocalPlayer, 1, c.firstBody, c.firstEstimate);
    LoggingObject* second = Add(sync, log, kLocalPlayer, 2, c.secondBody, c.secondEstimate);
    SendRequests& requests = sync.GetScheduler().GetRequests(0);
    requests.Enqueue(first->GetKey(), 0, 1);
    requests.Enqueue(second->GetKey(), 0, 1);
    sync.SendStep(0.016f);
    ASSERT_EQ(online.sent.size(), 1u);
    EXPECT_LE(online.sent[0].bytes.size(), 1012u);
    // The exact bit count matters: remains of a record that was taken back would make the batch
    // longer than the header and the accepted records.
    const KIV::uint32 expectedBits = 28 + (c.firstIn ? 8u * (9 + c.firstBody) : 0u) + (c.secondIn ? 8u * (9 + c.secondBody) : 0u);
    EXPECT_EQ(online.sent[0].bits, expectedBits);
    // A record that didn't fit stays queued for a later batch; one that went out is removed.
    EXPECT_EQ(requests.IsQueued(first->GetKey()), !c.firstIn);
    EXPECT_EQ(requests.IsQueued(second->GetKey()), !c.secondIn);
  }
}

}  // namespace

namespace {

// Reads a record of two bytes and keeps them.
class ReadingObject : public Synchronizable {
 public:
  // Unlike LoggingObject, this one takes creator and owner separately. The creator goes into the
  // key and the owner says who replicates the object, so a rider can be made by one player and
  // sent by another.
  ReadingObject(KIV::uint64 creator, KIV::uint64 serial, KIV::uint64 owner)
      : Synchronizable(SynchronizableKey{creator, serial}, owner) {}
  bool Write(NET::BitStream&, KIV::int32) override { return false; }
  // Nothing is stored unless both bytes were there. The value is read high byte first, as
  // WriteRecord writes it.
  bool Read(const NET::BitStream& stream, KIV::int32 frame) override {
    const KIV::uint8 a = stream.ReadUInt8();
    const KIV::uint8 b = stream.ReadUInt8();
    if (stream.HasFailed()) return false;
    records.push_back(a * 256 + b);
    lastFrame = frame;
    return true;
  }
  std::vector<int> records;
  KIV::int32 lastFrame = -1;
};

// The layout of a record: eight id bytes, lowest first, one byte of serial, then the body. No
// length is stored, so a reader that doesn't know the object can't tell where the next record
// begins.
void WriteRecord(NET::BitStream& batch, KIV::uint64 creator, KIV::uint8 serial, int value) {
  for (int i = 0; i < 8; ++i) batch.WriteUInt8(static_cast<KIV::uint8>(creator >> (8 * i)));
  batch.WriteUInt8(serial);
  batch.WriteUInt8(static_cast<KIV::uint8>(value >> 8));
  batch.WriteUInt8(static_cast<KIV::uint8>(value));
}

}  // namespace

TEST(SynchronizerTest, AReceivedBatchIsAppliedUpToTheFirstObjectThatIsNotTheSenders) {
  // No online access is installed in this test. ReceiveBatch judges the records by the sender's id
  // it is handed and by the owners of the objects held here.
  Synchronizer sync;
  // Two riders of the other player, an AI rider he replicates and one replicated here.
  auto add = [&](KIV::uint64 creator, KIV::uint64 serial, KIV::uint64 owner) {
    auto object = std::make_unique<ReadingObject>(creator, serial, owner);
    ReadingObject* raw = object.get();
    EXPECT_TRUE(sync.AddObject(std::move(object)));
    return raw;
  };
  ReadingObject* rider = add(kOtherPlayer, 0, kOtherPlayer);
  // Created by the local player but owned by the other one. Its serial 0x0102 travels as 2, so the
  // object must be found again from the creator's id and that low byte.
  ReadingObject* ai = add(kLocalPlayer, 0x0102, kOtherPlayer);
  ReadingObject* mine = add(kLocalPlayer, 0x0103, kLocalPlayer);

  struct Case {
    const char* name;
    std::vector<std::pair<KIV::uint64, int>> records;  // creator, serial byte
    std::vector<int> riderReads, aiReads, mineReads;
  };
  // The values written count up from 1 within a batch. In the second case the AI's record carries
  // 3 and sits behind the unknown one, so its empty list shows that reading ended there. In the
  // third the refused record comes first, and even the sender's own rider behind it gets nothing.
  const Case cases[] = {
      {"both of the sender's", {{kOtherPlayer, 0}, {kLocalPlayer, 2}}, {1}, {2}, {}},
      {"an unknown object stops the batch", {{kOtherPlayer, 0}, {0x5555, 0}, {kLocalPlayer, 2}}, {1}, {}, {}},
      {"an object owned elsewhere stops it", {{kLocalPlayer, 3}, {kOtherPlayer, 0}}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (ReadingObject* object : {rider, ai, mine}) object->records.clear();
    NET::BitStream batch;
    batch.WriteUIntBits(0xABCDE, Synchronizer::kFrameNumberBits);
    int value = 1;
    for (const auto& record : c.records) WriteRecord(batch, record.first, static_cast<KIV::uint8>(record.second), value++);
    // 20 bits of frame number and whole-byte records leave the batch half a byte short of a
    // boundary. The padding is too small to hold another record.
    batch.AlignWritePosition();
    std::vector<KIV::uint8> bytes(batch.GetData(), batch.GetData() + batch.GetByteLength());
    NET::BitStream reader;
    reader.SetBuffer(bytes.data(), static_cast<KIV::uint32>(bytes.size()));
    // The frame number is returned even when a record stopped the batch, because it is read before
    // the records.
    EXPECT_EQ(sync.ReceiveBatch(reader, kOtherPlayer), 0xABCDE);
    EXPECT_EQ(rider->records, c.riderReads);
    EXPECT_EQ(ai->records, c.aiReads);
    EXPECT_EQ(mine->records, c.mineReads);
  }
  EXPECT_EQ(rider->lastFrame, 0xABCDE);

  // Too short for the frame number.
  std::vector<KIV::uint8> two = {1, 2};
  // Two bytes are 16 bits, fewer than the 20 of the frame number, so -1 is returned instead of a
  // frame.
  NET::BitStream tiny;
  tiny.SetBuffer(two.data(), 2);
  EXPECT_EQ(sync.ReceiveBatch(tiny, kOtherPlayer), -1);
}

TEST(SynchronizerTest, ABatchIsReadOnlyOnceTheRaceStartedAndOnlyFromAnotherPlayersMachine) {
  FakeOnline online;
  online.players = {kLocalPlayer, kOtherPlayer};
  // Entry 1 is kOtherPlayer in the list above, so a batch from that player counts as the host's.
  online.hostEntry = 1;
  Synchronizer sync;
  auto object = std::make_unique<ReadingObject>(kOtherPlayer, 0, kOtherPlayer);
  ReadingObject* rider = object.get();
  ASSERT_TRUE(sync.AddObject(std::move(object)));
  auto mineObject = std::make_unique<ReadingObject>(kLocalPlayer, 0, kLocalPlayer);
  ReadingObject* mine = mineObject.get();
  ASSERT_TRUE(sync.AddObject(std::move(mineObject)));

  using Result = Synchronizer::BatchResult;
  struct Case {
    const char* name;
    bool started;
    KIV::uint64 sender;
    KIV::uint64 creator;
    Result result;
    int riderReads, mineReads;
    size_t hostFrames;
  };
  // Each case gets past the checks before it and fails at the next. The local player's own batch
  // names an object that its sender does own, so the ownership test on records would let it
  // through; the check on the sender is what turns it away.
  const Case cases[] = {
      {"before the start", false, kOtherPlayer, kOtherPlayer, Result::kNotStarted, 0, 0, 0},
      {"from a stranger", true, 0x7777, 0x7777, Result::kUnknownSender, 0, 0, 0},
      {"the local player's own", true, kLocalPlayer, kLocalPlayer, Result::kOwnBatch, 0, 0, 0},
      {"the host's rider", true, kOtherPlayer, kOtherPlayer, Result::kRead, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    online.started = c.started;
    online.hostFrames.clear();
    rider->records.clear();
    mine->records.clear();
    NET::BitStream batch;
    batch.WriteUIntBits(0x12345, Synchronizer::kFrameNumberBits);
    WriteRecord(batch, c.creator, 0, 7);
    batch.AlignWritePosition();
    std::vector<KIV::uint8> bytes(batch.GetData(), batch.GetData() + batch.GetByteLength());
    NET::BitStream reader;
    reader.SetBuffer(bytes.data(), static_cast<KIV::uint32>(bytes.size()));
    EXPECT_EQ(sync.OnStateBatch(reader, c.sender), c.result);
    EXPECT_EQ(static_cast<int>(rider->records.size()), c.riderReads);
    EXPECT_EQ(static_cast<int>(mine->records.size()), c.mineReads);
    // The host's frame is passed on only when the batch was accepted. The assertion must end the
    // test on a mismatch, since the first element is read right after it.
    ASSERT_EQ(online.hostFrames.size(), c.hostFrames);
    if (c.hostFrames > 0) {
      EXPECT_EQ(online.hostFrames[0], 0x12345u);
    }
  }
}
