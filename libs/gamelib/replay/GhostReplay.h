#pragma once
// The recorded run of a challenge ghost and its file ("BestGhost.bin", or the file the challenge
// names), written and read through the engine's byte-order streams with the argument 8.
//
// Layout, every value with its own size: version (uint32), frames per second (uint32), the vehicle
// race record (VehicleRaceRecord), frame count (uint32), the frames (ReadGhostFrame). Versions 1 to
// 4 are read; a writer writes the layout of the replay's version (4 for a recorded run).
#include "challenges/Phantom.h"
#include "gamelib/replay/VehicleReplay.h"

namespace KIV {
class ByteSwapInputStream;
class ByteSwapOutputStream;
}  // namespace KIV

using GhostReplay = replay::VehicleReplay<SinglePlayerGhostState>;

// The ghost replay's capacity: 5 minutes at 60 frames per second.
constexpr KIV::int32 kGhostReplayCapacity = 18000;
constexpr KIV::uint32 kGhostFramesPerSecond = 60;
constexpr int kGhostStreamByteOrder = 8;
// The file a recorded best run is written to, in the working folder.
constexpr const char kBestGhostFileName[] = "BestGhost.bin";

// Takes the vehicle's frame of state: the challenges access's capture when one is installed, else the
// frame's own capture from the vehicle's body.
void CaptureReplayFrame(SinglePlayerGhostState& frame, CZL_BaseVehicle& vehicle);

// The participant's race record at the head of a ghost file.
struct VehicleRaceRecord {
  // Reads the record of that version into record; the fields a version lacks keep their values.
  // Afterwards the record's lap-end race times hold the running sums of its lap-time history
  // (entry i = sum of entries 0 to i). False when the stream failed (record then undefined).
  static bool Read(KIV::ByteSwapInputStream& in, CAbsVehicleResults& record, KIV::uint32 version);
  static bool Write(KIV::ByteSwapOutputStream& out, const CAbsVehicleResults& record, KIV::uint32 version);
};

// One frame of that version. Version 4 and later store x, y, z of the orientation and rebuild w from
// them, its sign in bit 3 of the flags byte, and one more float (the race distance).
bool ReadGhostFrame(KIV::ByteSwapInputStream& in, SinglePlayerGhostState& frame, KIV::uint32 version);
bool WriteGhostFrame(KIV::ByteSwapOutputStream& out, const SinglePlayerGhostState& frame, KIV::uint32 version);

// The whole replay. Reading is all or nothing: a stream that ends early, a version outside 1 to 4 or
// a frame count above the replay's capacity leaves the replay empty with its record, version and
// rate unchanged, logged, and answers false. Reading leaves the position at frame 0.
bool ReadVehicleReplay(KIV::ByteSwapInputStream& in, GhostReplay& replay);
bool WriteVehicleReplay(KIV::ByteSwapOutputStream& out, const GhostReplay& replay);

// The same over a file of the current file system (relative names: the working folder; a ghost file
// is looked for in the archives, then in the folders). False when the file does not open or its
// content is refused; nothing is written when it does not open.
bool LoadGhostFile(const char* path, GhostReplay& replay);
bool SaveGhostFile(const char* path, const GhostReplay& replay);
