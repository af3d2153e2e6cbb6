// Recorded camera tracks: the track file, key frames round the target, apply/record, the registry and
// the cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/EasingCurves.h"
#include "cameralib/VcrTrack.h"
#include "kiv/core/Hash.h"
#include "kiv/files/FileSystem.h"
#include "kiv/tests/TempFolderTest.h"

namespace vcr_track_tests {

using cameralib::LocalVcrTrack;
using cameralib::SZL_CameraData;
using cameralib::VcrLocalKeyFrame;
using KIV::GVector3;

// The track file layout, field by field.
struct TrackBytes {
  std::vector<unsigned char> bytes;
  void Word(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    bytes.insert(bytes.end(), b, b + 4);
  }
  void Int(int v) { Word(&v); }
  void Real(float v) { Word(&v); }
  void Vector(const GVector3& v) {
    Int(1);
    Real(v.x);
    Real(v.y);
    Real(v.z);
  }
  void Frame(const VcrLocalKeyFrame& f) {
    Int(1);
    Vector(f.LocalPos);
    Vector(f.LocalInterest);
    Vector(f.Up);
    Real(f.RadFocal);
    Real(f.NearPlane);
    Real(f.FarPlane);
  }
  static TrackBytes Make(int count, float length, float speed, const std::vector<VcrLocalKeyFrame>& frames) {
    TrackBytes t;
    t.Int(count);
    t.Real(length);
    t.Real(speed);
    for (const auto& f : frames) t.Frame(f);
    return t;
  }
};

VcrLocalKeyFrame Key(float px, float fov = 0.5f) {
  VcrLocalKeyFrame f;
  f.LocalPos = {px, 2.0f, -5.0f};
  f.LocalInterest = {0.0f, 1.0f, px};
  f.Up = {0.0f, 1.0f, 0.0f};
  f.RadFocal = fov;
  f.NearPlane = 0.5f;
  f.FarPlane = 900.0f;
  return f;
}

class VcrTrackFileTest : public kivtest::TempFolderTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KIV::IFileSystem::MountDefaultFileSystem());
    EnterTempFolder("/tmp/zeph_vcr_XXXXXX");
  }
  void TearDown() override { LeaveTempFolder(); }
  void Write(const char* name, const std::vector<unsigned char>& bytes) {
    FILE* f = std::fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

TEST_F(VcrTrackFileTest, FileOfNFramesIsTwelvePlus64PerFrameAndReadsBack) {
  const std::vector<VcrLocalKeyFrame> frames{Key(1.0f), Key(2.0f), Key(3.0f)};
  const TrackBytes t = TrackBytes::Make(3, 2.5f, 1.5f, frames);
  EXPECT_EQ(t.bytes.size(), 12u + 64u * 3u);
  Write("three.trk", t.bytes);
  LocalVcrTrack track;
  track.LoadFromFile("three.trk");
  ASSERT_EQ(track.GetFrames().size(), 3u);
  EXPECT_FLOAT_EQ(track.GetLength(), 2.5f);
  EXPECT_FLOAT_EQ(track.GetSpeedMultiplier(), 1.5f);
  const VcrLocalKeyFrame& last = track.GetFrames()[2];
  EXPECT_FLOAT_EQ(last.LocalPos.x, 3.0f);
  EXPECT_FLOAT_EQ(last.LocalInterest.z, 3.0f);
  EXPECT_FLOAT_EQ(last.FarPlane, 900.0f);
}

TEST_F(VcrTrackFileTest, BadCountsAndMissingFilesGiveAnEmptyTrackThatAppliesNothing) {
  struct Case {
    const char* what;
    int count;
    int framesInFile;
    float length;
  } cases[] = {
      {"count 0", 0, 0, 2.0f},
      {"negative count", -5, 1, 2.0f},
      {"count past the file", 1000000, 2, 2.0f},
      {"count one past", 3, 2, 2.0f},
  };
  for (const Case& c : cases) {
    std::vector<VcrLocalKeyFrame> frames(static_cast<size_t>(c.framesInFile), Key(1.0f));
    Write("bad.trk", TrackBytes::Make(c.count, c.length, 1.0f, frames).bytes);
    LocalVcrTrack track;
    track.LoadFromFile("bad.trk");
    EXPECT_TRUE(track.IsEmpty()) << c.what;
    if (c.count != 0) {
      EXPECT_EQ(track.GetLength(), 0.0f) << c.what;
    }
    SZL_CameraData context;
    const GVector3 before = context.m_vPosition;
    EXPECT_FALSE(track.Apply(0.5f, context)) << c.what;
    EXPECT_EQ(context.m_vPosition.x, before.x) << c.what;
  }
  LocalVcrTrack missing;
  missing.LoadFromFile("no-such.trk");
  EXPECT_TRUE(missing.IsEmpty());
  EXPECT_EQ(missing.GetLength(), 0.0f);
  EXPECT_EQ(missing.GetSpeedMultiplier(), 0.0f);
}

TEST_F(VcrTrackFileTest, TruncatedFileKeepsItsWholeFramesOnlyWhenTheCountFits) {
  TrackBytes t = TrackBytes::Make(2, 2.0f, 1.0f, {Key(1.0f), Key(2.0f)});
  t.bytes.resize(t.bytes.size() - 4);  // last far plane cut off
  Write("cut.trk", t.bytes);
  LocalVcrTrack track;
  track.LoadFromFile("cut.trk");
  EXPECT_TRUE(track.IsEmpty());
}

TEST_F(VcrTrackFileTest, RegistryLoadsEachNameOnceAndFindsById) {
  Write("a.trk", TrackBytes::Make(1, 1.0f, 1.0f, {Key(4.0f)}).bytes);
  cameralib::VcrTrackRegistry registry;
  cameralib::BaseVcrTrack* a = registry.GetOrLoad("a.trk");
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->IsEmpty());
  EXPECT_EQ(a->GetId(), KIV::Hash64("a.trk"));
  // The file changing on disk does not reload the track.
  Write("a.trk", TrackBytes::Make(0, 0.0f, 1.0f, {}).bytes);
  EXPECT_EQ(registry.GetOrLoad("a.trk"), a);
  EXPECT_FALSE(a->IsEmpty());
  cameralib::BaseVcrTrack* b = registry.GetOrLoad("b.trk");
  EXPECT_TRUE(b->IsEmpty());
  EXPECT_EQ(registry.GetCount(), 2);
  EXPECT_EQ(registry.FindById(KIV::Hash64("b.trk")), b);
  EXPECT_EQ(registry.IndexOf(KIV::Hash64("b.trk")), 1);
  EXPECT_EQ(registry.FindById(KIV::Hash64("c.trk")), nullptr);
  EXPECT_EQ(registry.IndexOf(KIV::Hash64("c.trk")), 0);
}

