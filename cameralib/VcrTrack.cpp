/*
 * Loads recorded camera moves, replays them round the camera's target and records new ones.
 * VcrTrackRegistry::FindOrLoad hashes a name and, when the hash is new, has a LocalVcrTrack read
 * itself through a FileBinaryStream. A VcrTrackCursor looks its track up by index and passes a
 * time to Apply, which interpolates a key frame and places it in the world; Record goes the other
 * way through Capture. Both directions use the target frame cached in the camera context, which is
 * rebuilt on use when its stale flag is set.
 */
#include "cameralib/VcrTrack.h"

#include <cmath>
#include <cstring>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/EasingCurves.h"
#include "genericlib/math/MatrixInverse.h"
#include "kiv/core/Hash.h"
#include "kiv/files/FileSystem.h"

namespace cameralib {

namespace {
// A stored frame is larger than the 48-byte struct: twelve floats and four section words make 16
// fields of 4 bytes.
constexpr KIV::int64 kFrameBytes = 64;
constexpr KIV::int64 kHeaderRest = 8;  // Length and SpeedMultiplier after Count
}  // namespace

// ---- FileBinaryStream ----

FileBinaryStream::FileBinaryStream(const char* path, int mode) : Stream(mode) {
  if (mode != 0 || path == nullptr || path[0] == '\0') return;
  m_pFile = KIV::fopen(path, KIV::kFileRead);
  if (m_pFile != nullptr) {
    m_iSize = KIV::fsize(m_pFile);
    if (m_iSize < 0) m_iSize = 0;
  }
}

FileBinaryStream::~FileBinaryStream() {
  if (m_pFile != nullptr) KIV::fclose(m_pFile);
}

void FileBinaryStream::Read4(void* out) {
  std::memset(out, 0, 4);
  if (m_pFile == nullptr || !IsReading()) return;
  const size_t got = KIV::fread(out, 1, 4, m_pFile);
  m_iRead += static_cast<KIV::int64>(got);
  if (got != 4) std::memset(out, 0, 4);  // a short file gives 0 for what is missing
}

KIV::uint32 FileBinaryStream::BeginSection(const char*, int) {
  KIV::uint32 word = 0;
  Read4(&word);
  return word;
}

void FileBinaryStream::SerializeBytes(const char*, void* buffer, KIV::uint32 size) {
  if (m_pFile == nullptr || !IsReading() || buffer == nullptr) return;
  const size_t got = KIV::fread(buffer, 1, size, m_pFile);
  m_iRead += static_cast<KIV::int64>(got);
  if (got < size) std::memset(static_cast<char*>(buffer) + got, 0, size - got);
}

void FileBinaryStream::SerializeInt(const char*, KIV::int32& value) { Read4(&value); }
void FileBinaryStream::SerializeUInt(const char*, KIV::uint32& value) { Read4(&value); }
void FileBinaryStream::SerializeReal(const char*, float& value) { Read4(&value); }

// With no file this gives 0, not the base class's -1, so a track sees an empty stream rather than
// one of unknown size.
KIV::int64 FileBinaryStream::BytesLeft() const {
  if (m_pFile == nullptr) return 0;
  return m_iSize > m_iRead ? m_iSize - m_iRead : 0;
}

// ---- the target frame ----

void RebuildCameraTargetFrame(SZL_CameraData& context) {
  SZL_TargetFrame& frame = context.m_TargetFrame;
  KIV::GMatrix m = frame.m_Matrix;
  const KIV::GVector3 up = context.m_pTarget != nullptr ? context.m_pTarget->GetUpDirection()
                                                        : KIV::GVector3{0.0f, 1.0f, 0.0f};
  m.m[1][0] = up.x;
  m.m[1][1] = up.y;
  m.m[1][2] = up.z;
  m.OrthonormalizeKeepingRow(1);
  frame.m_ReferenceMatrix = m;
  frame.m_bReferenceStale = false;
}

const KIV::GMatrix& GetCameraTargetFrame(SZL_CameraData& context) {
  // A change to the target matrix or its up direction shows here after the stale flag is set;
  // until then the cached matrix is returned.
  if (context.m_TargetFrame.m_bReferenceStale) RebuildCameraTargetFrame(context);
  return context.m_TargetFrame.m_ReferenceMatrix;
}

// ---- VcrLocalKeyFrame ----

namespace {
void SerializeVector(Stream& stream, const char* name, KIV::GVector3& v) {
  stream.BeginSection(name, 1);
  stream.SerializeReal("x", v.x);
  stream.SerializeReal("y", v.y);
  stream.SerializeReal("z", v.z);
  stream.EndSection();
}
}  // namespace

void VcrLocalKeyFrame::Serialize(Stream& stream) {
  // The order of these calls is the file layout: the binary stream ignores the names, so moving a
  // line would load values into the wrong fields.
  stream.BeginSection("VcrLocalKeyFrame", 1);
  SerializeVector(stream, "LocalPos", LocalPos);
  SerializeVector(stream, "LocalInterest", LocalInterest);
  SerializeVector(stream, "Up", Up);
  stream.SerializeReal("RadFocal", RadFocal);
  stream.SerializeReal("NearPlane", NearPlane);
  stream.SerializeReal("FarPlane", FarPlane);
  stream.EndSection();
}

void VcrLocalKeyFrame::Capture(SZL_CameraData& context) {
  const KIV::GMatrix& frame = GetCameraTargetFrame(context);
  KIV::GMatrix inverse;
  MatrixInverseTo(frame, inverse);
  KIV::GMatrix::TransformCoord(LocalPos, context.m_vPosition, inverse);
  KIV::GMatrix::TransformCoord(LocalInterest, context.m_vInterest, inverse);
  // Position and interest are points and take the frame's translation; Up is a direction, so it is
  // rotated instead.
  context.m_vUp.Rotated(inverse, Up);
  RadFocal = context.m_fFov;
  NearPlane = context.m_fNear;
  FarPlane = context.m_fFar;
}

void VcrLocalKeyFrame::ApplyTo(SZL_CameraData& context) const {
  const KIV::GMatrix& frame = GetCameraTargetFrame(context);
  KIV::GVector3 position;
  KIV::GVector3 interest;
  KIV::GMatrix::TransformCoord(position, LocalPos, frame);
  KIV::GMatrix::TransformCoord(interest, LocalInterest, frame);
  context.SetPosition(position);
  context.m_vInterest = interest;
  Up.Rotated(frame, context.m_vUp);
  if (RadFocal > 0.0f) context.m_fFov = RadFocal;
}

// Walks both frames as twelve consecutive floats from LocalPos.x on, so a member added to the
// struct needs the loop count changed with it. Up is blended like the rest and not renormalised:
// halfway between (0,1,0) and (1,0,0) it is (0.5,0.5,0).
VcrLocalKeyFrame VcrLocalKeyFrame::Lerp(const VcrLocalKeyFrame& a, const VcrLocalKeyFrame& b, float t) {
  const float* pa = &a.LocalPos.x;
  const float* pb = &b.LocalPos.x;
  VcrLocalKeyFrame out;
  float* po = &out.LocalPos.x;
  for (int i = 0; i < 12; ++i) po[i] = pa[i] + (pb[i] - pa[i]) * t;
  return out;
}

// ---- tracks ----

BaseVcrTrack::BaseVcrTrack() : m_uId(KIV::Hash64("")) {}

void BaseVcrTrack::LoadFromFile(const char* path) {
  FileBinaryStream stream(path, 0);
  Serialize(stream);
}

void LocalVcrTrack::Serialize(Stream& stream) {
  KIV::int32 count = static_cast<KIV::int32>(m_Frames.size());
  stream.SerializeInt("Count", count);
  stream.SerializeReal("Length", m_fLength);
  stream.SerializeReal("SpeedMultiplier", m_fSpeedMultiplier);
  if (stream.IsReading()) {
    // Checked before the frames are allocated, so a damaged count cannot ask for a huge vector. A
    // count of 10 needs 640 bytes and is refused when 600 are left; a stream that answers -1 skips
    // the size test. The product is taken in 64 bits so that it cannot overflow.
    const KIV::int64 left = stream.BytesLeft();
    // The rest of the stream must hold every frame the count announces.
    if (count < 0 || (left >= 0 && static_cast<KIV::int64>(count) * kFrameBytes > left)) {
      m_Frames.clear();
      m_fLength = 0.0f;
      return;
    }
    m_Frames.assign(static_cast<size_t>(count), VcrLocalKeyFrame{});
  }
  for (VcrLocalKeyFrame& frame : m_Frames) frame.Serialize(stream);
}

// Frames carry no times of their own: the n frames share the length evenly, and the last is held
// for its share. With 4 frames, length 2 and speed 1, time 1.25 gives p = 2.5, halfway between
// frames 2 and 3; time 1.75 gives 3.5 and holds frame 3; time 2 gives 4, still frame 3 but with
// inside false.
bool LocalVcrTrack::Evaluate(float time, VcrLocalKeyFrame& frame, bool& inside) const {
  const int n = static_cast<int>(m_Frames.size());
  if (n == 0) return false;
  // A track without a usable length applies nothing (the position would divide by it).
  if (!(m_fLength > 0.0f) || !std::isfinite(m_fLength)) return false;
  const double p = static_cast<double>(m_fSpeedMultiplier) / m_fLength * time * n;
  if (!std::isfinite(p)) return false;
  const double whole = std::floor(p);
  // Clamped while still a double, because converting a value outside the range of int is
  // undefined.
  int i = whole < 0.0 ? 0 : (whole > n - 1 ? n - 1 : static_cast<int>(whole));
  if (i < n - 1) {
    frame = VcrLocalKeyFrame::Lerp(m_Frames[i], m_Frames[i + 1], static_cast<float>(p - whole));
  } else {
    frame = m_Frames[n - 1];
  }
  inside = whole < n;
  return true;
}

bool LocalVcrTrack::Apply(float time, SZL_CameraData& context) {
  VcrLocalKeyFrame frame;
  bool inside = false;
  if (!Evaluate(time, frame, inside)) return false;
  // A time past the end still puts the last frame on the camera; the false result tells the caller
  // that the track has run out.
  frame.ApplyTo(context);
  OnApplied();
  return inside;
}

// The time can lengthen the track but is not stored with the frame, so replay spaces frames evenly
// however unevenly they were recorded.
void LocalVcrTrack::Record(float time, SZL_CameraData& context) {
  VcrLocalKeyFrame frame;
  frame.Capture(context);
  m_Frames.push_back(frame);
  if (time > m_fLength) m_fLength = time;
  OnRecorded();
}

// ---- registry ----

BaseVcrTrack* VcrTrackRegistry::FindById(KIV::uint64 id) const {
  for (const auto& track : m_Tracks) {
    if (track->GetId() == id) return track.get();
  }
  return nullptr;
}

// A result of 0 can mean the first track, no match or an empty registry; in the last case GetAt(0)
// gives null.
int VcrTrackRegistry::IndexOf(KIV::uint64 id) const {
  for (size_t i = 0; i < m_Tracks.size(); ++i) {
    if (m_Tracks[i]->GetId() == id) return static_cast<int>(i);
  }
  return 0;
}

BaseVcrTrack* VcrTrackRegistry::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_Tracks[static_cast<size_t>(index)].get();
}

