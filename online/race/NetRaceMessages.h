#pragma once
// The messages the peers of an online race send each other: the in-race manager's control
// messages, the start time, the three result records, the box and lap-count messages and the AI
// ownership table. Their layouts are a contract between machines: every field is written and read
// on its own through the bit stream (raw bytes at the current bit position, no byte alignment),
// never copied as a struct.
//
// The bytes come from other machines: Deserialize leaves the stream failed when it runs out or a
// count promises more than the record may hold; Check names the first field a receiver must not
// use (a time that is not a number, a lap past the history), so that the handler can log it.
#include <cstring>

#include "kiv/core/Types.h"
#include "net/BitStream.h"
#include "net/SerializableInterface.h"

class CAbsVehicleResults;

namespace ONLINE {

enum NetRaceMessageId : KIV::uint8 {
  kMsgRaceReady = 128,
  kMsgRaceOnGrid = 129,
  kMsgRaceStartTime = 130,
  kMsgRaceBegin = 131,
  kMsgRacePause = 132,
  kMsgRaceResume = 133,
  kMsgRaceRespawn = 134,
  kMsgRaceAllReady = 135,
  kMsgRaceSector = 136,
  kMsgRaceLap = 137,
  kMsgRaceResult = 138,
  kMsgRaceAllResults = 139,
  kMsgRaceBoxSettings = 140,
  kMsgRaceStates = 141,
  kMsgRaceObjectMessage = 142,
  kMsgRaceFinishLap = 143,
  kMsgRaceAIOwnership = 144,
  kMsgRaceEnterBox = 145,
  kMsgRaceExitBox = 146,
};

// Delivery modes of the transport's send: results, box, grid and control messages, and state batches.
constexpr int kRaceDeliveryReliable = 1;
constexpr int kRaceDeliveryStates = 3;

// Who a record is about: the player id (the owner's for an AI rider) and the AI byte; 16 bytes on
// the wire, the 7 after the AI byte sent as 0 and ignored.
struct NetParticipantKey {
  static constexpr KIV::uint32 kWireBytes = 16;
  KIV::uint64 m_PlayerId = 0;
  KIV::uint8 m_AI = 0;

  bool IsAI() const { return m_AI != 0; }
  // Receivers match on the id and whether the AI byte is set.
  bool Matches(const NetParticipantKey& other) const {
    return m_PlayerId == other.m_PlayerId && IsAI() == other.IsAI();
  }
  bool Write(NET::BitStream& stream) const;
  bool Read(const NET::BitStream& stream);
};

struct SNetRaceResult : NET::SerializableInterface {
  static constexpr int kLaps = 16;
  static constexpr int kSectors = 3;
  static constexpr int kMaxCustomValues = 4;
  static constexpr KIV::uint32 kCustomValueBytes = 16;
  // Bits on the wire without custom values (183 bytes and 3 bits).
  static constexpr KIV::uint32 kBaseBits = 183 * 8 + 3;

  SNetRaceResult() { Clear(); }
  // The empty result each entry starts with: distances 999999, everything else 0.
  void Clear();

  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
  // The first field a receiver must refuse (a time or distance that is not finite), or null.
  const char* Check() const;

  // Out of the results record (its custom values are not exported here), respectively into it.
  void FillFrom(const CAbsVehicleResults& results);
  void WriteInto(CAbsVehicleResults& results) const;

  float fRaceTime;
  float fBestLap;
  float fPartial[kSectors];
  float fLapEndRaceTime[kLaps];  // the second per-lap table of the results record
  float fLapTimeHistory[kLaps];
  float fDistanceFromEnd;
  float fRealDistanceFromEnd;
  KIV::uint32 m_FinishedValue;  // the record's word after the real distance, as its 32 bits
  KIV::uint8 iLap;
  KIV::uint8 iPos;
  bool bDisconnected;
  bool bFinish;
  bool bFinishedOnTrack;
  NetParticipantKey m_Key;
  float fDistanceRun;
  KIV::uint8 m_CustomCount;
  KIV::uint8 m_CustomValues[kMaxCustomValues][kCustomValueBytes];
};

struct SNetSectorResult : NET::SerializableInterface {
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
  const char* Check() const;

  KIV::int32 m_Checkpoint = 0;
  float m_EventTime = 0.0f;
  float fRaceTime = 0.0f;
  float fDistanceFromEnd = 0.0f;
  NetParticipantKey m_Key;
};

struct SNetLapResult : NET::SerializableInterface {
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
  const char* Check() const;

  KIV::int32 m_Lap = 0;  // 0-based; -1 resets the receiver's lap count
  float m_LapTime = 0.0f;
  float m_LapEndRaceTime = 0.0f;
  NetParticipantKey m_Key;
  KIV::uint8 m_Valid = 0;
};

// 130: the host's start time.
struct MsgRaceStartTime : NET::SerializableInterface {
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;

  KIV::uint32 m_SentAt = 0;        // session ms
  KIV::uint32 m_DelayMs = 0;
  KIV::uint32 m_InitialEnd = 0;    // session ms
  KIV::uint32 m_LightsOut = 0;     // session ms
  KIV::uint32 m_Seed = 0;
};

// 145 and 146: a rider went into, respectively out of, the box.
struct MsgRaceBox : NET::SerializableInterface {
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;

  bool m_AI = false;
  KIV::uint64 m_PlayerId = 0;  // 8 raw bytes
};

// 143: the laps to finish.
struct MsgRaceFinishLap : NET::SerializableInterface {
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
  KIV::int32 m_FinishLap = 0;
};

// 144: who replicates which AI rider, one row per participant entry.
struct NetAIOwnershipTable : NET::SerializableInterface {
  static constexpr int kMaxEntries = 12;
  struct Row {
    bool m_AI = false;
    KIV::uint64 m_CreationOwner = 0;  // 8 raw bytes
    KIV::uint8 m_Serial = 0;
    KIV::uint64 m_NewOwner = 0;
  };
  void Serialize(NET::BitStream& stream) const override;
  // More rows than the race's entries may hold fail the stream.
  void Deserialize(const NET::BitStream& stream) override;

  int m_Count = 0;
  Row m_Rows[kMaxEntries];
};

// The id byte, then the record.
inline bool WriteRaceMessage(KIV::uint8 id, const NET::SerializableInterface& record, NET::BitStream& stream) {
  stream.WriteUInt8(id);
  record.Serialize(stream);
  return !stream.HasFailed();
}

// A raw 64-bit value as stored in memory (lowest byte first).
bool WriteRaw64(NET::BitStream& stream, KIV::uint64 value);
KIV::uint64 ReadRaw64(const NET::BitStream& stream);

}  // namespace ONLINE