#ifdef ZEPH_CAMTRACK_PATH
// The track tool writes what the game reads, and names the line of a bad statement.
TEST_F(VcrTrackFileTest, TheTrackToolWritesWhatTheGameReads) {
  {
    FILE* f = std::fopen("fly.trk.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("# two keys\nlength 2\nspeed 0.5\nkey 1 2 3  4 5 6  0 1 0  0.7 0.5 800\n"
               "key -1 2 3  4 5 6  0 1 0  0 0.5 800  # keeps the focal\n", f);
    std::fclose(f);
  }
  const std::string tool = ZEPH_CAMTRACK_PATH;
  ASSERT_EQ(std::system((tool + " fly.trk.txt fly.trk").c_str()), 0);
  LocalVcrTrack track;
  track.LoadFromFile("fly.trk");
  ASSERT_EQ(track.GetFrames().size(), 2u);
  EXPECT_FLOAT_EQ(track.GetLength(), 2.0f);
  EXPECT_FLOAT_EQ(track.GetSpeedMultiplier(), 0.5f);
  EXPECT_FLOAT_EQ(track.GetFrames()[1].LocalPos.x, -1.0f);
  EXPECT_FLOAT_EQ(track.GetFrames()[0].RadFocal, 0.7f);
  EXPECT_FLOAT_EQ(track.GetFrames()[1].FarPlane, 800.0f);

  const char* bad[] = {"key 1 2 3\n", "length -1\n", "speed x\n", "turn 3\n", "key 1 2 3 4 5 6 7 8 9 10 11 12 13\n"};
  for (const char* text : bad) {
    FILE* f = std::fopen("bad.trk.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("length 1\n", f);
    std::fputs(text, f);
    std::fclose(f);
    std::remove("bad.trk");
    const std::string run = tool + " bad.trk.txt bad.trk 2> err.txt";
    EXPECT_NE(std::system(run.c_str()), 0) << text;
    FILE* e = std::fopen("err.txt", "r");
    ASSERT_NE(e, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, e), nullptr);
    std::fclose(e);
    EXPECT_NE(std::strstr(line, "bad.trk.txt:2:"), nullptr) << line;
    EXPECT_EQ(std::fopen("bad.trk", "rb"), nullptr) << text;  // nothing written
  }
}
#endif

