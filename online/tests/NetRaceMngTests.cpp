// The in-race messages and the in-race network manager: every record reads back what was written,
// two and three peers over loopback sessions agree on the host and end with the same standings,
// a host that leaves hands the results to the new host, and messages that no peer should send are
// refused with a log line, the standings untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "online/race/NetRaceMessages.h"
#include "online/race/RemotePhantomTable.h"
#include "online/sync/StateCodec.h"
#include "online/race/NetRaceMng.h"
#include "online/race/SynchronizationHelper.h"
#include "online/tests/FakeNetRace.h"
#include "online/sync/Synchronizable.h"
#include "online/sync/SyncTransportAccess.h"
#include "online/tests/SessionLoopback.h"
#include "vehicle/VehicleCfg.h"

namespace {

using namespace SessionLoopback;
using NetRaceTest::FakeNetRace;
using ONLINE::NetParticipantKey;
using ONLINE::NetRaceMng;
using ONLINE::SNetLapResult;
using ONLINE::SNetRaceResult;
using ONLINE::SNetSectorResult;
using ONLINE::SynchronizationHelper;

constexpr KIV::uint64 kAIRider = 0xA1A1A1A1ull;
// More AI riders: every key 0xA....... is one.
constexpr KIV::uint64 AIRider(int n) { return 0xA0000000ull + static_cast<KIV::uint64>(n); }
// The test looks at everything above the low 28 bits: 0xA1A1A1A1 and 0xA0000001 both give 0xA. A
// key with higher bits set gives a larger number and counts as a human, so AI keys must stay
// within 32 bits.
constexpr bool IsAIRider(KIV::uint64 id) { return id >> 28 == 0xA; }

// Whole bytes are copied, so a stream whose bit length is not a multiple of eight carries some
// padding bits in its last byte.
Bytes StreamBytes(const NET::BitStream& stream) {
  return Bytes(stream.GetData(), stream.GetData() + stream.GetByteLength());
}

// Nearly every field gets a value of its own that differs from the default. A field that is
// skipped, swapped or read at the wrong width then changes the bytes compared in the round-trip
// test.
SNetRaceResult SampleResult() {
  SNetRaceResult result;
  result.fRaceTime = 184.25f;
  result.fBestLap = 60.5f;
  for (int i = 0; i < 3; ++i) result.fPartial[i] = 20.0f + static_cast<float>(i);
  for (int i = 0; i < SNetRaceResult::kLaps; ++i) {
    result.fLapEndRaceTime[i] = 61.0f * static_cast<float>(i + 1);
    result.fLapTimeHistory[i] = 61.0f + 0.25f * static_cast<float>(i);
  }
  result.fDistanceFromEnd = 0.0f;
  result.fRealDistanceFromEnd = 12.5f;
  result.m_FinishedValue = 0xDEADBEEFu;
  result.iLap = 3;
  result.iPos = 2;
  result.bFinish = true;
  result.bFinishedOnTrack = true;
  result.m_Key.m_PlayerId = 0x0102030405060708ull;
  result.m_Key.m_AI = 1;
  result.fDistanceRun = 4321.0f;
  result.m_CustomCount = 2;
  for (int v = 0; v < 2; ++v) {
    // The two custom values hold the bytes 0 to 31 in sequence, so a shift by one byte or one
    // value shows.
    for (int b = 0; b < 16; ++b) result.m_CustomValues[v][b] = static_cast<KIV::uint8>(v * 16 + b);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------------
// Wire formats

struct RoundTripCase {
  const char* name;
  // Records are made by functions because each case needs fresh objects: a filled one, and empty
  // ones that are read into, for the complete copy and for the cut one.
  std::function<std::unique_ptr<NET::SerializableInterface>()> make;     // a filled record
  std::function<std::unique_ptr<NET::SerializableInterface>()> makeEmpty;
  KIV::uint32 bits;  // on the wire, without the id
};

template <class T>
std::unique_ptr<NET::SerializableInterface> Empty() {
  return std::make_unique<T>();
}

TEST(NetRaceMessagesTest, EveryRecordReadsBackBitForBitAndRefusesATruncatedCopy) {
  // The sizes are given as sums to show the layout. The box is one AI bit and a 64-bit id, 65
  // bits. The ownership table is a 32-bit count, one bit for each of its three rows, and 64 + 8 +
  // 64 bits for the single AI row, 171 in all.
  const std::vector<RoundTripCase> cases = {
      {"race result, two custom values",
       [] { return std::make_unique<SNetRaceResult>(SampleResult()); }, Empty<SNetRaceResult>, SNetRaceResult::kBaseBits + 2 * 128},
      {"race result, none",
       [] {
         auto result = std::make_unique<SNetRaceResult>(SampleResult());
         result->m_CustomCount = 0;
         return result;
       },
       Empty<SNetRaceResult>, 183 * 8 + 3},
      {"sector",
       [] {
         auto sector = std::make_unique<SNetSectorResult>();
         sector->m_Checkpoint = 2;
         sector->m_EventTime = 41.5f;
         sector->fRaceTime = 102.75f;
         sector->fDistanceFromEnd = 800.0f;
         sector->m_Key.m_PlayerId = 0x55;
         return sector;
       },
       Empty<SNetSectorResult>, 32 * 8},
      {"lap, reset index -1",
       [] {
         auto lap = std::make_unique<SNetLapResult>();
         lap->m_Lap = -1;
         lap->m_LapTime = 59.125f;
         lap->m_LapEndRaceTime = 120.0f;
         lap->m_Key.m_PlayerId = 0x66;
         lap->m_Key.m_AI = 1;
         lap->m_Valid = 1;
         return lap;
       },
       Empty<SNetLapResult>, 29 * 8},
      {"start time",
       [] {
         auto start = std::make_unique<ONLINE::MsgRaceStartTime>();
         start->m_SentAt = 1000;
         start->m_DelayMs = 2000;
         start->m_InitialEnd = 4034;
         start->m_LightsOut = 9010;
         start->m_Seed = 0x12345678u;
         return start;
       },
       Empty<ONLINE::MsgRaceStartTime>, 20 * 8},
      {"box",
       [] {
         auto box = std::make_unique<ONLINE::MsgRaceBox>();
         box->m_AI = true;
         box->m_PlayerId = 0xFEDCBA9876543210ull;
         return box;
       },
       Empty<ONLINE::MsgRaceBox>, 65},
      {"finish lap",
       [] {
         auto laps = std::make_unique<ONLINE::MsgRaceFinishLap>();
         laps->m_FinishLap = 5;
         return laps;
       },
       Empty<ONLINE::MsgRaceFinishLap>, 32},
      {"AI ownership, one AI of three",
       [] {
         auto table = std::make_unique<ONLINE::NetAIOwnershipTable>();
         table->m_Count = 3;
         table->m_Rows[1].m_AI = true;
         table->m_Rows[1].m_CreationOwner = 0x1111;
         table->m_Rows[1].m_Serial = 7;
         table->m_Rows[1].m_NewOwner = 0x2222;
         return table;
       },
       Empty<ONLINE::NetAIOwnershipTable>, 32 + 3 + 64 + 8 + 64},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = c.make();
    NET::BitStream written;
    record->Serialize(written);
    ASSERT_FALSE(written.HasFailed());
    EXPECT_EQ(written.GetLength(), c.bits);

    Bytes bytes = StreamBytes(written);
    auto back = c.makeEmpty();
    NET::BitStream reader;
    reader.SetBuffer(bytes.data(), static_cast<KIV::uint32>(bytes.size()));
    back->Deserialize(reader);
    ASSERT_FALSE(reader.HasFailed());
    // The copy is checked by writing it again and comparing the bytes, which covers every field on
    // the wire without an equality operator for each record type. It relies on the records being
    // filled with values other than their defaults.
    NET::BitStream again;
    back->Serialize(again);
    EXPECT_EQ(StreamBytes(again), bytes);
    EXPECT_EQ(again.GetLength(), c.bits);

    // One byte short of the record.
    Bytes cut(bytes.begin(), bytes.end() - (c.bits % 8 == 0 ? 1 : 2));
    // The cut always leaves fewer bits than the record needs. A start time of 160 bits keeps 19 of
    // its 20 bytes; a box of 65 bits keeps 7 of its 9. The reader must report this through
    // HasFailed, which is the sole sign a caller gets.
    auto partial = c.makeEmpty();
    NET::BitStream shortReader;
    shortReader.SetBuffer(cut.data(), static_cast<KIV::uint32>(cut.size()));
    partial->Deserialize(shortReader);
    EXPECT_TRUE(shortReader.HasFailed());
  }
}

TEST(NetRaceMessagesTest, FieldsLandWhereTheLayoutPutsThem) {
  SNetRaceResult result = SampleResult();
  NET::BitStream stream;
  ASSERT_TRUE(ONLINE::WriteRaceMessage(ONLINE::kMsgRaceResult, result, stream));
  const Bytes bytes = StreamBytes(stream);
  ASSERT_GE(bytes.size(), 9u);
  // The message id is the first byte, and the record starts right after it without padding. All
  // offsets below therefore have one added.
  EXPECT_EQ(bytes[0], 138);
  float raceTime = 0.0f;
  // The float is put together from single bytes, lowest first, so the check fixes the byte order
  // on the wire and does not depend on the machine running the test.
  KIV::uint32 bits = static_cast<KIV::uint32>(bytes[1]) | static_cast<KIV::uint32>(bytes[2]) << 8 |
                     static_cast<KIV::uint32>(bytes[3]) << 16 | static_cast<KIV::uint32>(bytes[4]) << 24;
  std::memcpy(&raceTime, &bits, sizeof(raceTime));
  EXPECT_EQ(raceTime, 184.25f);
  // iLap sits after the id, 40 floats and the finished word.
  EXPECT_EQ(bytes[1 + 160], 3);
  EXPECT_EQ(bytes[1 + 161], 2);

  // The empty result each entry starts with.
  SNetRaceResult empty;
  // The distances start very large and not at zero, since a distance of zero is what a rider who
  // has finished has.
  EXPECT_EQ(empty.fDistanceFromEnd, 999999.0f);
  EXPECT_EQ(empty.fRealDistanceFromEnd, 999999.0f);
  EXPECT_EQ(empty.fRaceTime, 0.0f);
  EXPECT_EQ(empty.m_CustomCount, 0);
}

// The record with a custom-value count of n (past the four it may hold too) and n values after it.
void WriteWithCustomCount(const SNetRaceResult& result, int n, NET::BitStream& out) {
  SNetRaceResult copy = result;
  // The record itself cannot hold five values, so it is written with none and the count is forged.
  // With none, the count is the last eight bits of kBaseBits; everything before it is copied, then
  // n and 16 bytes for each value follow.
  copy.m_CustomCount = 0;
  NET::BitStream body;
  copy.Serialize(body);
  out.WriteBits(body.GetData(), SNetRaceResult::kBaseBits - 8);
  out.WriteUInt8(static_cast<KIV::uint8>(n));
  for (int i = 0; i < n * 16; ++i) out.WriteUInt8(static_cast<KIV::uint8>(i));
}

TEST(NetRaceMessagesTest, CountsPastTheRecordFailTheStream) {
  // Four is the largest count the record holds and five the first beyond it. The stream really
  // contains all the bytes announced, so a failure for five comes from the count and not from a
  // lack of data.
  for (int n : {4, 5}) {
    SCOPED_TRACE(n);
    NET::BitStream written;
    WriteWithCustomCount(SampleResult(), n, written);
    Bytes bytes = StreamBytes(written);
    NET::BitStream reader;
    reader.SetBuffer(bytes.data(), static_cast<KIV::uint32>(bytes.size()));
    SNetRaceResult back;
    back.Deserialize(reader);
    EXPECT_EQ(reader.HasFailed(), n > SNetRaceResult::kMaxCustomValues);
    // After a refused count the record says 0, so code that loops over the custom values cannot
    // run past the array.
    EXPECT_EQ(back.m_CustomCount, n > SNetRaceResult::kMaxCustomValues ? 0 : n);
    if (n == 4) {
      // The bytes are numbered through all values, so the last byte of the fourth one is 3 * 16 +
      // 15 = 63.
      EXPECT_EQ(back.m_CustomValues[3][15], 63);
    }
  }

  ONLINE::NetAIOwnershipTable table;
  NET::BitStream rows;
  // The 13 rows are present, one bit each for a rider who is no AI. The stream is long enough for
  // its count, so it is the count itself that the table refuses, and it stays empty.
  rows.WriteUInt32(13);
  for (int i = 0; i < 13; ++i) rows.WriteBit(false);
  Bytes rowBytes = StreamBytes(rows);
  NET::BitStream rowReader;
  rowReader.SetBuffer(rowBytes.data(), static_cast<KIV::uint32>(rowBytes.size()));
  table.Deserialize(rowReader);
  EXPECT_TRUE(rowReader.HasFailed());
  EXPECT_EQ(table.m_Count, 0);
}

// ---------------------------------------------------------------------------------------------------
// Managers over loopback sessions

struct RacePeer {
  // Riders past `vehicles` (all when -1) are phantoms.
  RacePeer(Peer& machine, const std::vector<KIV::uint64>& riders, KIV::uint64 localId, int vehicles = -1)
      : peer(&machine), settings(MakeSettings(riders, localId, vehicles)), race(*settings) {
    // All machines of a test live in one process. While a manager is made and started, its own
    // machine's table is put in place so that its listeners are registered there; the table is
    // taken away again so that the next machine's listeners don't land in it.
    NET::SetMessageListenerTableForTests(&machine.table);
    manager = std::make_unique<NetRaceMng>(machine.session.get(), &race);
    manager->Start(*settings);
    NET::SetMessageListenerTableForTests(nullptr);
  }
  // The manager was given pointers to the race and the session, so it goes first, before the race
  // and the settings it works on.
  ~RacePeer() { manager.reset(); }

  static CAbsRaceSettings* MakeSettings(const std::vector<KIV::uint64>& riders, KIV::uint64 localId, int vehicles) {
    auto* made = MemNew<CAbsRaceSettings>();
    for (KIV::uint64 id : riders) {
      auto* cfg = MemNew<CVehicleCfg>();
      const bool ai = IsAIRider(id);
      // The flags depend on which machine the settings are for. An AI rider is marked the same on
      // all of them; a human is plain on his own machine and carries the remote flag on the
      // others. The rider list is in the same order everywhere, so vehicle indices agree.
      cfg->Flags = ai ? CVehicleCfg::kFlagAI : (id == localId ? CVehicleCfg::kFlagHuman
                                                              : CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote);
      cfg->m_PlayerInfo.m_ParticipantKey = id;
      cfg->m_PlayerInfo.m_bComputerControlled = ai;
      cfg->m_PlayerInfo.LocalPlayer = id == localId;
      cfg->ParticipantHash = ParticipantId::ParticipantIdFromGuid(id);
      made->Partecipant.PushBack(cfg);
    }
    // With -1 every rider has a vehicle. A smaller number leaves the riders behind it without one:
    // two riders and one vehicle make rider 1 a phantom.
    made->NumVehicles = vehicles < 0 ? static_cast<int>(riders.size()) : vehicles;
    return made;
  }

  // The index doubles as the index of the manager's entry and of the race's results. It is -1 for
  // a rider not in this race, which Results does not check, so callers must pass a rider they
  // started the race with.
  int VehicleOf(KIV::uint64 id) const {
    for (int i = 0; i < settings->Partecipant.Count(); ++i) {
      if (settings->Partecipant[i]->m_PlayerInfo.m_ParticipantKey == id) return i;
    }
    return -1;
  }
  CAbsVehicleResults& Results(KIV::uint64 id) { return race.Results(VehicleOf(id)); }

  // The rider of this machine closes a lap of that time.
  void Lap(KIV::uint64 id, float time) {
    // The results are changed first and the manager is told afterwards, as it reads the lap from
    // the race's record. Laps of 61.25 and 61 give end times of 61.25 and 122.25; the second is
    // also the race time, and iLap ends at 2.
    CAbsVehicleResults& results = Results(id);
    const int index = results.iLap;
    results.fLapTimeHistory[index] = time;
    results.m_LapEndRaceTime[index] = (index > 0 ? results.m_LapEndRaceTime[index - 1] : 0.0f) + time;
    results.fRaceTime = results.m_LapEndRaceTime[index];
    results.iLap = index + 1;
    CAbsRace::EndLapEventParams params(VehicleOf(id));
    params.lap = index + 1;
    // The manager is called directly. Raising the event would go through the process-wide registry
    // and reach the managers of all machines in the test.
    manager->OnPostEndLap(params);
  }
  void Checkpoint(KIV::uint64 id, int checkpoint, float lapTime) {
    CAbsRace::CheckpointEventParams params(VehicleOf(id));
    params.checkpoint = checkpoint;
    params.checkpointLapTime = lapTime;
    manager->OnPassedCheckpoint(params);
  }
  void Finish(KIV::uint64 id, float bestLap) {
    // The best lap and the distance must be in place before the call, because the result that goes
    // out is made from this record.
    CAbsVehicleResults& results = Results(id);
    results.fBestLap = bestLap;
    results.fDistanceFromEnd = 0.0f;
    CAbsRace::VehicleEventParams params(VehicleOf(id));
    manager->OnPreFinished(params);
  }

  Peer* peer;
  struct SettingsDelete {
    void operator()(CAbsRaceSettings* s) const { MemDelete(s); }
  };
  // The order of these members matters: the race is built from the settings in the initialiser
  // list, so the settings have to be declared before it. They come from MemNew and need MemDelete,
  // hence the deleter of their own.
  std::unique_ptr<CAbsRaceSettings, SettingsDelete> settings;
  FakeNetRace race;
  std::unique_ptr<NetRaceMng> manager;
};

// What a player reads off the results table for a rider.
struct Standing {
  float raceTime;
  float bestLap;
  int lap;
  bool finished;
  bool disconnected;
  float laps[3];
  // The comparison is exact, also for the floats. That is right here, because a time is sent as
  // its full bit pattern and must arrive unchanged.
  bool operator==(const Standing&) const = default;
};

Standing StandingOf(const CAbsVehicleResults& r) {
  return {r.fRaceTime, r.fBestLap, r.iLap, r.bFinish, r.bDisconnected, {r.fLapTimeHistory[0], r.fLapTimeHistory[1], r.fLapTimeHistory[2]}};
}

class NetRaceLoopbackTest : public LoopbackSessionTest {
 protected:
  void SetUp() override {
    SessionLoopback::LoopbackSessionTest::SetUp();
    // Every test starts with the host and one client in the session. A third machine joins only in
    // the tests that need it, and it has to do so before StartRace, which makes one racer for each
    // joined peer.
    Join(*client);
  }
  void TearDown() override {
    // The racers' managers hold pointers to the sessions of the base fixture, so they are
    // destroyed before it takes those down.
    racers.clear();
    SessionLoopback::LoopbackSessionTest::TearDown();
  }
  void StartRace(const std::vector<KIV::uint64>& riders, int vehicles = -1) {
    for (Peer* peer : m_joined) racers.push_back(std::make_unique<RacePeer>(*peer, riders, peer->Id(), vehicles));
    // The state changes after all managers exist, so each of them is already listening when its
    // session enters the game.
    SetState(ONLINE::kMMInGame);
  }
  // The online race's results-final step on every machine: once results are final, the remote
  // results go into the race and the host sends the final table.
  void CloseResults() {
    std::vector<RacePeer*> closed;
    // Twice: the clients' results turn final when the host's table arrives.
    for (int pass = 0; pass < 2; ++pass) {
      for (auto& racer : racers) {
        // Each machine closes its results once. The list keeps a machine that was already final in
        // the first pass from applying and sending them a second time in the next one.
        if (!racer->manager->AreResultsFinal() || std::find(closed.begin(), closed.end(), racer.get()) != closed.end()) {
          continue;
        }
        closed.push_back(racer.get());
        racer->manager->ApplyRemoteResults();
        racer->manager->BroadcastAllResults();
      }
      loop.Pump();
    }
  }
  RacePeer& RacerOf(KIV::uint64 id) {
    for (auto& racer : racers) {
      if (racer->peer->Id() == id) return *racer;
    }
    // A reference has to be returned even when the id is unknown, so the test is marked failed and
    // the first racer stands in. An unknown id is a mistake in the test.
    ADD_FAILURE() << "no racer";
    return *racers.front();
  }
  std::vector<std::unique_ptr<RacePeer>> racers;
};

TEST_F(NetRaceLoopbackTest, PeersAgreeOnTheHostAndTheirEntries) {
  StartRace({kHostId, kClientId, kAIRider});
  for (auto& racer : racers) {
    SCOPED_TRACE(racer->peer->Id());
    NetRaceMng& manager = *racer->manager;
    EXPECT_EQ(manager.IsHost(), racer->peer->Id() == kHostId);
    EXPECT_EQ(manager.GetHostId(), kHostId);
    ASSERT_NE(manager.GetHostEntry(), nullptr);
    EXPECT_EQ(manager.GetHostEntry()->m_Id.m_PlayerId, kHostId);
    ASSERT_NE(manager.GetLocalEntry(), nullptr);
    EXPECT_EQ(manager.GetLocalEntry()->m_Id.m_PlayerId, racer->peer->Id());
    EXPECT_EQ(manager.GetEntryCount(), 3);
    // The AI rider is replicated by the host's machine.
    const NetRaceMng::Entry* ai = manager.GetEntry(2);
    // The replication key is made of the owning machine and a serial number. The host's own rider
    // has serial 0 on that machine, so the AI rider it also looks after gets 1. The key is the
    // same on the client, which is how both sides name the same rider.
    ASSERT_NE(ai, nullptr);
    EXPECT_TRUE(ai->IsAI());
    EXPECT_EQ(ai->m_SyncKey.m_uOwnerId, kHostId);
    EXPECT_EQ(ai->m_SyncKey.m_uSerialWord, 1u);
    EXPECT_EQ(manager.IsOwnedLocally(*ai), racer->peer->Id() == kHostId);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(manager.GetEntry(i)->IsConnected());
  }
}

TEST_F(NetRaceLoopbackTest, ThreePeersSeeTheSameLapsSectorsAndResults) {
  Join(AddThird(), u"Third Theo");
  StartRace({kHostId, kClientId, kThirdId, kAIRider});
  RacePeer& host = RacerOf(kHostId);
  RacePeer& carla = RacerOf(kClientId);
  RacePeer& theo = RacerOf(kThirdId);

  // Laps go from a client to the host, who forwards them; sectors go to everybody directly.
  carla.Checkpoint(kClientId, 0, 20.5f);
  carla.Lap(kClientId, 61.25f);
  host.Lap(kHostId, 60.75f);
  host.Lap(kAIRider, 63.0f);
  theo.Lap(kThirdId, 62.0f);
  // Nothing is delivered until the loopback is pumped. The calls above only queue their messages,
  // and a message that some machine turned down would show in loop.refused.
  loop.Pump();
  EXPECT_EQ(loop.refused, 0);
  for (auto& racer : racers) {
    SCOPED_TRACE(racer->peer->Id());
    EXPECT_EQ(racer->Results(kClientId).fLapTimeHistory[0], 61.25f);
    EXPECT_EQ(racer->Results(kHostId).fLapTimeHistory[0], 60.75f);
    EXPECT_EQ(racer->Results(kAIRider).fLapTimeHistory[0], 63.0f);
    EXPECT_EQ(racer->Results(kThirdId).fLapTimeHistory[0], 62.0f);
  }
  // The checkpoint reached the host and the third machine, written into the rider's record.
  EXPECT_EQ(theo.Results(kClientId).fPartialLapTime[0], 20.5f);
  EXPECT_EQ(host.race.remoteCheckpoints.size(), 1u);
  // A remote lap is published on every other machine, lap numbers from 1.
  ASSERT_FALSE(theo.race.remoteLaps.empty());
  EXPECT_EQ(theo.race.remoteLaps.front().second, 1);

  for (int lap = 1; lap < 3; ++lap) {
    carla.Lap(kClientId, 61.0f);
    host.Lap(kHostId, 60.0f + static_cast<float>(lap));
    host.Lap(kAIRider, 64.0f);
    theo.Lap(kThirdId, 62.5f);
  }
  loop.Pump();
  // The host finishes alone first, and the others follow after a pump. This separates the start of
  // the extra time from the end of the race.
  host.Finish(kHostId, 60.75f);
  loop.Pump();
  // The first finisher starts the extra time on every machine that hears of him.
  for (auto& racer : racers) EXPECT_EQ(racer->race.extraTimeStarts, 1);
  carla.Finish(kClientId, 61.0f);
  theo.Finish(kThirdId, 62.0f);
  loop.Pump();
  // Three humans have finished but the AI rider has not. He counts like everyone else, so the
  // results stay open even on the host.
  EXPECT_FALSE(host.manager->AreResultsFinal());
  host.Finish(kAIRider, 63.0f);
  loop.Pump();
  EXPECT_TRUE(host.manager->AreResultsFinal());
  // A client does not decide for itself that the race is over. It has heard of every finisher by
  // now and still waits for the host's final table.
  EXPECT_FALSE(carla.manager->AreResultsFinal());
  CloseResults();
  EXPECT_EQ(loop.refused, 0);

  // Everybody finished: the host closed the results and sent them; the standings agree.
  for (auto& racer : racers) {
    SCOPED_TRACE(racer->peer->Id());
    EXPECT_TRUE(racer->manager->AreResultsFinal());
    EXPECT_GE(racer->race.resultsComplete, 1);
    for (KIV::uint64 id : {kHostId, kClientId, kThirdId, kAIRider}) {
      // Each rider's standing is compared with the one on the machine that rode him, which is the
      // source of the numbers. The AI rider has no machine of his own and is compared with the
      // host's.
      EXPECT_EQ(StandingOf(racer->Results(id)), StandingOf(RacerOf(id == kAIRider ? kHostId : id).Results(id)))
          << std::hex << id;
      EXPECT_TRUE(racer->Results(id).bFinish);
      EXPECT_FALSE(racer->Results(id).bDisconnected);
    }
  }
  EXPECT_EQ(theo.Results(kClientId).fRaceTime, carla.Results(kClientId).fRaceTime);
  EXPECT_EQ(host.manager->GetFinished().size(), 4u);
}

TEST_F(NetRaceLoopbackTest, TheHostLeavesAndTheNewHostClosesTheResults) {
  Join(AddThird(), u"Third Theo");
  StartRace({kHostId, kClientId, kThirdId});
  RacePeer& carla = RacerOf(kClientId);
  RacePeer& theo = RacerOf(kThirdId);
  EXPECT_FALSE(carla.manager->IsHost());

  // The session moves to the client when the host's machine goes.
  for (Peer* peer : {client.get(), third.get()}) peer->matchMaker.m_hostId = kClientId;
  Leave(*host);
  loop.Pump();
  EXPECT_TRUE(carla.manager->IsHost());
  EXPECT_FALSE(theo.manager->IsHost());
  EXPECT_EQ(theo.manager->GetHostId(), kClientId);
  for (RacePeer* racer : {&carla, &theo}) {
    const CAbsVehicleResults& gone = racer->Results(kHostId);
    // A rider who leaves before finishing is given a result of -1 seconds, marked disconnected and
    // finished. Counting him as finished lets the remaining riders complete the results without
    // him.
    EXPECT_EQ(gone.fRaceTime, -1.0f);
    EXPECT_TRUE(gone.bDisconnected);
    EXPECT_TRUE(gone.bFinish);
    EXPECT_FALSE(racer->manager->GetEntry(0)->IsConnected());
    ASSERT_EQ(racer->race.deactivated.size(), 1u);
    // A made-up result never starts the extra time.
    EXPECT_EQ(racer->race.extraTimeStarts, 0);
  }

  carla.Lap(kClientId, 61.0f);
  theo.Lap(kThirdId, 62.0f);
  loop.Pump();
  // This lap shows that the third machine reports to the client now, as the old host is no longer
  // there to pass it on.
  EXPECT_EQ(carla.Results(kThirdId).fLapTimeHistory[0], 62.0f);
  carla.Finish(kClientId, 61.0f);
  theo.Finish(kThirdId, 62.0f);
  loop.Pump();
  CloseResults();
  for (RacePeer* racer : {&carla, &theo}) {
    SCOPED_TRACE(racer->peer->Id());
    EXPECT_TRUE(racer->manager->AreResultsFinal());
    for (KIV::uint64 id : {kHostId, kClientId, kThirdId}) {
      EXPECT_EQ(StandingOf(racer->Results(id)), StandingOf(carla.Results(id))) << std::hex << id;
    }
  }
}

TEST_F(NetRaceLoopbackTest, ARiderWhoFinishedAndLeftKeepsHisResult) {
  Join(AddThird(), u"Third Theo");
  StartRace({kHostId, kClientId, kThirdId});
  RacePeer& host = RacerOf(kHostId);
  RacePeer& theo = RacerOf(kThirdId);
  RacerOf(kClientId).Lap(kClientId, 61.0f);
  RacerOf(kClientId).Finish(kClientId, 61.0f);
  loop.Pump();
  // The standing is noted after the finish and before the departure, with the connected state
  // checked. The comparison below then proves that leaving changes neither the times nor the
  // disconnected mark; only the entry shows that he is gone.
  const Standing finished = StandingOf(host.Results(kClientId));
  ASSERT_TRUE(finished.finished);
  ASSERT_FALSE(finished.disconnected);
  Leave(*client);
  loop.Pump();
  for (RacePeer* racer : {&host, &theo}) {
    SCOPED_TRACE(racer->peer->Id());
    EXPECT_EQ(StandingOf(racer->Results(kClientId)), finished);
    EXPECT_FALSE(racer->manager->GetEntry(1)->IsConnected());
  }
  // One finisher: the other two still ride.
  EXPECT_FALSE(host.manager->AreResultsFinal());
  EXPECT_EQ(host.manager->GetFinished().size(), 1u);
}

TEST_F(NetRaceLoopbackTest, TheClosingTimerMakesUpTheMissingResultsOnTheHost) {
  StartRace({kHostId, kClientId});
  RacePeer& host = RacerOf(kHostId);
  RacePeer& carla = RacerOf(kClientId);
  host.Finish(kHostId, 60.0f);
  loop.Pump();
  // The race's own note starts the closing timer of 15 seconds. The host has finished and the
  // client has not, so nothing else can close the results.
  host.race.Notify(NetRaceMng::kNoteExtraTimeEnded, 0);
  // 899 frames are 14.98 seconds, just short of the limit. Two frames follow and not one, since
  // adding up 1/60 in floats may end slightly under 15.
  for (int i = 0; i < 60 * 15 - 1; ++i) host.manager->ApplyReceivedStates(1.0f / 60);
  EXPECT_FALSE(host.manager->AreResultsFinal());
  for (int i = 0; i < 2; ++i) host.manager->ApplyReceivedStates(1.0f / 60);
  CloseResults();
  EXPECT_TRUE(host.manager->AreResultsFinal());
  // The late rider is out of the classification on the host; his own machine keeps its record of
  // his race and holds the host's verdict in his entry.
  EXPECT_EQ(host.Results(kClientId).fRaceTime, -1.0f);
  EXPECT_TRUE(host.Results(kClientId).bDisconnected);
  EXPECT_EQ(carla.manager->GetLocalEntry()->m_Result.fRaceTime, -1.0f);
  EXPECT_FALSE(carla.Results(kClientId).bDisconnected);
  EXPECT_TRUE(carla.manager->AreResultsFinal());
  EXPECT_EQ(StandingOf(carla.Results(kHostId)), StandingOf(host.Results(kHostId)));
}

TEST_F(NetRaceLoopbackTest, PauseAndBoxReachTheOtherPeer) {
  StartRace({kHostId, kClientId});
  RacePeer& host = RacerOf(kHostId);
  RacePeer& carla = RacerOf(kClientId);
  host.manager->OnAllReadyToStart();
  carla.manager->OnAllReadyToStart();

  carla.manager->PauseLocal();
  loop.Pump();
  EXPECT_TRUE(carla.race.localHalted);
  EXPECT_TRUE(carla.race.Saw(NetRaceMng::kNoteLocalPause));
  EXPECT_TRUE(host.manager->GetEntry(1)->Has(NetRaceMng::kFlagHalted));
  ASSERT_FALSE(host.race.collisions.empty());
  // The pairs are the vehicle and whether it collides: a halted rider is switched off with {1, 0}
  // and comes back with {1, 1}. The last entry is looked at because other changes may have been
  // recorded before it.
  EXPECT_EQ(host.race.collisions.back(), (std::pair<int, int>{1, 0}));
  carla.manager->ResumeLocal();
  loop.Pump();
  EXPECT_FALSE(host.manager->GetEntry(1)->Has(NetRaceMng::kFlagHalted));
  EXPECT_EQ(host.race.collisions.back(), (std::pair<int, int>{1, 1}));

  // The client rides vehicle 1 on both machines, so the index used for his pit calls is also the
  // one the host records.
  CAbsRace::VehicleEventParams pit(1);
  carla.manager->OnEnterPit(pit);
  loop.Pump();
  EXPECT_TRUE(host.manager->GetEntry(1)->Has(NetRaceMng::kFlagInBox));
  EXPECT_EQ(host.race.boxed, std::vector<int>{1});
  carla.manager->OnExitPit(pit);
  loop.Pump();
  EXPECT_FALSE(host.manager->GetEntry(1)->Has(NetRaceMng::kFlagInBox));
  // A human rider after the start comes back with mode 2.
  ASSERT_EQ(host.race.backOnTrack.size(), 1u);
  EXPECT_EQ(host.race.backOnTrack[0], (std::pair<int, int>{1, 2}));

  // The grid flag and the laps to finish.
  carla.peer->session->Notify(NetRaceMng::kNoteOnGrid, 0);
  loop.Pump();
  EXPECT_TRUE(host.manager->GetEntry(1)->Has(NetRaceMng::kFlagOnGrid));
  EXPECT_EQ(carla.manager->GetPhase(), NetRaceMng::kPhaseStartSync);
  host.race.finishLap = 2;
  host.manager->BroadcastLapCount();
  loop.Pump();
  EXPECT_EQ(carla.race.finishLap, 2);
  EXPECT_TRUE(carla.race.Saw(NetRaceMng::kNoteFinishLap));
  EXPECT_EQ(loop.refused, 0);
}

TEST_F(NetRaceLoopbackTest, TheSessionsGameEndClosesTheManager) {
  StartRace({kHostId, kClientId});
  RacePeer& carla = RacerOf(kClientId);
  NoteRecorder notes;
  carla.manager->AddObserver(&notes);
  carla.peer->session->Notify(ONLINE::kNoteGameEnded, 0);
  EXPECT_TRUE(carla.manager->IsSessionOver());
  EXPECT_TRUE(notes.Saw(NetRaceMng::kNoteSessionOver, 0));
  // The recorder is a local object, while the manager lives until TearDown. It must be taken off
  // the observer list before it goes out of scope.
  carla.manager->RemoveObserver(&notes);
}

// A replicated rider whose state is one 16-bit value.
class RiderObject : public Synchronizable {
 public:
  RiderObject(const SynchronizableKey& key, KIV::uint64 owner) : Synchronizable(key, owner) {}
  // Write puts the header in front of the value but Read takes the value alone. By then the header
  // has been used to find the object, so reading it here as well would eat into the data.
  bool Write(NET::BitStream& stream, KIV::int32) override {
    WriteHeader(stream);
    return stream.WriteUInt16(value);
  }
  bool Read(const NET::BitStream& stream, KIV::int32) override {
    value = stream.ReadUInt16();
    ++reads;
    return !stream.HasFailed();
  }
  void OnSent(int destination, const KIV::GVector3& position) override {
    Synchronizable::OnSent(destination, position);
    // The period is set after the base class has recorded the send. At 0.2 s a rider is due again
    // after 12 frames of 1/60, which gives the number of reads the batch test expects.
    SetPeriod(destination, 0.2f);
  }
  KIV::uint16 value = 0;
  int reads = 0;
};

// Makes a rider object per entry and lends the transport a fixed allowance.
class RiderReplication : public SyncServices::ISyncTransportAccess {
 public:
  RiderReplication() {
    // The maker has to be in place before StartRace, because the managers make their riders'
    // objects when they start. The pointers kept in "made" do not own anything; the objects belong
    // to the managers.
    NetRaceMng::SetObjectMakerForTests([this](const SynchronizableKey& key, KIV::uint64 owner) {
      auto object = std::make_unique<RiderObject>(key, owner);
      made.push_back(object.get());
      return std::unique_ptr<Synchronizable>(std::move(object));
    });
    SyncServices::SetSyncTransportAccess(this);
  }
  ~RiderReplication() override {
    // The maker captures this object, so it must be withdrawn before the object goes. The same
    // holds for the transport access, which is the object itself.
    NetRaceMng::SetObjectMakerForTests(nullptr);
    SyncServices::SetSyncTransportAccess(nullptr);
  }
  KIV::int32 GetSendAllowance(float) override { return 4000; }
  std::vector<RiderObject*> made;
};

TEST_F(NetRaceLoopbackTest, StateBatchesGoToTheOtherHumanAndAreReadThere) {
  RiderReplication replication;
  StartRace({kHostId, kClientId, kAIRider});
  ASSERT_EQ(replication.made.size(), 6u);  // three riders on each machine
  RacePeer& host = RacerOf(kHostId);
  RacePeer& carla = RacerOf(kClientId);
  // An object is looked up by the machine that created it and its serial, with the same key on
  // both sides. Serial 0 is that machine's own rider and 1 the AI rider on the host.
  auto objectOf = [](RacePeer& racer, KIV::uint64 creator, KIV::uint64 serial) {
    return static_cast<RiderObject*>(racer.manager->GetSynchronizer().FindObject(SynchronizableKey{creator, serial}));
  };
  RiderObject* hostRider = objectOf(host, kHostId, 0);
  RiderObject* hostAI = objectOf(host, kHostId, 1);
  RiderObject* carlasCopy = objectOf(carla, kHostId, 0);
  RiderObject* carlasAI = objectOf(carla, kHostId, 1);
  ASSERT_TRUE(hostRider && hostAI && carlasCopy && carlasAI);
  EXPECT_TRUE(hostRider->IsOwnedLocally());
  EXPECT_FALSE(carlasCopy->IsOwnedLocally());
  hostRider->value = 0x1234;
  hostAI->value = 0x0A1A;

  // Before the start is agreed nothing goes out.
  for (auto& racer : racers) racer->manager->SendStates(1.0f / 60);
  loop.Pump();
  EXPECT_EQ(carlasCopy->reads, 0);

  for (auto& racer : racers) racer->manager->OnAllReadyToStart();
  // Batches are read once the local race has started.
  for (auto& racer : racers) racer->race.Notify(NetRaceMng::kNoteRaceChanged, ERaceState_RaceStarted);
  loop.Pump();
  for (int frame = 0; frame < 30; ++frame) {
    for (auto& racer : racers) {
      racer->manager->Update(1.0f / 60);
      racer->manager->SendStates(1.0f / 60);
    }
    loop.Pump();
  }
  EXPECT_EQ(loop.refused, 0);
  EXPECT_EQ(carlasCopy->value, 0x1234);
  EXPECT_EQ(carlasAI->value, 0x0A1A);
  // Every 0.2 s: three batches in half a second.
  EXPECT_GE(carlasCopy->reads, 2);
  EXPECT_LE(carlasCopy->reads, 3);
  // The host reads the client's rider the same way.
  EXPECT_GT(objectOf(host, kClientId, 0)->reads, 0);
}

// The AI rider does not count as somebody to send to. The host is ready and has both objects to
// replicate, yet its queue stays empty for half a second.
TEST_F(NetRaceLoopbackTest, ARaceWithASingleHumanSendsNoStates) {
  RiderReplication replication;
  StartRace({kHostId, kAIRider});
  RacePeer& host = RacerOf(kHostId);
  host.manager->OnAllReadyToStart();
  for (int frame = 0; frame < 30; ++frame) {
    host.manager->Update(1.0f / 60);
    host.manager->SendStates(1.0f / 60);
  }
  EXPECT_TRUE(loop.m_queue.empty());
  loop.m_queue.clear();
}

// The phantom records of a race without real vehicles, as the host receives them: the client's
// rider moves, a record for a rider ridden here or not in the race is refused with a log line.
TEST_F(NetRaceLoopbackTest, PhantomRecordsMoveTheRemoteRiderAndNoOneElses) {
  // Only rider 0 has a real vehicle. Slot 1 of the host therefore holds the client's rider as a
  // phantom, while slot 0 stays without one because the host rides it.
  StartRace({kHostId, kClientId}, 1);
  RacePeer& host = RacerOf(kHostId);
  ONLINE::RemotePhantomTable& phantoms = host.manager->GetPhantoms();
  ASSERT_NE(phantoms.GetSlot(1)->m_pRider, nullptr);
  EXPECT_EQ(phantoms.GetSlot(0)->m_pRider, nullptr);
  for (auto& racer : racers) racer->manager->OnAllReadyToStart();
  for (auto& racer : racers) racer->race.Notify(NetRaceMng::kNoteRaceChanged, ERaceState_RaceStarted);
  loop.Pump();

  // The batch is written field by field as the receiver expects it: id, frame, creator with the
  // lowest byte first, serial and a count of two in three bits. The first state is complete; the
  // second is a difference from it.
  const auto batch = [](KIV::uint64 creator, KIV::uint8 serial, float x) {
    NET::BitStream s;
    s.WriteUInt8(Synchronizer::kStateBatchMessage);
    s.WriteUIntBits(200, Synchronizer::kFrameNumberBits);
    for (int i = 0; i < 8; ++i) s.WriteUInt8(static_cast<KIV::uint8>(creator >> (8 * i)));
    s.WriteUInt8(serial);
    s.WriteUIntBits(2, 3);
    PredictedState first;
    first.m_Position = {x, 3.0f, 40.0f};
    first.SetOrientation({0.0f, 0.0f, 0.0f, 1.0f});
    first.m_Frame = 210;
    first.SetScalar(900.0f);
    PredictedState second = first;
    second.m_Position.x += 5.0f;
    StateCodec::WriteFull(s, first, false);
    // The difference is taken from the quantised form of the first state, which is what the
    // receiver has after decoding. Taken from the exact values, the rounding of the first state
    // would be added to the second.
    StateCodec::WriteDelta(s, second, StateCodec::QuantiseFull(first, false), false);
    s.WriteUInt8(0);  // the batch's last byte is padding
    return Bytes(s.GetData(), s.GetData() + s.GetByteLength());
  };
  struct Case {
    const char* name;
    KIV::uint64 creator;
    const char* logged;  // null: taken
  };
  const Case cases[] = {
      {"the client's rider", kClientId, nullptr},
      {"the host's own rider", kHostId, "is ridden here"},
      {"a rider not in the race", 0xBAD, "is not in the race"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The phantoms go back to the grid in every case, so the states of the accepted batch cannot
    // be mistaken for something a later, refused one has stored.
    host.manager->GetPhantoms().PlaceOnGrid(5000.0f);
    std::vector<KIV::uint32> before;
    for (const auto& state : phantoms.GetSlot(1)->m_Buffer) before.push_back(state.Frame);
    const Bytes bytes = batch(c.creator, 0, 100.0f);
    SessionLogCapture capture;
    setenv("ZEPH_LOG", "/GAME/ONLINE/RACE", 1);
    KIV::LogContext::ReloadFilter();
    // The dispatcher takes the id apart from the payload, so the first byte is passed alone and
    // the rest follows from the next. The sender is the client in all three cases; what is refused
    // is the rider named in the record.
    host.peer->table.Dispatch(bytes[0], bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1), kClientId);
    const std::string log = capture.Take();
    std::vector<KIV::uint32> frames;
    for (const auto& state : phantoms.GetSlot(1)->m_Buffer) frames.push_back(state.Frame);
    if (c.logged == nullptr) {
      EXPECT_EQ(frames, (std::vector<KIV::uint32>{210, 220}));
      // Half-way between the two poses at frame 215.
      for (KIV::uint32 f = 200; f <= 215; ++f) phantoms.UpdateAll(f, 1.0f / 60);
      ONLINE::NetPhantomState target;
      ASSERT_TRUE(phantoms.Evaluate(*phantoms.GetSlot(1), 215, target));
      EXPECT_NEAR(target.Position.x, 102.5f, 0.01f);
    } else {
      EXPECT_EQ(frames, before);
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
  }
}

// ---------------------------------------------------------------------------------------------------
// AI riders shared out among the machines

class AIMigrationTest : public NetRaceLoopbackTest {
 protected:
  // The figure the host's peer mesh keeps for a player's link.
  void Link(KIV::uint64 id, int figure) { host->matchMaker.GetEntry(id)->m_LinkFigure = figure; }
  // The start is agreed: every machine's migration is armed and runs a frame.
  void ArmAndRun(int frames = 2) {
    // Migration is switched on for all machines before any of them runs a frame, so the host's
    // first handover does not meet a machine that is not ready for it.
    for (auto& racer : racers) racer->manager->EnableAIMigration();
    for (int f = 0; f < frames; ++f) {
      for (auto& racer : racers) racer->manager->Update(1.0f / 60);
      loop.Pump();
    }
  }
  // Who drives each rider, as this machine sees it.
  std::vector<KIV::uint64> Drivers(RacePeer& racer, const std::vector<KIV::uint64>& riders) {
    std::vector<KIV::uint64> drivers;
    // The answer comes from the manager's own view of each entry, in the order of the riders
    // given, so lists from two machines can be compared directly.
    for (KIV::uint64 id : riders) drivers.push_back(racer.manager->OwnerOf(*racer.manager->GetEntry(racer.VehicleOf(id))));
    return drivers;
  }
  // Every machine still in the race agrees with this one, and each rider's AI drives him on the
  // machine that owns him only.
  void ExpectDrivers(const std::vector<KIV::uint64>& riders, const std::vector<KIV::uint64>& expected) {
    for (auto& racer : racers) {
      // A racer stays in the list after its machine has left. Its view of the race is out of date
      // by then and must not be compared.
      if (std::find(m_joined.begin(), m_joined.end(), racer->peer) == m_joined.end()) continue;
      SCOPED_TRACE(racer->peer->Id());
      EXPECT_EQ(Drivers(*racer, riders), expected);
      for (size_t i = 0; i < riders.size(); ++i) {
        const int vehicle = racer->VehicleOf(riders[i]);
        // Ownership has to agree in three places: the race's driving switch, the replicated
        // object's owner flag and the synchronizer's set of owned objects. If they differed, a
        // rider would be sent by nobody or by two machines.
        const bool here = expected[i] == racer->peer->Id();
        // A rider never handed over keeps the driving he started with.
        const int switched = racer->race.DrivenHere(vehicle);
        if (switched >= 0) {
          EXPECT_EQ(switched, here ? 1 : 0) << "rider " << i;
        }
        // There is no object in tests without a RiderReplication, and the last two checks are then
        // left out.
        const Synchronizable* object = racer->manager->GetSynchronizer().FindObject(racer->manager->GetEntry(vehicle)->m_SyncKey);
        if (object != nullptr) {
          EXPECT_EQ(object->IsOwnedLocally(), here) << "rider " << i;
          EXPECT_EQ(racer->manager->GetSynchronizer().GetOwnedObjects().count(object->GetKey()), here ? 1u : 0u);
        }
      }
    }
  }
};

TEST_F(AIMigrationTest, TheHostSpreadsTheRidersByLinkAndLoadAndTheNewDriverSendsThem) {
  RiderReplication replication;
  const std::vector<KIV::uint64> ai = {AIRider(1), AIRider(2), AIRider(3), AIRider(4)};
  StartRace({kHostId, kClientId, ai[0], ai[1], ai[2], ai[3]});
  Link(kHostId, 3);
  Link(kClientId, 2);
  // Before the start is agreed every AI rider stays with the host.
  for (auto& racer : racers) racer->manager->Update(1.0f / 60);
  loop.Pump();
  ExpectDrivers(ai, {kHostId, kHostId, kHostId, kHostId});
  ArmAndRun();
  // The client scores 2 + 2 - 0 = 4 against the host's 3: the last two riders; then 2 against 3.
  ExpectDrivers(ai, {kHostId, kHostId, kClientId, kClientId});
  // No handover is still open: the client has taken the riders it was given, and the host is not
  // waiting for an answer.
  EXPECT_TRUE(RacerOf(kHostId).manager->GetAIMigration().GetPending().empty());

  // The client's machine now replicates its riders: what it sends is what the host shows.
  RacePeer& host = RacerOf(kHostId);
  RacePeer& carla = RacerOf(kClientId);
  auto objectOf = [](RacePeer& racer, KIV::uint64 rider) {
    return static_cast<RiderObject*>(
        racer.manager->GetSynchronizer().FindObject(racer.manager->GetEntry(racer.VehicleOf(rider))->m_SyncKey));
  };
  // The values are set after the handover, each on the machine that now drives the rider. The
  // change seen on the other side therefore comes from the new driver's batches.
  objectOf(carla, ai[3])->value = 0x0A04;
  objectOf(host, ai[0])->value = 0x0A01;
  for (auto& racer : racers) racer->manager->OnAllReadyToStart();
  for (auto& racer : racers) racer->race.Notify(NetRaceMng::kNoteRaceChanged, ERaceState_RaceStarted);
  loop.Pump();
  for (int frame = 0; frame < 30; ++frame) {
    for (auto& racer : racers) {
      racer->manager->Update(1.0f / 60);
      racer->manager->SendStates(1.0f / 60);
    }
    loop.Pump();
  }
  EXPECT_EQ(objectOf(host, ai[3])->value, 0x0A04);
  EXPECT_GT(objectOf(host, ai[3])->reads, 0);
  EXPECT_EQ(objectOf(carla, ai[0])->value, 0x0A01);
  // A machine reads no batch for a rider it drives itself.
  EXPECT_EQ(objectOf(carla, ai[3])->reads, 0);
}

TEST_F(AIMigrationTest, ThreeMachinesShareFiveRidersAndTheLeaversGoAgain) {
  Join(AddThird(), u"Third Theo");
  const std::vector<KIV::uint64> ai = {AIRider(1), AIRider(2), AIRider(3), AIRider(4), AIRider(5)};
  StartRace({kHostId, kClientId, kThirdId, ai[0], ai[1], ai[2], ai[3], ai[4]});
  ArmAndRun();
  // Equal links: the client (first of the best) takes two from the end, the third two, the host one.
  ExpectDrivers(ai, {kHostId, kThirdId, kThirdId, kClientId, kClientId});

  Leave(*third);
  loop.Pump();
  // The migration is armed again after the departure, and the frames that follow let the host hand
  // out the riders that came back to it.
  ArmAndRun();
  // Theo's two came back to the host and went to the client, who scored 2 - 2 = 0 against the
  // host's 0 - 1.
  ExpectDrivers(ai, {kHostId, kClientId, kClientId, kClientId, kClientId});
  for (KIV::uint64 id : ai) EXPECT_TRUE(RacerOf(kClientId).manager->GetEntry(RacerOf(kClientId).VehicleOf(id))->IsConnected());
}

TEST_F(AIMigrationTest, WhenTheHostLeavesTheNewHostTakesItsRiders) {
  Join(AddThird(), u"Third Theo");
  const std::vector<KIV::uint64> ai = {AIRider(1), AIRider(2)};
  StartRace({kHostId, kClientId, kThirdId, ai[0], ai[1]});
  Link(kHostId, 9);  // the host keeps both
  ArmAndRun();
  ExpectDrivers(ai, {kHostId, kHostId});
  for (Peer* peer : {client.get(), third.get()}) peer->matchMaker.m_hostId = kClientId;
  Leave(*host);
  loop.Pump();
  ArmAndRun();
  // Nobody drives a rider whose machine is gone.
  const std::vector<KIV::uint64> carlas = Drivers(RacerOf(kClientId), ai);
  for (KIV::uint64 driver : carlas) EXPECT_NE(driver, kHostId);
  ExpectDrivers(ai, carlas);
}

TEST_F(AIMigrationTest, InTheLastSecondsOfExtraTimeTheHostKeepsEveryRider) {
  struct Case {
    const char* name;
    float extraTime;
    std::vector<KIV::uint64> expected;
  };
  // The limit lies between the 3 and 5 seconds used here. A negative time means that no extra time
  // runs, so it must not be taken for a very small remainder, which would keep every rider on the
  // host.
  const Case cases[] = {
      {"no extra time", -1.0f, {kClientId, kClientId}},
      {"3 s left", 3.0f, {kHostId, kHostId}},
      {"none left", 0.0f, {kHostId, kHostId}},
      {"5 s left", 5.0f, {kClientId, kClientId}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The racers of the case before are destroyed first. Otherwise two managers for the same
    // machine would be alive at once.
    racers.clear();
    StartRace({kHostId, kClientId, AIRider(1), AIRider(2)});
    // Set on the host only, because that is the machine that decides who drives.
    RacerOf(kHostId).race.maxExtraTime = c.extraTime;
    ArmAndRun();
    ExpectDrivers({AIRider(1), AIRider(2)}, c.expected);
  }
}

TEST_F(AIMigrationTest, ARiderTakenOverKeepsTheResultReportedForHim) {
  StartRace({kHostId, kClientId, AIRider(1), AIRider(2)});
  RacePeer& carla = RacerOf(kClientId);
  const int finished = carla.VehicleOf(AIRider(2));
  const int lapped = carla.VehicleOf(AIRider(1));
  // What the host last reported of the riders: one finished, one two laps on.
  NetRaceMng::Entry* finishedEntry = carla.manager->GetEntry(finished);
  finishedEntry->m_Kept.bFinish = true;
  finishedEntry->m_Kept.iLap = 3;
  finishedEntry->m_Kept.fRaceTime = 190.5f;
  carla.manager->GetEntry(lapped)->m_Kept.iLap = 2;
  Link(kClientId, 5);  // the client takes both
  ArmAndRun();
  ExpectDrivers({AIRider(1), AIRider(2)}, {kClientId, kClientId});
  EXPECT_TRUE(carla.Results(AIRider(2)).bFinish);
  EXPECT_EQ(carla.Results(AIRider(2)).fRaceTime, 190.5f);
  EXPECT_EQ(carla.Results(AIRider(1)).iLap, 2);
  EXPECT_FALSE(carla.Results(AIRider(1)).bFinish);
  // A finished rider is noted with 201 and one still riding with 203. Both lists are sorted, since
  // the order in which the riders are taken over is not part of what is tested.
  std::vector<std::pair<int, int>> expected = {{finished, 201}, {lapped, 203}};
  std::sort(expected.begin(), expected.end());
  std::vector<std::pair<int, int>> notes = carla.race.takenOver;
  std::sort(notes.begin(), notes.end());
  EXPECT_EQ(notes, expected);
}

TEST_F(AIMigrationTest, OwnershipRowsNoHostWouldSendAreRefused) {
  StartRace({kHostId, kClientId, AIRider(1), AIRider(2)});
  RacePeer& carla = RacerOf(kClientId);
  // The riders were given as host, client and two AI riders, so entry 2 is the first AI. Together
  // with the host's own rider this makes a key that may change hands and one that may not.
  const SynchronizableKey first = carla.manager->GetEntry(2)->m_SyncKey;
  const SynchronizableKey hostRider = carla.manager->GetEntry(carla.VehicleOf(kHostId))->m_SyncKey;
  struct Case {
    const char* name;
    KIV::uint64 from;
    SynchronizableKey rider;
    KIV::uint64 owner;
    const char* logged;
  };
  const Case cases[] = {
      {"from a machine that does not host", kClientId, first, kClientId, "AI ownership"},
      {"a rider not in the race", kHostId, SynchronizableKey{0xBAD, first.m_uSerialWord}, kClientId, "no rider"},
      {"an owner who is not racing", kHostId, first, 0x7777, "is not a racing player"},
      {"an AI rider as owner", kHostId, first, AIRider(2), "is not a racing player"},
      {"a player's own rider", kHostId, hostRider, kClientId, "is no AI rider"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A message is given to the machine that did not send it: the client's goes to the host, the
    // host's to the client.
    RacePeer& target = c.from == kClientId ? RacerOf(kHostId) : carla;
    ONLINE::NetAIOwnershipTable table;
    // Four rows for four riders, with only row 2 marked as AI and filled. The table as such is
    // well formed, so each refusal comes from the one thing the case changes.
    table.m_Count = 4;
    table.m_Rows[2].m_AI = true;
    table.m_Rows[2].m_CreationOwner = c.rider.m_uOwnerId;
    table.m_Rows[2].m_Serial = static_cast<KIV::uint8>(c.rider.m_uSerialWord);
    table.m_Rows[2].m_NewOwner = c.owner;
    NET::BitStream stream;
    ASSERT_TRUE(ONLINE::WriteRaceMessage(ONLINE::kMsgRaceAIOwnership, table, stream));
    // The table does not end on a byte boundary, while the dispatcher takes whole bytes. The
    // stream is padded up to the next one before it is copied.
    stream.AlignWritePosition();
    const Bytes bytes = StreamBytes(stream);
    SessionLogCapture capture;
    setenv("ZEPH_LOG", "/GAME/ONLINE/RACE", 1);
    KIV::LogContext::ReloadFilter();
    const bool taken =
        target.peer->table.Dispatch(bytes[0], bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1), c.from);
    const std::string log = capture.Take();
    EXPECT_FALSE(taken);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    // The host's own rider still follows the host's machine.
    EXPECT_EQ(Drivers(carla, {kHostId}), (std::vector<KIV::uint64>{kHostId}));
    ExpectDrivers({AIRider(1), AIRider(2)}, {kHostId, kHostId});
  }
}

// ---------------------------------------------------------------------------------------------------
// Refusals

struct Refusal {
  const char* name;
  KIV::uint64 from;
  // The function writes the complete message, including its id, so a case can also send something
  // no record would produce, such as a result cut short.
  std::function<void(NET::BitStream&)> write;
  const char* logged;
};

TEST_F(NetRaceLoopbackTest, MessagesNoPeerShouldSendAreRefusedAndChangeNothing) {
  StartRace({kHostId, kClientId, kAIRider});
  RacePeer& carla = RacerOf(kClientId);
  // The client is brought into the running race first. A message refused because the start is
  // still open would pass the test for the wrong reason.
  carla.manager->OnAllReadyToStart();
  carla.race.Notify(NetRaceMng::kNoteRaceChanged, ERaceState_RaceStarted);
  // One good result first: a second one for the same rider is refused.
  RacePeer& host = RacerOf(kHostId);
  host.Lap(kHostId, 60.0f);
  host.Finish(kHostId, 60.0f);
  loop.Pump();
  ASSERT_EQ(loop.refused, 0);
  ASSERT_TRUE(carla.Results(kHostId).bFinish);

  // The results are plain and valid apart from what a case changes. The AI rider is used where the
  // rider must still be unfinished, since the host has already finished and would be refused on
  // that account.
  auto resultFor = [](KIV::uint64 id, float time) {
    SNetRaceResult result;
    result.fRaceTime = time;
    result.m_Key.m_PlayerId = id;
    result.m_Key.m_AI = id == kAIRider ? 1 : 0;
    return result;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The text in the last column matters as much as the refusal: it shows that the message was
  // turned down for the intended reason and not by an earlier check.
  const std::vector<Refusal> cases = {
      {"short result", kHostId, [](NET::BitStream& s) { s.WriteUInt8(ONLINE::kMsgRaceResult); s.WriteUInt32(1); },
       "too short"},
      {"result with five custom values", kHostId,
       [&](NET::BitStream& s) {
         s.WriteUInt8(ONLINE::kMsgRaceResult);
         WriteWithCustomCount(resultFor(kAIRider, 90.0f), 5, s);
       },
       "custom values"},
      {"result with a NaN race time", kHostId,
       [&](NET::BitStream& s) { ONLINE::WriteRaceMessage(ONLINE::kMsgRaceResult, resultFor(kAIRider, nan), s); },
       "fRaceTime is not a finite number"},
      {"result for nobody in the race", kHostId,
       [&](NET::BitStream& s) { ONLINE::WriteRaceMessage(ONLINE::kMsgRaceResult, resultFor(0x7777, 80.0f), s); },
       "is not in the race"},
      {"second result for a finished rider", kHostId,
       [&](NET::BitStream& s) { ONLINE::WriteRaceMessage(ONLINE::kMsgRaceResult, resultFor(kHostId, 10.0f), s); },
       "has finished already"},
      {"result from a machine that does not ride him", 0x3333,
       [&](NET::BitStream& s) { ONLINE::WriteRaceMessage(ONLINE::kMsgRaceResult, resultFor(kAIRider, 80.0f), s); },
       "does not ride participant a1a1a1a1"},
      {"lap past the history", kHostId,
       [](NET::BitStream& s) {
         SNetLapResult lap;
         lap.m_Lap = 16;
         lap.m_LapTime = 60.0f;
         lap.m_Key.m_PlayerId = kHostId;
         ONLINE::WriteRaceMessage(ONLINE::kMsgRaceLap, lap, s);
       },
       "lap 16 is past"},
      {"lap below the reset", kHostId,
       [](NET::BitStream& s) {
         // A lap of -1 is the reset and is a valid index, so -2 is the first value below the
         // range, just as 16 is tested as one past the top.
         SNetLapResult lap;
         lap.m_Lap = -2;
         lap.m_Key.m_PlayerId = kHostId;
         ONLINE::WriteRaceMessage(ONLINE::kMsgRaceLap, lap, s);
       },
       "lap -2 is past"},
      {"infinite lap time", kHostId,
       [&](NET::BitStream& s) {
         SNetLapResult lap;
         lap.m_Lap = 1;
         lap.m_LapTime = inf;
         lap.m_Key.m_PlayerId = kHostId;
         ONLINE::WriteRaceMessage(ONLINE::kMsgRaceLap, lap, s);
       },
       "lap time is not a finite number"},
      {"checkpoint past the race", kHostId,
       [](NET::BitStream& s) {
         SNetSectorResult sector;
         sector.m_Checkpoint = 4;
         sector.m_Key.m_PlayerId = kHostId;
         ONLINE::WriteRaceMessage(ONLINE::kMsgRaceSector, sector, s);
       },
       "checkpoint 4 is past"},
      {"short sector", kHostId, [](NET::BitStream& s) { s.WriteUInt8(ONLINE::kMsgRaceSector); s.WriteUInt32(0); },
       "too short"},
      {"final results from a client", kClientId,
       [&](NET::BitStream& s) {
         s.WriteUInt8(ONLINE::kMsgRaceAllResults);
         // Three results are written for the three participants, so the count is right and only
         // the sender is wrong. The next case turns this round: the host sends, but one result is
         // missing.
         for (int i = 0; i < 3; ++i) resultFor(kHostId, 1.0f).Serialize(s);
       },
       "only the race's host"},
      {"final results one short", kHostId,
       [&](NET::BitStream& s) {
         s.WriteUInt8(ONLINE::kMsgRaceAllResults);
         for (int i = 0; i < 2; ++i) resultFor(kHostId, 1.0f).Serialize(s);
       },
       "2 results for 3 participants"},
      {"pause from a stranger", 0x3333, [](NET::BitStream& s) { s.WriteUInt8(ONLINE::kMsgRacePause); },
       "no participant"},
      {"state batch from a stranger", 0x3333,
       [](NET::BitStream& s) {
         s.WriteUInt8(ONLINE::kMsgRaceStates);
         s.WriteUIntBits(7, 20);
       },
       "no participant"},
      {"object message from a stranger", 0x3333,
       [](NET::BitStream& s) {
         s.WriteUInt8(ONLINE::kMsgRaceObjectMessage);
         for (int i = 0; i < 24; ++i) s.WriteUInt8(0);
       },
       "not a player of the session"},
      {"box exit for nobody", kHostId,
       [](NET::BitStream& s) {
         ONLINE::MsgRaceBox box;
         box.m_PlayerId = 0x4444;
         ONLINE::WriteRaceMessage(ONLINE::kMsgRaceExitBox, box, s);
       },
       "is not in the race"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    // What the client sends goes to the host's machine; the rest to the client's.
    const bool toHost = c.from == kClientId;
    RacePeer& target = toHost ? host : carla;
    std::vector<CAbsVehicleResults> before;
    // The records are copied by value before the message is handled. The race holds pointers, and
    // copying those would compare each record with itself.
    for (CAbsVehicleResults* record : target.race.results) before.push_back(*record);
    NET::BitStream stream;
    c.write(stream);
    stream.AlignWritePosition();
    const Bytes bytes = StreamBytes(stream);
    SessionLogCapture capture;
    setenv("ZEPH_LOG", "/GAME/ONLINE/RACE", 1);
    KIV::LogContext::ReloadFilter();
    const bool taken = target.peer->table.Dispatch(bytes[0], bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1),
                                                   c.from);
    const std::string log = capture.Take();
    EXPECT_FALSE(taken);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    for (size_t v = 0; v < before.size(); ++v) {
      EXPECT_EQ(StandingOf(*target.race.results[v]), StandingOf(before[v])) << "vehicle " << v;
    }
    // A refused table of final results must not close the race either, which the standings alone
    // would not show.
    EXPECT_FALSE(target.manager->AreResultsFinal());
  }
  // One finisher after all the cases: the good result from the start is counted, and none of the
  // refused ones was added.
  EXPECT_EQ(carla.manager->GetFinished().size(), 1u);
}

// The race's own event reaches the manager that subscribed to it.
TEST_F(NetRaceLoopbackTest, TheRacesCheckpointEventIsSentOn) {
  StartRace({kHostId, kClientId});
  RacePeer& carla = RacerOf(kClientId);
  // Only the client's manager listens: the host's would send its own copy of the event.
  racers.erase(racers.begin());
  CAbsRace::CheckpointEventParams params(1);
  params.checkpoint = 1;
  params.checkpointLapTime = 33.0f;
  // The parameters hold the checkpoint and its lap time but no race time. That one is put into the
  // race's record, from which the manager can read it.
  carla.race.Results(1).fRaceTime = 95.0f;
  EventRegistry::GetInstance()->RaiseEvent("Race/Vehicle/PassedCheckpoint", CAbsRace::CheckpointEventParams::GetMetadata(),
                                           &params);
  // The queue is inspected without being pumped, so the message can be seen with its receiver and
  // its id. It is emptied at the end because the host's manager is already gone.
  ASSERT_EQ(loop.m_queue.size(), 1u);
  EXPECT_EQ(loop.m_queue.front().to, kHostId);
  EXPECT_EQ(loop.m_queue.front().bytes[0], ONLINE::kMsgRaceSector);
  loop.m_queue.clear();
}

// ---------------------------------------------------------------------------------------------------
// Start synchronisation and race clock

TEST(StartSyncTimesTest, DelaysIntervalsAndLightsFollowTheClock) {
  const struct {
    KIV::uint32 rtt;
    float delay;
  } delays[] = {{0, 2.0f}, {100, 2.0f}, {250, 2.0f}, {400, 3.2f}, {600, 4.8f}, {1000, 5.0f}, {5000, 5.0f}};
  // The delay is eight round trips, kept between 2 and 5 seconds: 400 ms gives 3.2 s, 100 ms would
  // give 0.8 and is raised to 2, and 1000 ms would give 8 and is cut to 5.
  for (const auto& c : delays) EXPECT_FLOAT_EQ(SynchronizationHelper::StartDelayFromRtt(c.rtt), c.delay) << c.rtt;

  const KIV::uint32 interval = SynchronizationHelper::StartInterval(1.0f / 60.0f);
  // Two frames of 1/60 s last 33.3 ms, and the interval is a whole number of milliseconds, 34. A
  // frame time that is not a number gives 0, so nothing may divide by the result unchecked.
  EXPECT_EQ(interval, 34u);
  EXPECT_EQ(SynchronizationHelper::AlignToInterval(34u * 300, interval), 34u * 300);
  // Moved by its own remainder, not to the next multiple.
  EXPECT_EQ(SynchronizationHelper::AlignToInterval(34u * 300 + 10, interval), 34u * 300 + 20);
  EXPECT_EQ(SynchronizationHelper::StartInterval(std::numeric_limits<float>::quiet_NaN()), 0u);

  KIV::uint32 initial = 0;
  KIV::uint32 lightsOut = 0;
  SynchronizationHelper::ComputeLightsTimes(nullptr, 3410, interval, initial, lightsOut);
  // Without lights both times are the start moment itself, aligned: 3410 leaves 10 when divided by
  // 34, and adding that gives 3420.
  EXPECT_EQ(initial, 3420u);
  EXPECT_EQ(lightsOut, 3420u);

  // Initial phase 1.5 s, a fake phase, 2.2 s, then the start phase: 3.7 s of lights count, 4 whole
  // seconds; the initial phase ends after 2.
  SemaphoreRaceState::Config config;
  const float durations[] = {1.5f, 1.0f, 2.2f, 4.0f};
  for (int i = 0; i < 4; ++i) {
    SemaphoreRaceState::SZL_SemaphoreSubState phase;
    phase.Duration = durations[i];
    phase.FakeState = i == 1;
    config.State.PushBack(phase);
  }
  config.InitialState = 0;
  // The start phase is index 3, so its 4 seconds are not part of the wait. The phase at index 1 is
  // a fake one and its second is left out as well, which leaves 1.5 + 2.2.
  config.StartRaceState = 3;
  SemaphoreRaceState lights;
  lights.Init(&config, nullptr, nullptr);
  // From the start moment 3400, the initial phase ends after 1.5 s rounded up to 2, at 5400, and
  // the lights go out after 3.7 s rounded up to 4, at 7400. Both are then aligned to the interval.
  SynchronizationHelper::ComputeLightsTimes(&lights, 3400, interval, initial, lightsOut);
  EXPECT_EQ(initial, 5428u);    // 5400 + 5400 % 34
  EXPECT_EQ(lightsOut, 7422u);  // 7400 + 7400 % 34
  lights.Release(nullptr);
}

// When each machine's manager raised the start moment, in frames of the fixture's clock.
class StartWatch : public IObject {
 public:
  // The watch points at the fixture's frame counter and reads it when the note comes in, so the
  // fixture must outlive it. A start frame of -1 means that no start was seen.
  explicit StartWatch(const int* frame) : m_frame(frame) {}
  void OnNotify(IObject*, int code, int value) override {
    if (code == NetRaceMng::kNoteStartMoment) {
      startFrame = *m_frame;
      startValue = value;
      ++starts;
    }
    if (code == NetRaceMng::kNotePeerReady) ++readyReports;
  }
  const int* m_frame;
  int startFrame = -1;
  int startValue = -1;
  int starts = 0;
  int readyReports = 0;
};

class StartSyncTest : public NetRaceLoopbackTest {
 protected:
  void TearDown() override {
    // Observers and racers belong together by index, in the order ToGrid added them. They are
    // taken off before the base class destroys the managers, and the watches themselves go last.
    for (size_t i = 0; i < watches.size() && i < racers.size(); ++i) racers[i]->manager->RemoveObserver(watches[i].get());
    NetRaceLoopbackTest::TearDown();
    watches.clear();
  }
  // The one-way latencies of the machines; each match-maker measures its round trips from them.
  void SetLatencies(const std::vector<std::pair<KIV::uint64, KIV::uint32>>& latencies) {
    loop.m_latencyMs = latencies;
    for (Peer* peer : m_joined) {
      for (auto& entry : peer->matchMaker.m_players) {
        // A round trip covers both machines' latencies twice. With 200 ms on the third machine and
        // none set for the host, the host measures 400 ms to it. A machine has no round trip to
        // itself.
        entry->m_RoundTripMs = entry->m_Id == peer->Id() ? 0 : 2 * (loop.LatencyOf(entry->m_Id) + loop.LatencyOf(peer->Id()));
      }
    }
  }
  // Every machine's player reaches the grid: the start synchronisation begins with 1.
  void ToGrid() {
    for (auto& racer : racers) {
      watches.push_back(std::make_unique<StartWatch>(&frame));
      racer->manager->AddObserver(watches.back().get());
      racer->peer->session->Notify(NetRaceMng::kNoteOnGrid, 0);
    }
    loop.Pump();
  }
  bool Frozen(KIV::uint64 id) const { return std::find(frozen.begin(), frozen.end(), id) != frozen.end(); }
  void Frame() {
    // The order within a frame is fixed: the clock moves, every running machine updates, then the
    // messages are delivered. What is sent in one frame is therefore acted on in the next at the
    // earliest. A frozen machine is still in the session but gets no updates.
    Frames(1);
    ++frame;
    for (auto& racer : racers) {
      if (!Frozen(racer->peer->Id())) racer->manager->Update(1.0f / 60);
    }
    loop.Pump();
    RacePeer& host = RacerOf(kHostId);
    // The match-maker drops whom the host removed.
    for (const auto& kick : host.peer->matchMaker.m_kicks) {
      const auto at = std::find_if(m_joined.begin(), m_joined.end(), [&](Peer* p) { return p->Id() == kick.first; });
      if (at != m_joined.end()) Leave(**at);
    }
    // The match time is noted once, in the frame in which the host first knows the start moment.
    // The tests subtract it to get the delay the host chose; 0 means not yet.
    if (startSentAt == 0 && host.manager->GetStartSync().GetState() == SynchronizationHelper::kStateStartKnown) {
      startSentAt = host.peer->matchMaker.GetMatchTime();
    }
  }
  // Frames until every machine that runs has started, for at most that long.
  bool RunUntilStarted(double seconds) {
    // The loop stops in the very frame in which the last running machine has started. Checks that
    // hold for that frame only, such as a frame number of 0, must follow at once. Frozen machines
    // are not waited for.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      Frame();
      bool all = true;
      for (size_t r = 0; r < racers.size(); ++r) {
        if (!Frozen(racers[r]->peer->Id()) && watches[r]->starts == 0) all = false;
      }
      if (all) return true;
    }
    return false;
  }
  StartWatch& WatchOf(KIV::uint64 id) {
    for (size_t r = 0; r < racers.size(); ++r) {
      if (racers[r]->peer->Id() == id) return *watches[r];
    }
    ADD_FAILURE() << "no watch";
    return *watches.front();
  }
  // Every running machine saw the start once, on the same frame, with the host's moment, lights
  // and AI seed.
  void ExpectOneStart() {
    RacePeer& host = RacerOf(kHostId);
    const int hostFrame = WatchOf(kHostId).startFrame;
    for (auto& racer : racers) {
      if (Frozen(racer->peer->Id())) continue;
      SCOPED_TRACE(racer->peer->Id());
      const StartWatch& watch = WatchOf(racer->peer->Id());
      EXPECT_EQ(watch.starts, 1);
      EXPECT_EQ(watch.startValue, 1);
      EXPECT_EQ(watch.startFrame, hostFrame);
      EXPECT_EQ(racer->manager->GetStartSync().GetStartMoment(), host.manager->GetStartSync().GetStartMoment());
      EXPECT_EQ(racer->manager->GetStartSync().GetState(), SynchronizationHelper::kStateIdle);
      EXPECT_EQ(racer->race.startTimesSet, 1);
      EXPECT_EQ(racer->race.lightsOutTime, host.race.lightsOutTime);
      EXPECT_EQ(racer->race.initialTime, host.race.initialTime);
      KIV::uint32 seed = 0;
      racer->race.ai.GetRandomState(seed);
      // The seed is a fixed number here, so a test that uses this check has to give it to the
      // host's AI before the start. Finding it on the other machines shows that it travelled with
      // the start message.
      EXPECT_EQ(seed, 0xC0FFEEu);
      // The frame counters the clock compares start together.
      EXPECT_EQ(racer->manager->GetFrameNumber(), 0);
    }
    // The moment lies in the past of no machine: the lights go out on the session clock.
    EXPECT_GE(host.peer->matchMaker.GetMatchTime(), host.manager->GetStartSync().GetStartMoment());
  }

  int frame = 0;
  KIV::uint32 startSentAt = 0;
  std::vector<KIV::uint64> frozen;
  std::vector<std::unique_ptr<StartWatch>> watches;
};

TEST_F(StartSyncTest, TwoPeersSeeTheLightsGoOutOnTheSameFrame) {
  StartRace({kHostId, kClientId, kAIRider});
  RacerOf(kHostId).race.ai.SetRandomState(0xC0FFEEu);
  // The host has no latency of its own, so 60 ms one way make a round trip of 120 ms. Eight of
  // those are 960 ms, less than the 2 seconds a start always waits.
  SetLatencies({{kClientId, 60}});
  ToGrid();
  ASSERT_TRUE(RunUntilStarted(30.0));
  ExpectOneStart();
  // 120 ms of round trip asks for the shortest delay.
  EXPECT_EQ(RacerOf(kHostId).manager->GetStartSync().GetStartMoment() - startSentAt, 2000u);
  EXPECT_EQ(loop.refused, 0);
  // The client reported ready to the host in both passes, and the host to the client.
  EXPECT_GE(WatchOf(kHostId).readyReports, 2);
  EXPECT_GE(WatchOf(kClientId).readyReports, 1);
  EXPECT_EQ(RacerOf(kClientId).peer->matchMaker.m_clockSyncRestarts, 1);
}

TEST_F(StartSyncTest, ThreePeersWaitForTheSlowestConnection) {
  Join(AddThird(), u"Third Theo");
  StartRace({kHostId, kClientId, kThirdId, kAIRider});
  RacerOf(kHostId).race.ai.SetRandomState(0xC0FFEEu);
  // The client's round trip is 60 ms and the third machine's 400 ms. The delay is taken from the
  // longer one, so that the start message reaches everyone before its moment.
  SetLatencies({{kClientId, 30}, {kThirdId, 200}});
  ToGrid();
  ASSERT_TRUE(RunUntilStarted(30.0));
  ExpectOneStart();
  // The third machine's 400 ms round trip: 3.2 s.
  EXPECT_EQ(RacerOf(kHostId).manager->GetStartSync().GetStartMoment() - startSentAt, 3200u);
  EXPECT_EQ(loop.refused, 0);
  EXPECT_TRUE(RacerOf(kHostId).peer->matchMaker.m_kicks.empty());
}

TEST_F(StartSyncTest, AMachineThatNeverAnswersIsRemovedAndTheOthersStart) {
  Join(AddThird(), u"Third Theo");
  StartRace({kHostId, kClientId, kThirdId});
  RacerOf(kHostId).race.ai.SetRandomState(0xC0FFEEu);
  // Frozen before the grid note, this machine never runs an update and so never reports. It is
  // still a member of the session, which is why the host has to wait for it at first.
  frozen = {kThirdId};
  ToGrid();
  LoopMatchMaker& hostMatchMaker = RacerOf(kHostId).peer->matchMaker;
  // Nothing starts while the host waits for the third machine's first report.
  for (int i = 0; i < 15 * 60; ++i) Frame();
  EXPECT_EQ(WatchOf(kHostId).starts, 0);
  EXPECT_TRUE(hostMatchMaker.m_kicks.empty());
  ASSERT_TRUE(RunUntilStarted(20.0));
  ASSERT_EQ(hostMatchMaker.m_kicks.size(), 1u);
  EXPECT_EQ(hostMatchMaker.m_kicks[0], (std::pair<KIV::uint64, KIV::uint32>{kThirdId, 0}));
  ExpectOneStart();
  // Within 16 s of waiting and a second pass: never a race that does not start.
  EXPECT_LT(frame, 24 * 60);
}

TEST_F(StartSyncTest, AMachineWhoseSecondReportNeverComesIsRemovedSixteenSecondsAfterAllReady) {
  Join(AddThird(), u"Third Theo");
  StartRace({kHostId, kClientId, kThirdId});
  RacerOf(kHostId).race.ai.SetRandomState(0xC0FFEEu);
  // The third machine's clock never synchronises again after the all-ready message.
  RacerOf(kThirdId).peer->matchMaker.m_holdClockSync = true;
  ToGrid();
  int allReadyFrame = -1;
  // The loop ends when the host knows the start moment or after 40 seconds. The frame of the
  // all-ready state is noted on the way, because the second waiting time counts from there and not
  // from the grid.
  for (int i = 0; i < 40 * 60 && startSentAt == 0; ++i) {
    Frame();
    if (allReadyFrame < 0 && RacerOf(kHostId).manager->GetStartSync().GetState() == SynchronizationHelper::kStateAllReady) {
      allReadyFrame = frame;
    }
  }
  ASSERT_GE(allReadyFrame, 0);
  ASSERT_NE(startSentAt, 0u);
  const int waited = frame - allReadyFrame;
  // 16 seconds are 960 frames. Two frames either way allow for the step between a change of state
  // and the frame in which the test sees it.
  EXPECT_GE(waited, 16 * 60 - 2);
  EXPECT_LE(waited, 16 * 60 + 2);
  LoopMatchMaker& hostMatchMaker = RacerOf(kHostId).peer->matchMaker;
  ASSERT_EQ(hostMatchMaker.m_kicks.size(), 1u);
  EXPECT_EQ(hostMatchMaker.m_kicks[0].first, kThirdId);
  // The removed machine is out of the match: its clock no longer follows.
  frozen = {kThirdId};
  ASSERT_TRUE(RunUntilStarted(10.0));
  ExpectOneStart();
}

TEST_F(StartSyncTest, WhenTheHostLeavesDuringTheHandshakeTheNewHostStartsTheOthers) {
  Join(AddThird(), u"Third Theo");
  StartRace({kHostId, kClientId, kThirdId});
  ToGrid();
  // The host's machine goes while it waits for the first reports: nobody would ever send the
  // all-ready message if the new host kept reporting as a client.
  for (int i = 0; i < 30; ++i) Frame();
  ASSERT_EQ(RacerOf(kHostId).manager->GetStartSync().GetState(), SynchronizationHelper::kStateHostWaiting);
  ASSERT_EQ(RacerOf(kClientId).manager->GetStartSync().GetState(), SynchronizationHelper::kStateClientReporting);
  frozen = {kHostId};
  // Whatever was still on its way is lost with the host. The new host has to manage without those
  // messages.
  loop.m_queue.clear();
  for (Peer* peer : m_joined) {
    if (peer != host.get()) peer->matchMaker.m_hostId = kClientId;
  }
  Leave(*host);
  // The new host gets a seed of its own, different from the one used elsewhere. Finding it on the
  // third machine proves which host sent the start message.
  RacerOf(kClientId).race.ai.SetRandomState(0xBEEFu);
  ASSERT_TRUE(RunUntilStarted(30.0));
  RacePeer& carla = RacerOf(kClientId);
  RacePeer& theo = RacerOf(kThirdId);
  EXPECT_TRUE(carla.manager->IsHost());
  EXPECT_EQ(WatchOf(kClientId).starts, 1);
  EXPECT_EQ(WatchOf(kThirdId).starts, 1);
  EXPECT_EQ(WatchOf(kClientId).startFrame, WatchOf(kThirdId).startFrame);
  EXPECT_EQ(carla.manager->GetStartSync().GetStartMoment(), theo.manager->GetStartSync().GetStartMoment());
  EXPECT_EQ(theo.race.lightsOutTime, carla.race.lightsOutTime);
  KIV::uint32 seed = 0;
  theo.race.ai.GetRandomState(seed);
  EXPECT_EQ(seed, 0xBEEFu);
  EXPECT_EQ(WatchOf(kHostId).starts, 0);
}

TEST_F(StartSyncTest, AHostAloneStartsOneSecondAfterItsSecondUpdate) {
  StartRace({kHostId, kAIRider});
  RacePeer& host = RacerOf(kHostId);
  // The start is begun by hand with 0 and without the grid note, so the test can count the updates
  // one at a time.
  host.manager->BeginStartSync(0);
  SynchronizationHelper& sync = host.manager->GetStartSync();
  host.manager->Update(1.0f / 60);
  EXPECT_EQ(sync.GetState(), SynchronizationHelper::kStateHostWaiting);
  host.manager->Update(1.0f / 60);
  EXPECT_EQ(sync.GetState(), SynchronizationHelper::kStateAllReady);
  // 59 updates stay under one second of waiting. Two more are made after them, as the sum of 60
  // float steps may fall just short of a second.
  for (int i = 0; i < 59; ++i) host.manager->Update(1.0f / 60);
  EXPECT_EQ(sync.GetState(), SynchronizationHelper::kStateAllReady);
  host.manager->Update(1.0f / 60);
  host.manager->Update(1.0f / 60);
  EXPECT_EQ(sync.GetState(), SynchronizationHelper::kStateStartKnown);
  loop.m_queue.clear();
}

struct StartRefusal {
  const char* name;
  KIV::uint64 from;
  // The match time is passed in when the message is written, because the receiver judges the
  // moment against its own clock at that point. A time fixed when the table of cases is built
  // would be stale.
  std::function<void(NET::BitStream&, KIV::uint32 now)> write;
  bool taken;
  const char* logged;
  bool givesUp;
};

TEST_F(StartSyncTest, StartMessagesNoHostWouldSendAreRefused) {
  StartRace({kHostId, kClientId});
  RacePeer& carla = RacerOf(kClientId);
  auto startTime = [](KIV::uint32 sentAt, KIV::uint32 delay, KIV::int32 lightsAfterStart) {
    // The values are captured by copy: the inner function runs long after the outer call and its
    // parameters are gone.
    return [=](NET::BitStream& s, KIV::uint32 now) {
      ONLINE::MsgRaceStartTime message;
      message.m_SentAt = now + sentAt;
      message.m_DelayMs = delay;
      message.m_InitialEnd = message.m_SentAt + delay;
      message.m_LightsOut = message.m_SentAt + delay + static_cast<KIV::uint32>(lightsAfterStart);
      ONLINE::WriteRaceMessage(ONLINE::kMsgRaceStartTime, message, s);
    };
  };
  // Unsigned arithmetic wraps, so adding this number to the match time takes 5000 ms away. With a
  // delay of 2000 ms the start moment then lies 3 seconds in the past.
  const KIV::uint32 before = static_cast<KIV::uint32>(-5000);
  // Two kinds of failure are separated. A message from the wrong sender or one too short is
  // ignored and the client goes on waiting; a complete one from the host with impossible times
  // makes it give up, since no better message can be expected.
  const std::vector<StartRefusal> cases = {
      {"start time from a stranger", 0x3333, startTime(0, 2000, 4000), false, "only the race's host", false},
      {"start time from the client himself", kClientId, startTime(0, 2000, 4000), false, "only the race's host", false},
      {"short start time", kHostId,
       [](NET::BitStream& s, KIV::uint32) {
         s.WriteUInt8(ONLINE::kMsgRaceStartTime);
         s.WriteUInt32(1);
         s.WriteUInt32(2);
       },
       false, "too short", false},
      {"all-ready from a stranger", 0x3333, [](NET::BitStream& s, KIV::uint32) { s.WriteUInt8(ONLINE::kMsgRaceAllReady); },
       false, "only the race's host", false},
      {"ready report from a stranger", 0x3333, [](NET::BitStream& s, KIV::uint32) { s.WriteUInt8(ONLINE::kMsgRaceReady); },
       false, "no participant", false},
      {"a minute of start delay", kHostId, startTime(0, 60000, 4000), false, "longer than a host waits", true},
      {"a start moment ten seconds ahead", kHostId, startTime(10000, 2000, 4000), false, "further ahead", true},
      {"lights out before the start", kHostId, startTime(0, 2000, -1000), false, "before the start moment", true},
      {"lights out in an hour", kHostId, startTime(0, 2000, 3600000), false, "longer than any start sequence", true},
      {"a start time whose moment has passed", kHostId, startTime(before, 2000, 4000), true, "after its moment", true},
  };
  for (const StartRefusal& c : cases) {
    SCOPED_TRACE(c.name);
    // The client waits for the start time after the host's all-ready message.
    carla.manager->BeginStartSync(1);
    carla.manager->Update(1.0f / 60);
    // An all-ready message is nothing but its id, so there is no payload to pass.
    ASSERT_TRUE(carla.peer->table.Dispatch(ONLINE::kMsgRaceAllReady, nullptr, 0, kHostId));
    ASSERT_EQ(carla.manager->GetStartSync().GetState(), SynchronizationHelper::kStateAllReady);
    const int stopsBefore = carla.peer->matchMaker.m_stopRequests;

    NET::BitStream stream;
    c.write(stream, carla.peer->matchMaker.GetMatchTime());
    stream.AlignWritePosition();
    const Bytes bytes = StreamBytes(stream);
    SessionLogCapture capture;
    setenv("ZEPH_LOG", "/GAME/ONLINE/RACE", 1);
    KIV::LogContext::ReloadFilter();
    const bool taken = carla.peer->table.Dispatch(bytes[0], bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1),
                                                  c.from);
    const std::string log = capture.Take();
    EXPECT_EQ(taken, c.taken);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    // Giving up shows as exactly one request to the match-maker to stop. The count is compared
    // with the one before, as it adds up over the cases.
    EXPECT_EQ(carla.peer->matchMaker.m_stopRequests - stopsBefore, c.givesUp ? 1 : 0);
    // No refused message gives the client a start moment.
    EXPECT_EQ(carla.manager->GetStartSync().GetState(), SynchronizationHelper::kStateAllReady);
    EXPECT_EQ(carla.race.startTimesSet, 0);
  }
  loop.m_queue.clear();
}

TEST_F(StartSyncTest, TheHostsBatchesMoveTheClientsClockOffset) {
  StartRace({kHostId, kClientId});
  RacePeer& carla = RacerOf(kClientId);
  NetRaceMng& manager = *carla.manager;
  auto batch = [&](KIV::uint64 from, KIV::uint32 hostFrame) {
    NET::BitStream stream;
    stream.WriteUInt8(ONLINE::kMsgRaceStates);
    // The batch consists of the host's frame number alone, in 20 bits, with no rider records. That
    // is enough to move the clock, so the effect can be seen without any replicated object.
    stream.WriteUIntBits(hostFrame, 20);
    stream.AlignWritePosition();
    const Bytes bytes = StreamBytes(stream);
    return carla.peer->table.Dispatch(bytes[0], bytes.data() + 1, static_cast<KIV::uint32>(bytes.size() - 1), from);
  };
  // Before the local race started a batch changes nothing.
  EXPECT_TRUE(batch(kHostId, 5));
  EXPECT_FLOAT_EQ(manager.GetClockOffset(), 0.0f);

  carla.race.Notify(NetRaceMng::kNoteRaceChanged, ERaceState_RaceStarted);
  loop.m_queue.clear();
  // The host runs five frames ahead: half of that at once.
  EXPECT_TRUE(batch(kHostId, 5));
  // The difference is five frames and half of it is taken: 2.5 / 60 of a second.
  EXPECT_NEAR(manager.GetClockOffset(), 2.5f / 60, 1e-6f);
  // A late batch of an earlier frame leaves the clock alone; a batch from a stranger is refused.
  EXPECT_TRUE(batch(kHostId, 3));
  EXPECT_NEAR(manager.GetClockOffset(), 2.5f / 60, 1e-6f);
  // The number remembered is the highest seen. If the late frame 3 replaced it, the next batch
  // would be measured from the wrong frame.
  EXPECT_EQ(manager.GetHostFrame(), 5u);
  EXPECT_FALSE(batch(0x3333, 100));
  EXPECT_NEAR(manager.GetClockOffset(), 2.5f / 60, 1e-6f);

  // The cooldown of one second runs out, then one frame is one frame longer and the offset falls
  // within two frames: nothing more is corrected.
  const float dt = 1.0f / 60;
  std::vector<float> lengths;
  // 120 frames are two seconds, one for the cooldown and one in which a correction may happen. One
  // frame of double length takes the offset from 2.5 to 1.5 frames.
  for (int i = 0; i < 120; ++i) lengths.push_back(manager.AdjustFrameTime(dt));
  const int longer = static_cast<int>(std::count_if(lengths.begin(), lengths.end(), [&](float t) { return t > dt * 1.5f; }));
  EXPECT_EQ(longer, 1);
  EXPECT_EQ(std::count(lengths.begin(), lengths.end(), dt), 119);
  EXPECT_NEAR(manager.GetClockOffset(), 1.5f / 60, 1e-6f);

  // A client behind the host by a lot catches up a frame every third of a second; the host's own
  // frames are never touched.
  EXPECT_TRUE(manager.UpdateClockOffset(6, 66, 0));
  EXPECT_TRUE(manager.UpdateClockOffset(7, 67, 0));
  EXPECT_LT(manager.GetClockOffset(), -0.5f);
  int shorter = 0;
  // A shortened frame is told by being under half the normal length. Three in 60 frames means one
  // every 20, so even a large offset is worked off in small steps.
  for (int i = 0; i < 60; ++i) shorter += manager.AdjustFrameTime(dt) < dt * 0.5f ? 1 : 0;
  EXPECT_EQ(shorter, 3);
  RacePeer& host = RacerOf(kHostId);
  // The call itself succeeds on the host, but its frame times stay exactly as given, since the
  // other machines measure their clocks against it.
  EXPECT_TRUE(host.manager->UpdateClockOffset(100, 0, 0));
  for (int i = 0; i < 120; ++i) EXPECT_EQ(host.manager->AdjustFrameTime(dt), dt);
}

}  // namespace