BaseVcrTrack* VcrTrackRegistry::FindOrLoad(const char* name) {
  if (name == nullptr) name = "";
  const KIV::uint64 id = KIV::Hash64(name);
  if (BaseVcrTrack* existing = FindById(id)) return existing;
  auto track = std::make_unique<LocalVcrTrack>();
  track->LoadFromFile(name);
  track->SetId(id);
  m_Tracks.push_back(std::move(track));
  // The vector holds owning pointers, so the returned track stays put when later loads grow the
  // vector; Clear destroys it.
  return m_Tracks.back().get();
}

VcrTrackRegistry& VcrTrackRegistry::GetShared() {
  static VcrTrackRegistry registry;
  return registry;
}

// ---- cursor ----

BaseVcrTrack* VcrTrackCursor::GetCurrentTrack() const {
  // Looked up afresh on each call, so after the registry is cleared the cursor gets null and not a
  // dangling pointer.
  return m_pRegistry != nullptr ? m_pRegistry->GetAt(m_iIndex) : nullptr;
}

void VcrTrackCursor::ApplyAtCursorTime(SZL_CameraData& context) {
  BaseVcrTrack* track = GetCurrentTrack();
  if (m_fTime < 0.0f || track == nullptr) return;
  track->Apply(m_fTime, context);
}

