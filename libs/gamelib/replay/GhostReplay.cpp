/*
 * Reads and writes a ghost run as a plain sequence of values without names or tags, so each reader
 * has to take the values in exactly the order and size its writer put them. LoadGhostFile opens
 * the file and hands a byte-order stream to ReadVehicleReplay, which checks the header, reads the
 * race record and then the frames; SaveGhostFile goes the same way through the Write functions.
 * The version number, passed down to the record and frame functions, decides which fields are
 * present. A loaded run's record, version and rate reach the replay only after the last frame was
 * read.
 */
#include "gamelib/replay/GhostReplay.h"

#include <cmath>

#include "challenges/ChallengeRaceSide.h"
#include "genericlib/files/FileLayer.h"
#include "kiv/core/LogContext.h"
#include "kiv/files/Streams.h"

namespace {

const KIV::LogContext& GhostFileLog() {
  static const KIV::LogContext log("/GAME/RACE/GHOST");
  return log;
}

// Bits of the flags byte in each stored frame. They are part of the file format: changing a value
// would make existing files read wrongly. The negative-w bit has a meaning only from version 4 on.
constexpr KIV::uint8 kGhostFlagThrottle = 0x01;
constexpr KIV::uint8 kGhostFlagFrontBrake = 0x02;
constexpr KIV::uint8 kGhostFlagRearBrake = 0x04;
constexpr KIV::uint8 kGhostFlagNegativeW = 0x08;
constexpr KIV::uint32 kGhostOldestVersion = 1;

// The number of floats is not stored in the stream, so the reading and the writing call must pass
// the same n.
void ReadGhostFloats(KIV::ByteSwapInputStream& in, float* values, int n) {
  for (int i = 0; i < n; ++i) values[i] = in.ReadFloat();
}

void WriteGhostFloats(KIV::ByteSwapOutputStream& out, const float* values, int n) {
  for (int i = 0; i < n; ++i) out.WriteFloat(values[i]);
}

}  // namespace

// VehicleReplay::Step calls this by name for its frame type, which ties the generic recorder to
// the ghost frame. The frame passed there is a slot of the replay's buffer and is filled in place.
void CaptureReplayFrame(SinglePlayerGhostState& frame, CZL_BaseVehicle& vehicle) {
  ChallengeRaceSide::Current().CaptureGhostFrame(frame, vehicle);
}