// A track built in memory through the stream interface.
class MemoryStream : public cameralib::Stream {
 public:
  explicit MemoryStream(const std::vector<unsigned char>& bytes) : Stream(0), m_Bytes(bytes) {}
  KIV::uint32 BeginSection(const char*, int) override {
    KIV::uint32 v = 0;
    Read(&v);
    return v;
  }
  void EndSection() override {}
  void SerializeBytes(const char*, void*, KIV::uint32) override {}
  void SerializeInt(const char*, KIV::int32& v) override { Read(&v); }
  void SerializeUInt(const char*, KIV::uint32& v) override { Read(&v); }
  void SerializeReal(const char*, float& v) override { Read(&v); }
  KIV::int64 BytesLeft() const override { return static_cast<KIV::int64>(m_Bytes.size() - m_Pos); }

 private:
  void Read(void* out) {
    std::memset(out, 0, 4);
    if (m_Pos + 4 <= m_Bytes.size()) std::memcpy(out, m_Bytes.data() + m_Pos, 4);
    m_Pos += 4;
  }
  std::vector<unsigned char> m_Bytes;
  size_t m_Pos = 0;
};

LocalVcrTrack MakeTrack(std::vector<VcrLocalKeyFrame> frames, float length, float speed = 1.0f) {
  MemoryStream s(TrackBytes::Make(static_cast<int>(frames.size()), length, speed, frames).bytes);
  LocalVcrTrack track;
  track.Serialize(s);
  return track;
}

TEST(VcrTrackApply, TwoFramesOfLengthTwoAtSpeedOne) {
  LocalVcrTrack track = MakeTrack({Key(0.0f, 0.4f), Key(10.0f, 0.8f)}, 2.0f);
  ASSERT_EQ(track.GetFrames().size(), 2u);
  struct Case {
    float time;
    float x;
    float fov;
    bool inside;
  } cases[] = {{1.0f, 10.0f, 0.8f, true}, {0.5f, 5.0f, 0.6f, true}, {2.0f, 10.0f, 0.8f, false},
               {0.0f, 0.0f, 0.4f, true}, {-1.0f, 0.0f, 0.4f, true}};
  for (const Case& c : cases) {
    SZL_CameraData context;  // identity target frame: local = world
    EXPECT_EQ(track.Apply(c.time, context), c.inside) << c.time;
    EXPECT_FLOAT_EQ(context.m_vPosition.x, c.x) << c.time;
    EXPECT_FLOAT_EQ(context.m_vInterest.z, c.x) << c.time;
    EXPECT_FLOAT_EQ(context.m_fFov, c.fov) << c.time;
  }
}

TEST(VcrTrackApply, UnusableLengthOrTimeAppliesNothing) {
  for (float length : {0.0f, -1.0f, INFINITY, NAN}) {
    LocalVcrTrack track = MakeTrack({Key(3.0f), Key(4.0f)}, length);
    SZL_CameraData context;
    EXPECT_FALSE(track.Apply(0.5f, context)) << length;
    EXPECT_EQ(context.m_vPosition.x, -1.0f) << length;
  }
  LocalVcrTrack track = MakeTrack({Key(3.0f), Key(4.0f)}, 1.0f);
  SZL_CameraData context;
  EXPECT_FALSE(track.Apply(NAN, context));
  EXPECT_TRUE(std::isfinite(context.m_vPosition.x));
}

