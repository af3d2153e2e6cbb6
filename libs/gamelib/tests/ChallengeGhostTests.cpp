// The challenge ghost: its file read and written field by field, the recorder that keeps the best
// run and writes "BestGhost.bin", and the player that plays a ghost file back once per race step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "challenges/ChallengeRaceSide.h"
#include "challenges/Phantom.h"
#include "challenges/PhantomsRegister.h"
#include "gamelib/race/ChallengePhantomPlayer.h"
#include "gamelib/race/ChallengePhantomRecorder.h"
#include "gamelib/replay/GhostReplay.h"
#include "genericlib/events/Publisher.h"
#include "kiv/files/FileSystem.h"
#include "kiv/files/Streams.h"
#include "kiv/tests/TempFolderTest.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace ghosttest {

// Little-endian bytes of a hand-made ghost file.
struct Bytes {
  std::string s;
  // Just the low 8 bits are kept, so the wider writers can pass a shifted value without masking it
  // first: U16(0x1234) appends 0x34 and then 0x12.
  void U8(unsigned v) { s.push_back(static_cast<char>(v & 0xFF)); }
  void U16(unsigned v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(KIV::uint32 v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  // memcpy takes the bit pattern of the float without an aliasing cast, so signs, zeros and
  // rounding reach the file exactly as they are in memory.
  void F(float f) {
    KIV::uint32 v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
};

// The record of a hand-made file: every field a different value (lap-time history 1, 2, ... 16).
void AppendRecord(Bytes& b, KIV::uint32 version) {
  b.U32(3);                                          // iLap
  for (int i = 0; i < 6; ++i) b.F(10.0f + i);        // race and lap times
  for (int i = 0; i < 9; ++i) b.F(20.0f + i);        // partial times
  // The 16 history floats take 64 bytes and are absent from version 1. Everything after them moves
  // up by that much, so a reader that ignores the version would misread all later fields.
  if (version > 1) {
    for (int i = 0; i < 16; ++i) b.F(1.0f + i);      // fLapTimeHistory
  }
  b.U32(2);                                          // iPos
  b.U8(1);                                           // bFinish
  b.U8(0);                                           // reserved
  b.U8(1);                                           // bDisconnected
  b.F(1234.5f);                                      // fDistanceRun
  b.U8(0);                                           // bBlackFlag
  b.U8(1);                                           // bTechnicalProblems
  b.U8(0);                                           // bFastForwardUsed
  for (unsigned i = 0; i < 6; ++i) b.U8(40 + i);     // eChallengeReason .. iNOfSectors
  b.U16(0x1234);                                     // iNOfZeroBurnOuts
  b.U16(7);                                          // iMaxWrongWayLapsDone
  for (int i = 0; i < 4; ++i) b.F(50.0f + i);        // wheelie, stoppie, power slide, reserved
  b.F(60.0f);                                        // fDistanceFromEnd
  b.F(61.0f);                                        // fMaxSpeed
  // Present from version 3 on. With it and the history the record is 253 bytes; version 2 has 249
  // and version 1 has 185.
  if (version > 2) b.F(62.0f);                       // fRealDistanceFromEnd
  b.F(63.0f);                                        // fPreciseLapTime
  b.F(64.0f);                                        // fPreciseRaceTime
  for (int i = 0; i < 15; ++i) b.F(70.0f + i);       // fChallengeSpeed
  b.U8(1);                                           // bWreck
  b.U32(1);                                          // eWreckReason
}

// One frame of a fixture, independent of the file version: AppendFrame decides which of these
// values are stored and how. q is x, y, z, w, and extra is what a version 4 file holds as the race
// distance.
struct FrameSpec {
  float p[3];
  float q[4];
  unsigned flags;  // bits 0..2
  float extra;
};

// Versions 1 to 3 store w as a fourth float. Version 4 drops it, keeps its sign in bit 3 of the
// flags byte and appends the extra float instead. Both layouts come to 29 bytes: 7 floats and a
// byte, or 6 floats, a byte and a float.
void AppendFrame(Bytes& b, const FrameSpec& f, KIV::uint32 version) {
  for (float v : f.p) b.F(v);
  for (int i = 0; i < 3; ++i) b.F(f.q[i]);
  if (version < 4) b.F(f.q[3]);
  b.U8(f.flags | (version >= 4 && f.q[3] <= 0.0f ? 0x08 : 0));
  if (version >= 4) b.F(f.extra);
}

// The quaternions have unit length, which version 4 needs to rebuild w from the other three: with
// z = 0.6, w is the root of 1 - 0.36, which is 0.8. The second frame has a negative w, so its sign
// must come from the file; its version 4 flags byte is 0x06 | 0x08 = 0x0E.
const std::vector<FrameSpec>& Frames() {
  static const std::vector<FrameSpec> frames = {
      {{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.6f, 0.8f}, 0x01, 5.5f},
      {{4.0f, 5.0f, 6.0f}, {0.0f, 0.0f, 0.6f, -0.8f}, 0x06, 6.5f},
      {{7.0f, 8.0f, 9.0f}, {0.0f, 0.6f, 0.0f, 0.8f}, 0x07, 7.5f},
  };
  return frames;
}

// Lays out a whole file: version, rate, record, frame count, frames. Asking for more than three
// frames repeats the fixture frames in a cycle.
std::string GhostFile(KIV::uint32 version, KIV::uint32 fps = 60, size_t frames = 3) {
  Bytes b;
  b.U32(version);
  b.U32(fps);
  AppendRecord(b, version);
  b.U32(static_cast<KIV::uint32>(frames));
  for (size_t i = 0; i < frames; ++i) AppendFrame(b, Frames()[i % Frames().size()], version);
  return b.s;
}

// A stream over bytes in memory; reading past the end fails.
class MemoryInput : public KIV::InputStream {
 public:
  explicit MemoryInput(std::string bytes) : m_bytes(std::move(bytes)) {}
  bool Read(void* buffer, size_t size) override {
    // m_at moves just after a successful check, so it never passes the end and the unsigned
    // subtraction cannot wrap. A failure is sticky: later reads fail as well, even if they would
    // fit. The buffer is zeroed so that the caller sees defined bytes.
    if (m_failed || m_bytes.size() - m_at < size) {
      std::memset(buffer, 0, size);
      m_failed = true;
      return false;
    }
    std::memcpy(buffer, m_bytes.data() + m_at, size);
    m_at += size;
    return true;
  }
  bool IsOk() const override { return !m_failed; }

 private:
  std::string m_bytes;
  size_t m_at = 0;
  bool m_failed = false;
};

// Collects what is written in a public string, so a test can compare it byte by byte with a
// hand-made file. Writing to it does not fail.
class MemoryOutput : public KIV::OutputStream {
 public:
  bool Write(const void* buffer, size_t size) override {
    bytes.append(static_cast<const char*>(buffer), size);
    return true;
  }
  bool IsOk() const override { return true; }
  std::string bytes;
};

// Reads through the byte order of the ghost format, as WriteBytes writes. The fixtures are built
// byte by byte in little-endian order, so the expected values do not depend on the machine running
// the test.
bool ReadBytes(const std::string& bytes, GhostReplay& replay) {
  MemoryInput input(bytes);
  KIV::ByteSwapInputStream in(input, kGhostStreamByteOrder);
  return ReadVehicleReplay(in, replay);
}

// A failed write is reported with EXPECT, as ASSERT cannot be used in a function that returns a
// value. The bytes written up to then are still returned.
std::string WriteBytes(const GhostReplay& replay) {
  MemoryOutput output;
  KIV::ByteSwapOutputStream out(output, kGhostStreamByteOrder);
  EXPECT_TRUE(WriteVehicleReplay(out, replay));
  return output.bytes;
}

// Each group of the record is checked at one or both of its ends, for example fRaceTime = 10 and
// fBestLapBackup = 15 for the six times. As the fixture gives neighbouring floats different
// values, a field skipped or read twice shows up as a shifted number.
TEST(GhostFile, AVersionFourFixtureReadsToKnownValuesAndWritesBackByteExact) {
  const std::string file = GhostFile(4);
  GhostReplay replay;
  ASSERT_TRUE(replay.SetCapacity(kGhostReplayCapacity));
  ASSERT_TRUE(ReadBytes(file, replay));
  EXPECT_EQ(replay.GetVersion(), 4u);
  EXPECT_EQ(replay.GetFramesPerSecond(), 60u);
  ASSERT_EQ(replay.GetFrameCount(), 3);
  EXPECT_EQ(replay.GetPosition(), 0);

  const CAbsVehicleResults& r = replay.GetRecord();
  EXPECT_EQ(r.iLap, 3);
  EXPECT_EQ(r.fRaceTime, 10.0f);
  EXPECT_EQ(r.fBestLapBackup, 15.0f);
  EXPECT_EQ(r.fPartialRaceTime[0], 20.0f);
  EXPECT_EQ(r.fBestPartialTime[2], 28.0f);
  EXPECT_EQ(r.fLapTimeHistory[15], 16.0f);
  EXPECT_EQ(r.iPos, 2);
  EXPECT_TRUE(r.bFinish);
  EXPECT_TRUE(r.bDisconnected);
  EXPECT_EQ(r.fDistanceRun, 1234.5f);
  EXPECT_FALSE(r.bBlackFlag);
  EXPECT_TRUE(r.bTechnicalProblems);
  EXPECT_EQ(r.eChallengeReason, 40);
  EXPECT_EQ(r.iNOfSectors, 45);
  EXPECT_EQ(r.iNOfZeroBurnOuts, 0x1234);
  EXPECT_EQ(r.iMaxWrongWayLapsDone, 7);
  EXPECT_EQ(r.m_fFurtherStatistic, 53.0f);
  EXPECT_EQ(r.fMaxSpeed, 61.0f);
  EXPECT_EQ(r.fRealDistanceFromEnd, 62.0f);
  EXPECT_EQ(r.fPreciseRaceTime, 64.0f);
  EXPECT_EQ(r.fChallengeSpeed[14], 84.0f);
  EXPECT_TRUE(r.bWreck);
  EXPECT_EQ(r.eWreckReason, EZL_WR_BIKE_DAMAGED);
  // The running sums of the history: 1, 3, 6, ... 136.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(r.m_LapEndRaceTime[i], static_cast<float>((i + 1) * (i + 2) / 2)) << i;

  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const SinglePlayerGhostState& f = *replay.GetFrame(i);
    const FrameSpec& s = Frames()[i];
    EXPECT_EQ(f.Position.x, s.p[0]);
    EXPECT_EQ(f.Position.z, s.p[2]);
    EXPECT_EQ(f.Orientation.x, s.q[0]);
    EXPECT_EQ(f.Orientation.z, s.q[2]);
    // x, y and z come straight from the file and compare exactly; w is computed from them, hence
    // the tolerance.
    EXPECT_NEAR(f.Orientation.w, s.q[3], 1e-6f);  // rebuilt, bit 3 gives the sign
    EXPECT_EQ(f.m_bThrottle, (s.flags & 1) != 0);
    EXPECT_EQ(f.m_bFrontBrake, (s.flags & 2) != 0);
    EXPECT_EQ(f.m_bRearBrake, (s.flags & 4) != 0);
    EXPECT_EQ(f.m_fRaceDistance, s.extra);
  }
  EXPECT_LT(replay.GetFrame(1)->Orientation.w, 0.0f);

  // The small rounding in the rebuilt w cannot spoil the exact comparison, because version 4
  // writes back just its sign.
  EXPECT_EQ(WriteBytes(replay), file);
}

// Three things hold for each older version: a field missing from the file leaves the record's
// value alone, the fields behind it are still found, and the replay is written back in the version
// it was read from.
TEST(GhostFile, OlderVersionsStoreWAndLackTheFieldsTheyPredate) {
  struct Case {
    KIV::uint32 version;
    size_t recordBytes;  // version 4's record is 253 bytes
    bool history;
    bool realDistance;
  };
  // Version 1 lacks the history (64 bytes) and the real distance (4 bytes), version 2 just the
  // real distance. A version 1 file of three frames is therefore 8 + 185 + 4 + 87 = 284 bytes.
  const Case cases[] = {{1, 253 - 64 - 4, false, false}, {2, 253 - 4, true, false}, {3, 253, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string file = GhostFile(c.version);
    // header 8, record, count 4, 3 frames of 7 floats and a byte.
    EXPECT_EQ(file.size(), 8 + c.recordBytes + 4 + 3 * 29);
    GhostReplay replay;
    ASSERT_TRUE(replay.SetCapacity(kGhostReplayCapacity));
    // Preset values that differ from those in the fixture, to tell a field left alone from one
    // that was read. With 2.0 kept in all 16 history entries the last running sum is 32; with the
    // file's 1 to 16 it is 136.
    for (int i = 0; i < 16; ++i) replay.GetRecord().fLapTimeHistory[i] = 2.0f;
    replay.GetRecord().fRealDistanceFromEnd = -9.0f;
    ASSERT_TRUE(ReadBytes(file, replay));
    EXPECT_EQ(replay.GetVersion(), c.version);
    const CAbsVehicleResults& r = replay.GetRecord();
    EXPECT_EQ(r.fLapTimeHistory[0], c.history ? 1.0f : 2.0f);
    EXPECT_EQ(r.m_LapEndRaceTime[15], c.history ? 136.0f : 32.0f);  // sums of what the record holds
    EXPECT_EQ(r.fRealDistanceFromEnd, c.realDistance ? 62.0f : -9.0f);
    EXPECT_EQ(r.eWreckReason, EZL_WR_BIKE_DAMAGED);  // the fields after them line up
    // w is the file's, negative without any sign bit; no extra float.
    EXPECT_EQ(replay.GetFrame(1)->Orientation.w, -0.8f);
    EXPECT_EQ(replay.GetFrame(2)->Position.y, 8.0f);
    EXPECT_EQ(replay.GetFrame(0)->m_fRaceDistance, 0.0f);
    EXPECT_EQ(WriteBytes(replay), file);
  }
  EXPECT_EQ(GhostFile(4).size(), 8 + 253 + 4 + 3 * 29u);
}

// Starts from a replay filled in memory instead of a file, so it also shows that a new replay is
// written in the version 4 layout.
TEST(GhostFile, AVersionFourFrameStoresTheSignOfWInBitThree) {
  GhostReplay replay;
  ASSERT_TRUE(replay.SetCapacity(4));
  SinglePlayerGhostState* f = replay.GetBuffer()->Append();
  ASSERT_NE(f, nullptr);
  f->Orientation = KIV::GQuaternion{0.0f, 0.0f, 0.6f, -0.8f};
  f->m_bRearBrake = true;
  const std::string bytes = WriteBytes(replay);
  // The last frame: 3 + 3 floats, the flags byte, the race distance.
  ASSERT_GE(bytes.size(), 5u);
  // The race distance takes the last 4 bytes, which puts the flags byte fifth from the end. Rear
  // brake 0x04 and negative w 0x08 give 0x0C.
  EXPECT_EQ(static_cast<unsigned char>(bytes[bytes.size() - 5]), 0x0C);
  GhostReplay back;
  ASSERT_TRUE(back.SetCapacity(4));
  ASSERT_TRUE(ReadBytes(bytes, back));
  EXPECT_NEAR(back.GetFrame(0)->Orientation.w, -0.8f, 1e-6f);
  EXPECT_TRUE(back.GetFrame(0)->m_bRearBrake);
}

// With z = 1 nothing is left for w, so the rebuilt value is zero and its sign is the one thing bit
// 3 can carry. The write must look at the sign bit: a test such as w < 0 is false for both zeros
// and would lose the flag of -0.
TEST(GhostFile, AHalfTurnFrameKeepsItsFlagsThroughAReadAndAWrite) {
  // w = +0 is written with flags 0 and read back as +0; w = -0 keeps bit 3.
  for (const float w : {0.0f, -0.0f}) {
    GhostReplay replay;
    ASSERT_TRUE(replay.SetCapacity(2));
    SinglePlayerGhostState* f = replay.GetBuffer()->Append();
    ASSERT_NE(f, nullptr);
    f->Orientation = KIV::GQuaternion{0.0f, 0.0f, 1.0f, w};
    const std::string bytes = WriteBytes(replay);
    ASSERT_GE(bytes.size(), 5u);
    const unsigned expected = std::signbit(w) ? 0x08u : 0x00u;
    EXPECT_EQ(static_cast<unsigned char>(bytes[bytes.size() - 5]), expected) << w;
    GhostReplay back;
    ASSERT_TRUE(back.SetCapacity(2));
    ASSERT_TRUE(ReadBytes(bytes, back));
    EXPECT_EQ(WriteBytes(back), bytes) << "written back unchanged, w " << w;
  }
}

// A read that fails at any of these points must not leave half of the new file mixed with the old
// content. The frames are dropped, while the version, rate and record stay those of the previous
// read.
TEST(GhostFile, ABadFileLeavesTheReplayEmptyAndItsRecordAsItWas) {
  const std::string good = GhostFile(4);
  std::string tooNew = good;
  // The version is stored low byte first, so changing the first byte is enough to turn 4 into 5,
  // or into 0 below.
  tooNew[0] = 5;
  std::string versionZero = good;
  versionZero[0] = 0;
  Bytes tooMany;
  tooMany.U32(4);
  tooMany.U32(60);
  AppendRecord(tooMany, 4);
  tooMany.U32(kGhostReplayCapacity + 1);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"inside the header", good.substr(0, 6)},
      {"inside the record", good.substr(0, 100)},
      {"before the count", good.substr(0, 8 + 253)},
      {"inside the last frame", good.substr(0, good.size() - 1)},
      {"version above 4", tooNew},
      {"version 0", versionZero},
      {"more frames than room", tooMany.s},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    GhostReplay replay;
    ASSERT_TRUE(replay.SetCapacity(kGhostReplayCapacity));
    // Version 3 at 25 frames per second differs from the 4 and 60 in the damaged files, so a
    // header taken over before the failure was noticed would show in the checks below.
    ASSERT_TRUE(ReadBytes(GhostFile(3, 25, 2), replay));  // a previous content
    EXPECT_FALSE(ReadBytes(bytes, replay));
    EXPECT_EQ(replay.GetFrameCount(), 0);
    EXPECT_EQ(replay.GetVersion(), 3u);
    EXPECT_EQ(replay.GetFramesPerSecond(), 25u);
    EXPECT_EQ(replay.GetRecord().iLap, 3);
    EXPECT_EQ(replay.GetRecord().fRaceTime, 10.0f);
  }
}

// ---- the replay itself ----------------------------------------------------------------------

// Captures a numbered frame: position (n, 2n, 3n), throttle on odd frames, race distance n.
class FakeChallenges : public ChallengeRaceSide {
 public:

