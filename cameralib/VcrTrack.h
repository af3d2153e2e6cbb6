#pragma once
// Recorded camera tracks: camera key frames kept in the followed target's local frame, so a recorded
// camera move replays round the target wherever it is. Tracks are read from binary track files through
// a small named-value stream, kept in a registry by the 64-bit hash of their name and played or
// recorded through a cursor.
//
// Track file (little-endian, every field 4 bytes): Count (signed), Length (float, seconds),
// SpeedMultiplier (float), then Count key frames of 64 bytes: section word, section word + LocalPos
// x y z, section word + LocalInterest x y z, section word + Up x y z, RadFocal, NearPlane, FarPlane.
// Section words are read and ignored (writers put the version, 1).
#include <memory>
#include <vector>

#include "genericlib/math/GMatrix.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"

namespace KIV {
struct GFile;
}

namespace cameralib {

struct SZL_CameraData;

// A stream of named values; names label text streams and are ignored by binary ones.
class Stream {
 public:
  explicit Stream(int mode) : m_iMode(mode) {}
  virtual ~Stream() = default;
  virtual KIV::uint32 BeginSection(const char* name, int version) = 0;
  virtual void EndSection() = 0;
  virtual void SerializeBytes(const char* name, void* buffer, KIV::uint32 size) = 0;
  virtual void SerializeInt(const char* name, KIV::int32& value) = 0;
  virtual void SerializeUInt(const char* name, KIV::uint32& value) = 0;
  virtual void SerializeReal(const char* name, float& value) = 0;
  // Bytes still to read; -1 when the stream cannot tell.
  virtual KIV::int64 BytesLeft() const { return -1; }

  bool IsReading() const { return m_iMode == 0; }
  int GetMode() const { return m_iMode; }

 private:
  int m_iMode = 0;  // 0 reading, 1 writing
};

// Reads through the engine's file calls. Writing opens nothing (tracks are written by tools/camtrack);
// with no file every value reads as 0.
class FileBinaryStream : public Stream {
 public:
  FileBinaryStream(const char* path, int mode);
  ~FileBinaryStream() override;
  FileBinaryStream(const FileBinaryStream&) = delete;
  FileBinaryStream& operator=(const FileBinaryStream&) = delete;

  KIV::uint32 BeginSection(const char* name, int version) override;
  void EndSection() override {}
  void SerializeBytes(const char* name, void* buffer, KIV::uint32 size) override;
  void SerializeInt(const char* name, KIV::int32& value) override;
  void SerializeUInt(const char* name, KIV::uint32& value) override;
  void SerializeReal(const char* name, float& value) override;
  KIV::int64 BytesLeft() const override;

  bool IsOpen() const { return m_pFile != nullptr; }

 private:
  void Read4(void* out);

  KIV::GFile* m_pFile = nullptr;
  KIV::int64 m_iSize = 0;
  KIV::int64 m_iRead = 0;
};

// The matrix recorded tracks are local to: the target matrix with its up row replaced by the target's
// up direction (world Y without a target), re-orthonormalised. Rebuilt when marked stale.
void RebuildCameraTargetFrame(SZL_CameraData& context);
const KIV::GMatrix& GetCameraTargetFrame(SZL_CameraData& context);

struct VcrLocalKeyFrame {
  KIV::GVector3 LocalPos;
  KIV::GVector3 LocalInterest;
  KIV::GVector3 Up;
  float RadFocal = 0.0f;
  float NearPlane = 0.0f;
  float FarPlane = 0.0f;

  void Serialize(Stream& stream);
  // The camera of the context into the target's local frame.
  void Capture(SZL_CameraData& context);
  // The frame onto the camera; the focal angle only when RadFocal > 0, the clip planes never.
  void ApplyTo(SZL_CameraData& context) const;

  // a + (b - a) x t over all twelve values.
  static VcrLocalKeyFrame Lerp(const VcrLocalKeyFrame& a, const VcrLocalKeyFrame& b, float t);
};
static_assert(sizeof(VcrLocalKeyFrame) == 48);

class BaseVcrTrack {
 public:
  virtual ~BaseVcrTrack() = default;
  // True while the time lies inside the track.
  virtual bool Apply(float time, SZL_CameraData& context) = 0;
  // The view at a time into the context (Apply under the players' name).
  bool Sample(float time, SZL_CameraData& context) { return Apply(time, context); }
  virtual void OnApplied() = 0;
  virtual void Record(float time, SZL_CameraData& context) = 0;
  virtual void OnRecorded() = 0;
  virtual bool IsEmpty() const = 0;
  virtual float GetSpeedMultiplier() const = 0;
  virtual float GetLength() const = 0;
  virtual void SetSpeedMultiplier(float multiplier) = 0;
  virtual void Serialize(Stream& stream) = 0;