// Must match Write field by field. The stream state is asked only once, at the end, so values
// taken after a failure mean nothing until the result has been checked.
bool VehicleRaceRecord::Read(KIV::ByteSwapInputStream& in, CAbsVehicleResults& r, KIV::uint32 version) {
  r.iLap = in.ReadInt32();
  r.fRaceTime = in.ReadFloat();
  r.fPrevRaceTime = in.ReadFloat();
  r.fLapTime = in.ReadFloat();
  r.fPrevLapTime = in.ReadFloat();
  r.fBestLap = in.ReadFloat();
  r.fBestLapBackup = in.ReadFloat();
  ReadGhostFloats(in, r.fPartialRaceTime, 3);
  ReadGhostFloats(in, r.fPartialLapTime, 3);
  ReadGhostFloats(in, r.fBestPartialTime, 3);
  // Version 1 has no lap history. The array then keeps what the caller passed in, and the sums at
  // the end are built from that.
  if (version > 1) ReadGhostFloats(in, r.fLapTimeHistory, 16);
  r.iPos = in.ReadInt32();
  r.bFinish = in.ReadBool();
  // The value is dropped, but it has to be consumed: without this read, all later fields would be
  // taken from the wrong place.
  in.ReadBool();  // reserved
  r.bDisconnected = in.ReadBool();
  r.fDistanceRun = in.ReadFloat();
  r.bBlackFlag = in.ReadBool();
  r.bTechnicalProblems = in.ReadBool();
  r.bFastForwardUsed = in.ReadBool();
  r.eChallengeReason = in.ReadUInt8();
  r.iNOfOvertakes = in.ReadUInt8();
  r.iNOfSufferedOvertakes = in.ReadUInt8();
  r.iFallCount = in.ReadUInt8();
  r.iNOfCuts = in.ReadUInt8();
  r.iNOfSectors = in.ReadUInt8();
  // Signed 16-bit counts pass through the stream as unsigned: -1 is written as 65535 and the cast
  // turns it back into -1.
  r.iNOfZeroBurnOuts = static_cast<KIV::int16>(in.ReadUInt16());
  r.iMaxWrongWayLapsDone = static_cast<KIV::int16>(in.ReadUInt16());
  r.fSecondsWheelie = in.ReadFloat();
  r.fSecondsStoppie = in.ReadFloat();
  r.fSecondsPowerSlide = in.ReadFloat();
  r.m_fFurtherStatistic = in.ReadFloat();
  r.fDistanceFromEnd = in.ReadFloat();
  r.fMaxSpeed = in.ReadFloat();
  // Added in version 3 in the middle of the record, not at its end, so the test has to stay
  // exactly here and in Write.
  if (version > 2) r.fRealDistanceFromEnd = in.ReadFloat();
  r.fPreciseLapTime = in.ReadFloat();
  r.fPreciseRaceTime = in.ReadFloat();
  ReadGhostFloats(in, r.fChallengeSpeed, 15);
  r.bWreck = in.ReadBool();
  r.eWreckReason = static_cast<EZL_WreckReason>(in.ReadInt32());
  // Lap times of 60, 61 and 59.5 give lap ends of 60, 121 and 180.5. An entry of 0 repeats the sum
  // before it.
  float sum = 0.0f;
  for (int i = 0; i < 16; ++i) {
    sum += r.fLapTimeHistory[i];
    r.m_LapEndRaceTime[i] = sum;
  }
  return in.IsOk();
}

// The lap-end race times are not written, since Read derives them from the lap history. A field
// added here needs the same place and version test in Read.
bool VehicleRaceRecord::Write(KIV::ByteSwapOutputStream& out, const CAbsVehicleResults& r, KIV::uint32 version) {
  out.WriteInt32(r.iLap);
  out.WriteFloat(r.fRaceTime);
  out.WriteFloat(r.fPrevRaceTime);
  out.WriteFloat(r.fLapTime);
  out.WriteFloat(r.fPrevLapTime);
  out.WriteFloat(r.fBestLap);
  out.WriteFloat(r.fBestLapBackup);
  WriteGhostFloats(out, r.fPartialRaceTime, 3);
  WriteGhostFloats(out, r.fPartialLapTime, 3);
  WriteGhostFloats(out, r.fBestPartialTime, 3);
  if (version > 1) WriteGhostFloats(out, r.fLapTimeHistory, 16);
  out.WriteInt32(r.iPos);
  out.WriteBool(r.bFinish);
  // Holds the place of the value that Read skips.
  out.WriteBool(false);  // reserved
  out.WriteBool(r.bDisconnected);
  out.WriteFloat(r.fDistanceRun);
  out.WriteBool(r.bBlackFlag);
  out.WriteBool(r.bTechnicalProblems);
  out.WriteBool(r.bFastForwardUsed);
  out.WriteUInt8(r.eChallengeReason);
  out.WriteUInt8(r.iNOfOvertakes);
  out.WriteUInt8(r.iNOfSufferedOvertakes);
  out.WriteUInt8(r.iFallCount);
  out.WriteUInt8(r.iNOfCuts);
  out.WriteUInt8(r.iNOfSectors);
  out.WriteUInt16(static_cast<KIV::uint16>(r.iNOfZeroBurnOuts));
  out.WriteUInt16(static_cast<KIV::uint16>(r.iMaxWrongWayLapsDone));
  out.WriteFloat(r.fSecondsWheelie);
  out.WriteFloat(r.fSecondsStoppie);
  out.WriteFloat(r.fSecondsPowerSlide);
  out.WriteFloat(r.m_fFurtherStatistic);
  out.WriteFloat(r.fDistanceFromEnd);
  out.WriteFloat(r.fMaxSpeed);
  if (version > 2) out.WriteFloat(r.fRealDistanceFromEnd);
  out.WriteFloat(r.fPreciseLapTime);
  out.WriteFloat(r.fPreciseRaceTime);
  WriteGhostFloats(out, r.fChallengeSpeed, 15);
  out.WriteBool(r.bWreck);
  out.WriteInt32(static_cast<KIV::int32>(r.eWreckReason));
  return out.IsOk();
}