TEST(VcrTrackApply, ZeroFocalKeepsTheCamerasAndClipPlanesAreNotApplied) {
  LocalVcrTrack track = MakeTrack({Key(1.0f, 0.0f)}, 1.0f);
  SZL_CameraData context;
  context.m_fFov = 0.7f;
  context.m_fNear = 2.0f;
  track.Apply(0.0f, context);
  EXPECT_FLOAT_EQ(context.m_fFov, 0.7f);
  EXPECT_FLOAT_EQ(context.m_fNear, 2.0f);
  EXPECT_FLOAT_EQ(context.m_vPosition.x, 1.0f);
}

// A target standing turned a quarter about Y, with its own up direction.
class TurnedTarget : public cameralib::CZL_BaseTarget {
 public:
  GVector3 GetUpDirection() const override { return m_vUp; }
  GVector3 m_vUp{0.0f, 1.0f, 0.0f};
};

void PlaceTarget(SZL_CameraData& context, const GVector3& at) {
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  // right = -z, up = y, forward = +x
  m.m[0][0] = 0.0f;
  m.m[0][2] = -1.0f;
  m.m[2][0] = 1.0f;
  m.m[2][2] = 0.0f;
  m.m[3][0] = at.x;
  m.m[3][1] = at.y;
  m.m[3][2] = at.z;
  context.m_TargetFrame.m_Matrix = m;
  context.m_TargetFrame.m_bReferenceStale = true;
}

TEST(VcrTrackRecord, RecordsRelativeToTheTargetAndReplaysWhereverItIs) {
  TurnedTarget target;
  SZL_CameraData context;
  context.m_pTarget = &target;
  PlaceTarget(context, {100.0f, 0.0f, 50.0f});
  LocalVcrTrack track;
  const float times[] = {0.1f, 0.2f, 0.3f};
  for (int i = 0; i < 3; ++i) {
    context.m_vPosition = {100.0f + i, 3.0f, 48.0f};  // 2 m to the target's right, i ahead
    context.m_vInterest = {100.0f, 1.0f, 50.0f};
    context.m_fFov = 0.5f + 0.1f * i;
    track.Record(times[i], context);
  }
  ASSERT_EQ(track.GetFrames().size(), 3u);
  EXPECT_FLOAT_EQ(track.GetLength(), 0.3f);
  EXPECT_NEAR(track.GetFrames()[1].LocalPos.x, 2.0f, 1e-5f);  // right
  EXPECT_NEAR(track.GetFrames()[1].LocalPos.z, 1.0f, 1e-5f);  // forward
  EXPECT_NEAR(track.GetFrames()[1].LocalInterest.y, 1.0f, 1e-5f);
  // Replayed with the target moved: the camera keeps its place round the target.
  PlaceTarget(context, {-20.0f, 5.0f, 0.0f});
  track.SetSpeedMultiplier(1.0f);
  EXPECT_TRUE(track.Apply(0.1f, context));  // p = 1: the second frame
  EXPECT_NEAR(context.m_vPosition.x, -19.0f, 1e-4f);
  EXPECT_NEAR(context.m_vPosition.y, 8.0f, 1e-4f);
  EXPECT_NEAR(context.m_vPosition.z, -2.0f, 1e-4f);
  EXPECT_NEAR(context.m_vInterest.y, 6.0f, 1e-4f);
  EXPECT_NEAR(context.m_fFov, 0.6f, 1e-5f);
}