  // Reads the track from a track file; a missing file leaves it empty.
  void LoadFromFile(const char* path);

  KIV::uint64 GetId() const { return m_uId; }
  void SetId(KIV::uint64 id) { m_uId = id; }

 protected:
  KIV::uint64 m_uId;  // hash of the track's name
  BaseVcrTrack();
};

template <class Frame>
class VcrTrack;

template <>
class VcrTrack<VcrLocalKeyFrame> : public BaseVcrTrack {
 public:
  bool Apply(float time, SZL_CameraData& context) override;
  void OnApplied() override {}
  void Record(float time, SZL_CameraData& context) override;
  void OnRecorded() override {}
  bool IsEmpty() const override { return m_Frames.empty(); }
  float GetSpeedMultiplier() const override { return m_fSpeedMultiplier; }
  float GetLength() const override { return m_fLength; }
  void SetSpeedMultiplier(float multiplier) override { m_fSpeedMultiplier = multiplier; }
  // A Count that is negative or more than the rest of the stream holds leaves the track empty.
  void Serialize(Stream& stream) override;

  const std::vector<VcrLocalKeyFrame>& GetFrames() const { return m_Frames; }
  // The interpolated frame at a time; false (frame untouched) when nothing applies.
  bool Evaluate(float time, VcrLocalKeyFrame& frame, bool& inside) const;

 private:
  float m_fLength = 0.0f;
  float m_fSpeedMultiplier = 1.0f;
  std::vector<VcrLocalKeyFrame> m_Frames;
};
using LocalVcrTrack = VcrTrack<VcrLocalKeyFrame>;

class VcrTrackRegistry {
 public:
  BaseVcrTrack* FindById(KIV::uint64 id) const;
  // 0 when none matches.
  int IndexOf(KIV::uint64 id) const;
  // The track of that name, read from the file of that name on first request (a file that cannot be
  // read leaves an empty track, which stays registered).
  BaseVcrTrack* FindOrLoad(const char* name);
  BaseVcrTrack* GetOrLoad(const char* name) { return FindOrLoad(name); }
  int GetCount() const { return static_cast<int>(m_Tracks.size()); }
  BaseVcrTrack* GetAt(int index) const;
  void Clear() { m_Tracks.clear(); }

  // The library's registry the camera files' tracks live in.
  static VcrTrackRegistry& GetShared();

 private:
  std::vector<std::unique_ptr<BaseVcrTrack>> m_Tracks;
};

class VcrTrackCursor {
 public:
  enum EState { eStopped = 0, ePlaying = 2 };

  void SetRegistry(VcrTrackRegistry* registry) { m_pRegistry = registry; }
  void Stop() {
    m_iState = eStopped;
    m_fTime = 0.0f;
  }
  void Play() { m_iState = ePlaying; }
  void Pause() { m_iState = eStopped; }
  BaseVcrTrack* GetCurrentTrack() const;
  void ApplyAtCursorTime(SZL_CameraData& context);
  // position <= -0.9: at the cursor time; else at length x position. The track's apply result; false
  // with a negative time or no track.
  bool Play(SZL_CameraData& context, float position);
  // Selects the track of that identifier (the first one when none matches).
  void SelectTrack(KIV::uint64 id);
  // Playing: applies the track, and when it ran out stops with a cut; not stopped: time advances.
  void Update(SZL_CameraData& context);
  // The same, playing the track at fraction of its length (at the cursor time for fraction <= -0.9).
  void Update(SZL_CameraData& context, float fraction);
  // Stopped at time 0.
  void Reset() { Stop(); }

  float GetTime() const { return m_fTime; }
  void SetTime(float time) { m_fTime = time; }
  int GetState() const { return m_iState; }
  int GetIndex() const { return m_iIndex; }

 private:
  float m_fTime = 0.0f;
  int m_iState = eStopped;
  int m_iIndex = 0;
  VcrTrackRegistry* m_pRegistry = nullptr;
};

// A VCR player camera's playback time at elapsed time t: t for a linear time function or a domain
// shorter than 1e-9, else domain x easing(kind, t / domain).
float VcrPlaybackTime(int timeFunction, float domainDuration, float t);

}  // namespace cameralib