bool ReadGhostFrame(KIV::ByteSwapInputStream& in, SinglePlayerGhostState& frame, KIV::uint32 version) {
  frame.Position.x = in.ReadFloat();
  frame.Position.y = in.ReadFloat();
  frame.Position.z = in.ReadFloat();
  KIV::GQuaternion& q = frame.Orientation;
  q.x = in.ReadFloat();
  q.y = in.ReadFloat();
  q.z = in.ReadFloat();
  // Before version 4 the orientation is stored whole and the frame has no race distance, so that
  // field keeps what the caller set.
  if (version < 4) q.w = in.ReadFloat();
  const KIV::uint8 flags = in.ReadUInt8();
  frame.m_bThrottle = (flags & kGhostFlagThrottle) != 0;
  frame.m_bFrontBrake = (flags & kGhostFlagFrontBrake) != 0;
  frame.m_bRearBrake = (flags & kGhostFlagRearBrake) != 0;
  if (version >= 4) {
    // Holds for a unit quaternion, where the four squares add up to 1: x = 0.6 with y = z = 0
    // leaves 0.64, so w = 0.8. Rounding can push the rest slightly below 0 when w is near 0; the
    // test then gives 0 instead of the root of a negative number.
    const float square = 1.0f - q.x * q.x - q.y * q.y - q.z * q.z;
    q.w = square > 0.0f ? std::sqrt(square) : 0.0f;
    // The root is never negative, so the sign comes from the flags byte: 0.8 becomes -0.8 when the
    // bit is set.
    if ((flags & kGhostFlagNegativeW) != 0) q.w = -q.w;
    frame.m_fRaceDistance = in.ReadFloat();
  }
  return in.IsOk();
}

// Both layouts come to seven floats and one flags byte, but not in the same order: before version
// 4 the flags follow w, from version 4 on they follow z and the race distance comes last. The size
// of a frame therefore does not tell the versions apart.
bool WriteGhostFrame(KIV::ByteSwapOutputStream& out, const SinglePlayerGhostState& frame, KIV::uint32 version) {
  out.WriteFloat(frame.Position.x);
  out.WriteFloat(frame.Position.y);
  out.WriteFloat(frame.Position.z);
  const KIV::GQuaternion& q = frame.Orientation;
  out.WriteFloat(q.x);
  out.WriteFloat(q.y);
  out.WriteFloat(q.z);
  if (version < 4) out.WriteFloat(q.w);
  KIV::uint8 flags = 0;
  if (frame.m_bThrottle) flags |= kGhostFlagThrottle;
  if (frame.m_bFrontBrake) flags |= kGhostFlagFrontBrake;
  if (frame.m_bRearBrake) flags |= kGhostFlagRearBrake;
  // Only a negative w (-0 included) is marked: the reader rebuilds +0 for a half turn from the flags 0.
  if (version >= 4 && (std::signbit(q.w) || std::isnan(q.w))) flags |= kGhostFlagNegativeW;
  out.WriteUInt8(flags);
  if (version >= 4) out.WriteFloat(frame.m_fRaceDistance);
  return out.IsOk();
}