  // The count is not reset between runs, so a position tells which run a frame came from: after
  // two runs of 120 steps, the third run starts at x = 241.
  void CaptureGhostFrame(SinglePlayerGhostState& frame, CZL_BaseVehicle&) override {
    const float n = static_cast<float>(++captured);
    frame.Position = KIV::GVector3{n, 2.0f * n, 3.0f * n};
    frame.Orientation = KIV::GQuaternion{0.0f, 0.6f, 0.0f, 0.8f};
    frame.m_bThrottle = captured % 2 == 1;
    frame.m_bFrontBrake = false;
    frame.m_bRearBrake = false;
    frame.m_fRaceDistance = n;
  }
  // The address of the counter serves as the builder handle, which lets the other calls check that
  // they get the same handle back. The counter goes up here and down in DestroyTrajectoryBuilder,
  // so 0 at the end means that each builder made was also destroyed.
  void* CreateTrajectoryBuilder(Phantom&) override {
    ++builders;
    return &builders;
  }
  void BuildTrajectory(void* builder, const GhostReplay& run, void*) override {
    EXPECT_EQ(builder, &builders);
    builtFrames.push_back(run.GetFrameCount());
  }
  void SetTrajectory(Phantom&, void* builder) override { handed = builder; }
  void DestroyTrajectoryBuilder(void* builder) override {
    EXPECT_EQ(builder, &builders);
    --builders;
  }
  // Starting the tracking also rewinds the scripted distances, so the next distance read is
  // distances[0] until an update comes.
  void InitLapTracking(Phantom&, const CZL_SampledSpline&, const KIV::GVector3& position) override {
    starts.push_back(position.x);
    updates = 0;
  }
  void UpdateLapTracking(Phantom&) override { ++updates; }
  float GetLapTrackingDistance(Phantom&) override {
    // The distance depends on how many updates came since the last start: none gives distances[0],
    // one gives distances[1]. Past the end the last entry is repeated, so the list must not be
    // empty.
    return updates < static_cast<int>(distances.size()) ? distances[updates] : distances.back();
  }