TEST(VcrTrackFrame, RebuildTakesTheTargetsUpAndStaysOrthonormal) {
  TurnedTarget target;
  const float s = std::sqrt(0.5f);
  target.m_vUp = {s, s, 0.0f};
  SZL_CameraData context;
  context.m_pTarget = &target;
  PlaceTarget(context, {1.0f, 2.0f, 3.0f});
  const KIV::GMatrix& m = cameralib::GetCameraTargetFrame(context);
  EXPECT_NEAR(m.m[1][0], s, 1e-6f);
  EXPECT_NEAR(m.m[1][1], s, 1e-6f);
  for (int r = 0; r < 3; ++r) {
    const GVector3 row{m.m[r][0], m.m[r][1], m.m[r][2]};
    EXPECT_NEAR(row.Length(), 1.0f, 1e-5f) << r;
  }
  EXPECT_NEAR(m.m[0][0] * m.m[2][0] + m.m[0][1] * m.m[2][1] + m.m[0][2] * m.m[2][2], 0.0f, 1e-5f);
  EXPECT_EQ(m.m[3][2], 3.0f);
  // Not stale: a moved target matrix is not seen until the frame is marked stale again.
  context.m_TargetFrame.m_Matrix.m[3][2] = 40.0f;
  EXPECT_EQ(cameralib::GetCameraTargetFrame(context).m[3][2], 3.0f);
  context.m_TargetFrame.m_bReferenceStale = true;
  EXPECT_EQ(cameralib::GetCameraTargetFrame(context).m[3][2], 40.0f);
}

TEST(VcrTrackCursor, PlaysToTheEndThenStopsWithACut) {
  cameralib::VcrTrackRegistry registry;
  // Two tracks in memory through the registry's order: none loaded from disk.
  cameralib::VcrTrackCursor cursor;
  SZL_CameraData context;
  EXPECT_EQ(cursor.GetCurrentTrack(), nullptr);
  EXPECT_FALSE(cursor.Play(context, 0.5f));
  cursor.SetRegistry(&registry);
  EXPECT_EQ(cursor.GetCurrentTrack(), nullptr);  // index past the end
  cameralib::BaseVcrTrack* empty = registry.GetOrLoad("");
  ASSERT_NE(empty, nullptr);
  LocalVcrTrack* track = static_cast<LocalVcrTrack*>(empty);
  *track = MakeTrack({Key(0.0f), Key(10.0f)}, 1.0f);
  track->SetId(KIV::Hash64(""));
  cursor.SelectTrack(KIV::Hash64(""));
  EXPECT_EQ(cursor.GetCurrentTrack(), track);
  EXPECT_TRUE(cursor.Play(context, 0.25f));  // length x 0.25 = 0.25 -> p 0.5
  EXPECT_FLOAT_EQ(context.m_vPosition.x, 5.0f);

  cursor.Play();
  context.m_fTimeStep = 0.25f;
  std::vector<float> xs;
  for (int i = 0; i < 6 && cursor.GetState() == cameralib::VcrTrackCursor::ePlaying; ++i) {
    context.m_bReset = false;
    cursor.Update(context);
    xs.push_back(context.m_vPosition.x);
  }
  // 0, 0.25, 0.5, 0.75 inside; at 1.0 the last frame and the end.
  ASSERT_EQ(xs.size(), 5u);
  EXPECT_FLOAT_EQ(xs[0], 0.0f);
  EXPECT_FLOAT_EQ(xs[1], 5.0f);
  EXPECT_FLOAT_EQ(xs[2], 10.0f);
  EXPECT_FLOAT_EQ(xs[4], 10.0f);
  EXPECT_EQ(cursor.GetState(), cameralib::VcrTrackCursor::eStopped);
  EXPECT_EQ(cursor.GetTime(), 0.0f);
  EXPECT_TRUE(context.m_bReset);
  // Stopped: time stands.
  cursor.Update(context);
  EXPECT_EQ(cursor.GetTime(), 0.0f);
  cursor.SetTime(-1.0f);
  EXPECT_FALSE(cursor.Play(context, 0.5f));
}

TEST(VcrPlayerCamera, PlaybackTimeFollowsTheTimeFunction) {
  EXPECT_EQ(cameralib::VcrPlaybackTime(cameralib::eFunctionLinear, 4.0f, 1.5f), 1.5f);
  EXPECT_EQ(cameralib::VcrPlaybackTime(cameralib::eFunctionExponential, 0.0f, 1.5f), 1.5f);
  const float eased = cameralib::VcrPlaybackTime(cameralib::eFunctionExponential, 4.0f, 2.0f);
  EXPECT_FLOAT_EQ(eased, 4.0f * EvaluateEasingCurve(cameralib::eFunctionExponential, 0.5f));
}

}  // namespace vcr_track_tests