bool ReadVehicleReplay(KIV::ByteSwapInputStream& in, GhostReplay& replay) {
  replay::SimpleFrameBuffer<SinglePlayerGhostState>* buffer = replay.GetBuffer();
  if (buffer == nullptr) return false;
  // Cleared before the first check, so that no refusal below leaves the frames of an earlier run
  // behind.
  buffer->Clear();
  const KIV::uint32 version = in.ReadUInt32();
  const KIV::uint32 framesPerSecond = in.ReadUInt32();
  if (!in.IsOk() || version < kGhostOldestVersion || version > GhostReplay::kVersion) {
    GhostFileLog().Warning("ghost file refused: version %u", version);
    return false;
  }
  // A working copy that starts from the replay's own record, so fields missing in an older version
  // keep their present values. It is copied back only on success.
  CAbsVehicleResults record = replay.GetRecord();
  const bool recordRead = VehicleRaceRecord::Read(in, record, version);
  const KIV::uint32 count = in.ReadUInt32();
  if (!recordRead || !in.IsOk()) {
    GhostFileLog().Warning("ghost file refused: it ends inside its header");
    return false;
  }
  // Checked before a frame is appended. The caller must have sized the buffer: with no capacity
  // set, only a file of 0 frames passes. At a capacity of 18000, a count of 18001 is refused.
  if (count > static_cast<KIV::uint32>(buffer->GetCapacity())) {
    GhostFileLog().Warning("ghost file refused: %u frames, room for %d", count, buffer->GetCapacity());
    return false;
  }
  for (KIV::uint32 i = 0; i < count; ++i) {
    SinglePlayerGhostState* frame = buffer->Append();
    // Slots are reused after Clear and may still hold an earlier run; the reset matters for the
    // fields that older versions do not store.
    if (frame != nullptr) frame->Reset();
    if (frame == nullptr || !ReadGhostFrame(in, *frame, version)) {
      buffer->Clear();
      GhostFileLog().Warning("ghost file refused: it ends at frame %u of %u", i, count);
      return false;
    }
  }
  // Appending left the position on the end, where there is no current frame.
  buffer->Seek(0);
  replay.SetVersion(version);
  replay.SetFramesPerSecond(framesPerSecond);
  replay.GetRecord() = record;
  return true;
}

// Writes in the replay's own version, so a run loaded from a version 2 file is saved as version 2
// again, without the fields added later.
bool WriteVehicleReplay(KIV::ByteSwapOutputStream& out, const GhostReplay& replay) {
  const KIV::uint32 version = replay.GetVersion();
  out.WriteUInt32(version);
  out.WriteUInt32(replay.GetFramesPerSecond());
  VehicleRaceRecord::Write(out, replay.GetRecord(), version);
  const KIV::int32 count = replay.GetFrameCount();
  out.WriteUInt32(static_cast<KIV::uint32>(count));
  for (KIV::int32 i = 0; i < count; ++i) {
    if (!WriteGhostFrame(out, *replay.GetFrame(i), version)) return false;
  }
  return out.IsOk();
}

bool LoadGhostFile(const char* path, GhostReplay& replay) {
  // A ghost file may ship in the archives or lie loose in the working folder, where the recorder
  // writes it: this thread looks in both while the file opens.
  const int device = GetThreadDefaultDevice();
  SetThreadDefaultDevice(kFileDeviceArchivesThenFolders);
  KIV::FileInputStream file(path);
  // Put back right after the open and before the first return, so a file that does not open cannot
  // leave the thread with the changed search order.
  SetThreadDefaultDevice(device);
  if (!file.IsOpen()) {
    GhostFileLog().Info("ghost file %s cannot be opened", path != nullptr ? path : "(none)");
    return false;
  }
  KIV::ByteSwapInputStream in(file, kGhostStreamByteOrder);
  const bool read = ReadVehicleReplay(in, replay);
  file.Close();
  return read;
}

bool SaveGhostFile(const char* path, const GhostReplay& replay) {
  KIV::FileOutputStream file(path);
  if (!file.IsOpen()) return false;
  KIV::ByteSwapOutputStream out(file, kGhostStreamByteOrder);
  const bool written = WriteVehicleReplay(out, replay);
  // Close stands first so that it runs even when writing failed; the other way round, && would
  // skip it. A failing close also makes the save fail.
  return file.Close() && written;
}