  // Nothing hands this object to the replay, recorder or player; they reach it merely because it
  // exists. It must therefore be alive for as long as they run.
  int captured = 0;
  int builders = 0;
  void* handed = nullptr;
  std::vector<int> builtFrames;
  std::vector<float> starts;
  int updates = 0;
  std::vector<float> distances = {0.0f};
};

TEST(GhostReplayTest, RecordsOneFramePerStepStopsAtItsCapacityAndPlaysEachFrameOnce) {
  FakeChallenges challenges;
  CZL_BaseVehicle vehicle;
  CAbsVehicleResults results;
  GhostReplay run;
  ASSERT_TRUE(run.SetCapacity(5));
  run.Bind(&vehicle, &results);
  EXPECT_EQ(run.GetFramesPerSecond(), 30u);
  run.StartRecording(60, true);
  EXPECT_TRUE(run.IsRecording());
  // Set after StartRecording, so finding 2 in the replay's record proves that the results are
  // copied during the steps and not just at the start.
  results.iLap = 2;
  // Three steps more than the capacity of 5: the recording ends by itself, and the surplus steps
  // capture nothing.
  for (int i = 0; i < 8; ++i) run.Step();
  EXPECT_FALSE(run.IsRecording());
  EXPECT_EQ(run.GetFrameCount(), 5);
  EXPECT_EQ(challenges.captured, 5);
  EXPECT_EQ(run.GetRecord().iLap, 2);  // refreshed while recording
  EXPECT_FLOAT_EQ(run.GetDuration(), 5.0f / 60.0f);

  run.StartPlayback(true);
  std::vector<float> played;
  // The current frame is valid before the step that moves on from it, so it is read first. The
  // step after the fifth frame ends the playback, which is why each frame appears once.
  while (run.IsPlaying()) {
    played.push_back(run.GetCurrentFrame()->Position.x);
    run.Step();
  }
  EXPECT_EQ(played, (std::vector<float>{1, 2, 3, 4, 5}));

  // A replay without a vehicle never records; one frame alone never plays.
  GhostReplay unbound;
  ASSERT_TRUE(unbound.SetCapacity(5));
  unbound.StartRecording(60, true);
  EXPECT_FALSE(unbound.IsRecording());
  unbound.GetBuffer()->Append();
  unbound.StartPlayback(true);
  EXPECT_FALSE(unbound.IsPlaying());
}

// A seek the buffer takes puts the playback at frame / rate seconds; one it refuses (outside the
// recorded frames) leaves the time, and a rate of 0 gives 0.
TEST(GhostReplayTest, ASeekPutsThePlaybackAtTheFramesTimeUnlessTheBufferRefusesIt) {
  GhostReplay run;
  ASSERT_TRUE(run.SetCapacity(60));
  for (int i = 0; i < 50; ++i) ASSERT_NE(run.GetBuffer()->Append(), nullptr);
  struct Case {
    KIV::int32 frame;
    bool refused;
    float time;
  };
  // Seek returns true when it refuses. At the default 30 frames per second frame 45 is 1.5 s, and
  // the two refusals after it must leave that value. Frame 50, one past the last of the 50 frames,
  // is still accepted, while 51 is not. The order of the cases matters, since each starts from the
  // time left by the one before.
  for (const Case& c : {Case{45, false, 1.5f}, Case{51, true, 1.5f}, Case{-1, true, 1.5f}, Case{0, false, 0.0f},
                        Case{50, false, 50.0f / 30.0f}}) {
    EXPECT_EQ(run.Seek(c.frame), c.refused) << c.frame;
    EXPECT_FLOAT_EQ(run.GetPlaybackTime(), c.time) << c.frame;
  }
  EXPECT_EQ(run.GetPosition(), 50);
  run.SetFramesPerSecond(0);
  EXPECT_FALSE(run.Seek(45));
  EXPECT_FLOAT_EQ(run.GetPlaybackTime(), 0.0f);
}

// ---- recorder and player --------------------------------------------------------------------

class GhostRaceTest : public kivtest::TempFolderTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
    // The tests use relative file names, so the ghost files they write and delete end up in this
    // folder.
    EnterTempFolder("/tmp/zeph_ghost_XXXXXX");
    // The register finds a ghost by this id, so it has to be set before a recorder or player is
    // built with m_ghost.
    m_ghost.ParticipantHash = ParticipantId::ParticipantIdFromId(CObjectId("GHOST"));
    m_rider.Results.iLap = 1;
    m_vehicle.SetConfig(&m_rider);
  }
  void TearDown() override {
    m_vehicle.SetConfig(nullptr);
    LeaveTempFolder();
  }

  template <class F>
  void Tell(F f) {
    m_publisher.Notify(f);
  }
  void Start() {
    Tell([](RaceLifeCycleEventsObserver& o) { o.OnRaceStart(); });
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Tell([](RaceLifeCycleEventsObserver& o) { o.OnRaceStep(); });
  }
  void End() {
    Tell([](RaceLifeCycleEventsObserver& o) { o.OnRaceEnd(); });
  }
  void Restart() {
    Tell([](RaceLifeCycleEventsObserver& o) { o.OnRaceRestart(); });
  }
  // A run of n steps.
  void Run(int n) {
    Start();
    Steps(n);
    End();
  }

  // Declared first and so destroyed last among these members, after everything that might still
  // call it.
  FakeChallenges m_challenges;
  PublisherHelper<RaceLifeCycleEventsObserver> m_publisher;
  PhantomsRegister m_phantoms;
  CVehicleCfg m_ghost;
  CVehicleCfg m_rider;
  CZL_BaseVehicle m_vehicle;
};