bool VcrTrackCursor::Play(SZL_CameraData& context, float position) {
  BaseVcrTrack* track = GetCurrentTrack();
  if (m_fTime < 0.0f || track == nullptr) return false;
  const float time = position <= -0.9f ? m_fTime : track->GetLength() * position;
  return track->Apply(time, context);
}

void VcrTrackCursor::SelectTrack(KIV::uint64 id) {
  m_iIndex = m_pRegistry != nullptr ? m_pRegistry->IndexOf(id) : 0;
}

void VcrTrackCursor::Update(SZL_CameraData& context) { Update(context, -1.0f); }

void VcrTrackCursor::Update(SZL_CameraData& context, float fraction) {
  // The track is applied before time advances, so playback from a reset shows time 0 first. When
  // Play fails, Reset also stops the cursor, which keeps the line below from moving the time off
  // 0.
  if (m_iState == ePlaying && !Play(context, fraction)) {
    Reset();
    context.MarkCut();
  }
  if (m_iState != eStopped) m_fTime += context.m_fTimeStep;
}

float VcrPlaybackTime(int timeFunction, float domainDuration, float t) {
  if (timeFunction == eFunctionLinear || domainDuration < 1e-9f) return t;
  // For a duration of 4 and t = 1 the curve is read at 0.25; if it gives 0.1 there, playback is at
  // 0.4.
  return domainDuration * EvaluateEasingCurve(timeFunction, t / domainDuration);
}

}  // namespace cameralib