// Three runs in a row: 120 steps kept, 120 steps rejected as no faster, 90 steps kept. The inner
// block destroys the recorder before the last checks, which look at what it leaves behind.
TEST_F(GhostRaceTest, TheRecorderKeepsOnlyFasterRunsAndWritesEachOneItKeeps) {
  Write(kBestGhostFileName, GhostFile(4, 60, 2));  // a faster run on disk: never read nor compared
  {
    ChallengePhantomRecorder recorder(&m_vehicle, &m_ghost, nullptr, &m_publisher, &m_phantoms);
    Phantom* phantom = recorder.GetPhantom();
    ASSERT_NE(phantom, nullptr);
    EXPECT_EQ(m_phantoms.Find(m_ghost.ParticipantHash.GetId()), phantom);
    EXPECT_FALSE(phantom->IsEnabled);
    EXPECT_EQ(m_challenges.builders, 1);

    // A race that ends without a step keeps nothing (it could never be beaten).
    End();
    EXPECT_FALSE(phantom->IsEnabled);
    EXPECT_EQ(ReadHost(kBestGhostFileName), GhostFile(4, 60, 2));

    // The first finished run is kept and written, though a shorter file existed.
    m_rider.Results.fRaceTime = 2.0f;
    Run(120);
    EXPECT_EQ(recorder.GetBestRun().GetFrameCount(), 120);
    EXPECT_TRUE(phantom->IsEnabled);
    EXPECT_EQ(m_ghost.Results.fRaceTime, 2.0f);  // the best run's race record
    EXPECT_EQ(m_challenges.builtFrames, (std::vector<int>{120}));
    GhostReplay onDisk;
    ASSERT_TRUE(onDisk.SetCapacity(kGhostReplayCapacity));
    ASSERT_TRUE(LoadGhostFile(kBestGhostFileName, onDisk));
    EXPECT_EQ(onDisk.GetFrameCount(), 120);
    EXPECT_EQ(onDisk.GetFramesPerSecond(), 60u);
    EXPECT_EQ(onDisk.GetVersion(), 4u);
    EXPECT_EQ(onDisk.GetFrame(119)->Position.x, 120.0f);
    // With the file gone, its absence after the next run proves that a rejected run writes
    // nothing.
    std::filesystem::remove(kBestGhostFileName);

    // A run as long as the best: not kept, not written; meanwhile the ghost showed the best run.
    m_rider.Results.fRaceTime = 3.0f;
    Start();
    Steps(1);
    // The ghost shows the first recorded frame on the first step. The frames being captured
    // meanwhile start at 121, so 1 can come just from the best run, which is played while the new
    // run is recorded elsewhere.
    EXPECT_EQ(phantom->GetState()->Position.x, 1.0f);
    Steps(119);
    EXPECT_EQ(phantom->GetState()->Position.x, 120.0f);
    End();
    EXPECT_FALSE(std::filesystem::exists(kBestGhostFileName));
    EXPECT_EQ(recorder.GetBestRun().GetFrame(0)->Position.x, 1.0f);
    // The rider's record says 3.0 by now; the ghost keeps the 2.0 that belongs to the run it
    // shows.
    EXPECT_EQ(m_ghost.Results.fRaceTime, 2.0f);

    // A shorter run: kept and written.
    m_rider.Results.fRaceTime = 1.0f;
    Run(90);
    EXPECT_EQ(recorder.GetBestRun().GetFrameCount(), 90);
    EXPECT_EQ(recorder.GetBestRun().GetFrame(0)->Position.x, 241.0f);
    EXPECT_EQ(m_ghost.Results.fRaceTime, 1.0f);
    ASSERT_TRUE(LoadGhostFile(kBestGhostFileName, onDisk));
    EXPECT_EQ(onDisk.GetFrameCount(), 90);
  }
  EXPECT_EQ(m_phantoms.GetCount(), 0);
  EXPECT_EQ(m_challenges.builders, 0);
  Steps(1);  // no longer subscribed
  // The sum of the three runs, 330. The race that ended without a step and the step after the
  // recorder's destruction captured nothing.
  EXPECT_EQ(m_challenges.captured, 120 + 120 + 90);
}

TEST_F(GhostRaceTest, ARecordingStopsAtEighteenThousandFrames) {
  ChallengePhantomRecorder recorder(&m_vehicle, &m_ghost, nullptr, &m_publisher, &m_phantoms);
  // The 30 steps beyond the capacity are not captured, yet the full recording is still kept as the
  // best run when the race ends. 18000 frames at 60 per second are 300 s.
  Run(kGhostReplayCapacity + 30);
  EXPECT_EQ(recorder.GetBestRun().GetFrameCount(), kGhostReplayCapacity);
  EXPECT_EQ(m_challenges.captured, kGhostReplayCapacity);
  EXPECT_FLOAT_EQ(recorder.GetBestRun().GetDuration(), 300.0f);
}

// Follows the player through a full playback, a restart after its end, a new start and an early
// end of the race.
TEST_F(GhostRaceTest, ThePlayerPlaysTheFileOnceAStepUntilItsFramesRunOut) {
  Write("Ghost.bin", GhostFile(4));
  CZL_SampledSpline spline;
  spline.Length = 1000.0f;
  ChallengePhantomPlayer player(&m_publisher, &m_phantoms, &m_ghost, "Ghost.bin", nullptr, &spline);
  ASSERT_TRUE(player.IsLoaded());
  Phantom* phantom = player.GetPhantom();
  ASSERT_NE(phantom, nullptr);
  EXPECT_EQ(m_phantoms.Find(m_ghost.ParticipantHash.GetId()), phantom);
  EXPECT_TRUE(phantom->IsEnabled);
  EXPECT_EQ(m_ghost.Results.iLap, 3);  // the file's race record
  EXPECT_EQ(m_challenges.builtFrames, (std::vector<int>{3}));
  EXPECT_NE(m_challenges.handed, nullptr);

  // Gap = 1000 - distance - 100: 10 at the start, then 12 (taken), 16 (a change of 4: ignored), 13.
  m_challenges.distances = {890.0f, 888.0f, 884.0f, 887.0f};
  Start();
  EXPECT_EQ(m_challenges.starts, (std::vector<float>{1.0f}));
  EXPECT_FLOAT_EQ(player.GetGap(), 10.0f);
  std::vector<float> shown;
  std::vector<float> gaps;
  // Each step updates the tracking once before the gap is read, so the first step already uses
  // distances[1]: 1000 - 888 - 100 = 12. The ghost is still enabled on the step that shows the
  // last frame.
  for (int i = 0; i < 3; ++i) {
    Steps(1);
    shown.push_back(phantom->GetState()->Position.x);
    gaps.push_back(player.GetGap());
    EXPECT_TRUE(phantom->IsEnabled);
  }
  EXPECT_EQ(shown, (std::vector<float>{1.0f, 4.0f, 7.0f}));
  EXPECT_NEAR(phantom->GetState()->Orientation.w, 0.8f, 1e-6f);
  EXPECT_EQ(gaps, (std::vector<float>{12.0f, 12.0f, 13.0f}));
  // The step after the last frame finds nothing left to show and turns the ghost off.
  Steps(1);
  EXPECT_FALSE(phantom->IsEnabled);

  // A restart after the end shows the first frame once and stops again.
  Restart();
  EXPECT_EQ(phantom->GetState()->Position.x, 1.0f);
  EXPECT_FALSE(player.GetReplay().IsPlaying());
  EXPECT_EQ(m_challenges.starts.back(), 1.0f);
  // The restart began the tracking again, which set the count to 0, and then updated it once
  // itself without a race step.
  EXPECT_EQ(m_challenges.updates, 1);
  Steps(1);
  EXPECT_FALSE(phantom->IsEnabled);
  EXPECT_EQ(phantom->GetState()->Position.x, 1.0f);

  // The next start plays it all again.
  Start();
  Steps(2);
  EXPECT_EQ(phantom->GetState()->Position.x, 4.0f);
  End();
  Steps(1);
  EXPECT_FALSE(phantom->IsEnabled);
}

// A failed load must not leave the caller without a ghost: it is created and registered as usual,
// and with no frames to play the first step disables it. There is no spline either, so the gap
// stays 0.
TEST_F(GhostRaceTest, AMissingGhostFileGivesARegisteredGhostThatTurnsOffAtTheFirstStep) {
  ChallengePhantomPlayer player(&m_publisher, &m_phantoms, &m_ghost, "NoSuchGhost.bin", nullptr, nullptr);
  EXPECT_FALSE(player.IsLoaded());
  ASSERT_NE(player.GetPhantom(), nullptr);
  EXPECT_EQ(m_phantoms.GetCount(), 1);
  EXPECT_TRUE(player.GetPhantom()->IsEnabled);
  Start();
  EXPECT_TRUE(player.GetPhantom()->IsEnabled);
  Steps(1);
  EXPECT_FALSE(player.GetPhantom()->IsEnabled);
  EXPECT_EQ(player.GetGap(), 0.0f);
}

}  // namespace ghosttest
