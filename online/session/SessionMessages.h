#pragma once
// The messages the peers of an online session send each other. Their byte layouts are a contract
// between machines: every field is written and read on its own, little-endian, through the bit
// stream; nothing is copied as a struct.
//
// Two forms:
// - fixed records (64, 65, 69, 70, 72, 81): kSize bytes, the first being the id; padding is sent as 0
//   and ignored. Write puts all kSize bytes; Read takes the kSize - 1 bytes after the id and answers
//   false, changing nothing, when fewer are left;
// - stream records (74 to 79): Serialize writes the fields after the id byte (WriteMessage puts the
//   id first); Deserialize leaves the stream failed when it runs out or a count promises more than
//   follows.
// 66 and 67 carry a player data record, 68 the match data, 73 the session-data table's changes; 71
// is the id alone.
#include <string>
#include <vector>

#include "kiv/core/Types.h"
#include "net/BitStream.h"
#include "net/SerializableInterface.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace SaveSystem {
struct SerializerContext;
}

namespace ONLINE {

enum SessionMessageId : KIV::uint8 {
  kMsgLobbyTimer = 64,
  kMsgPlayerStatusChanged = 65,
  kMsgPlayerData = 66,
  kMsgPlayerRaceData = 67,
  kMsgMatchData = 68,
  kMsgAllAgainInLobby = 69,
  kMsgGameInitEnd = 70,
  kMsgSessionEndRequest = 71,
  kMsgSyncKick = 72,
  kMsgSessionDataUpdate = 73,
  kMsgVotingAnnounce = 74,
  kMsgVotingStart = 75,
  kMsgVotingCast = 76,
  kMsgVotingResults = 77,
  kMsgVotingAnnounceSpectator = 78,
  kMsgChat = 79,
  kMsgTimerClockSynch = 81,
  // The race modes' session-data modules.
  kMsgSessionData = 83,
  kMsgSessionTrack = 84,
  // The game's session.
  kMsgPlayerGameData = 89,
  kMsgSpectatorInfo = 90,
  kMsgRaceResults = 91,
  kMsgRaceSetup = 92,
  kMsgPlayerShortStats = 93,
  kMsgPlayerDataRequest = 101,
  kMsgPlayerDataReply = 102,
  kMsgJoinDataRequest = 103,
  kMsgJoinDataReply = 104,
  kMsgShortStatsRequest = 105,
  kMsgShortStatsReply = 106,
};

// Session messages go to the match-maker with the delivery mode 1 and the two values 4 and 4.
constexpr int kSessionSendMode = 1;
constexpr int kSessionSendArg = 4;

struct MsgLobbyTimer {
  static constexpr KIV::uint8 kId = kMsgLobbyTimer;
  static constexpr KIV::uint32 kSize = 12;
  KIV::uint8 m_Running = 0;        // only filled in the welcome stream
  KIV::uint32 m_EndTime = 0;       // match time, ms
  KIV::uint32 m_Remaining = 0;     // ms, only filled in the welcome stream
  bool Write(NET::BitStream& stream) const;
  bool Read(const NET::BitStream& stream);
};

struct MsgPlayerStatusChanged {
  static constexpr KIV::uint8 kId = kMsgPlayerStatusChanged;
  static constexpr KIV::uint32 kSize = 16;
  KIV::int32 m_Status = 0;
  KIV::uint64 m_PlayerId = 0;
  bool Write(NET::BitStream& stream) const;
  bool Read(const NET::BitStream& stream);
};

struct MsgAllAgainInLobby {
  static constexpr KIV::uint8 kId = kMsgAllAgainInLobby;
  static constexpr KIV::uint32 kSize = 2;
  KIV::uint8 m_Spectator = 0;
  bool Write(NET::BitStream& stream) const;
  bool Read(const NET::BitStream& stream);
};

struct MsgGameInitEnd {
  static constexpr KIV::uint8 kId = kMsgGameInitEnd;
  static constexpr KIV::uint32 kSize = 8;
  KIV::int32 m_RacePlayerCount = 0;
  bool Write(NET::BitStream& stream) const;
  bool Read(const NET::BitStream& stream);
};

struct MsgSyncKick {
  static constexpr KIV::uint8 kId = kMsgSyncKick;
  static constexpr KIV::uint32 kSize = 16;
  KIV::uint32 m_TaskKey = 0;
  KIV::uint64 m_PlayerId = 0;  // the confirming peer; 0 in the host's completion message
  bool Write(NET::BitStream& stream) const;
  bool Read(const NET::BitStream& stream);
};

// The host's snapshot of the race for the spectators.
struct MsgSpectatorInfo {
  static constexpr KIV::uint8 kId = kMsgSpectatorInfo;
  static constexpr KIV::uint8 kMaxRiders = 16;
  struct Rider {
    KIV::uint64 m_ParticipantId = 0;
    KIV::uint8 m_Ai = 0;
    KIV::uint32 m_PositionIndex = 0;
    KIV::uint8 m_FlagA = 0;
    float m_X = 0.0f;
    float m_Z = 0.0f;
    KIV::uint8 m_FlagB = 0;
  };
  KIV::uint8 m_Count = 0;
  KIV::uint8 m_Lap = 0;
  KIV::uint32 m_Reserved = 0;
  KIV::uint8 m_AllFlag = 1;
  Rider m_Riders[kMaxRiders];
  bool Write(NET::BitStream& stream) const;
  // After the id byte. All or nothing: a count above 16, a stream that runs out or a position that
  // is not a number leaves the record as it was.
  bool Read(const NET::BitStream& stream);
};

struct MsgTimerClockSynch {
  static constexpr KIV::uint8 kId = kMsgTimerClockSynch;
  static constexpr KIV::uint32 kSize = 24;
  KIV::uint64 m_ClockId = 0;   // the clock's CObjectId
  KIV::uint32 m_Elapsed = 0;   // ms
  bool Write(NET::BitStream& stream) const;
  bool Read(const NET::BitStream& stream);
};

struct MsgVotingAnnounce : NET::SerializableInterface {
  static constexpr KIV::uint8 kId = kMsgVotingAnnounce;
  KIV::uint32 m_VotingId = 0;
  KIV::uint32 m_AnnounceTime = 0;   // ms
  KIV::uint32 m_ClockElapsed = 0;   // ms
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
};

struct MsgVotingStart : NET::SerializableInterface {
  static constexpr KIV::uint8 kId = kMsgVotingStart;
  KIV::uint32 m_VotingId = 0;
  KIV::uint32 m_VotingTime = 0;  // ms
  std::vector<KIV::uint32> m_Options;  // at most 255
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
};

struct MsgVotingCast : NET::SerializableInterface {
  static constexpr KIV::uint8 kId = kMsgVotingCast;
  KIV::uint64 m_VoterId = 0;
  KIV::uint32 m_VotingId = 0;
  KIV::uint32 m_OptionIndex = 0;
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
};

struct MsgVotingResults : NET::SerializableInterface {
  static constexpr KIV::uint8 kId = kMsgVotingResults;
  KIV::uint32 m_VotingId = 0;
  KIV::uint32 m_WinningIndex = 0;  // the low byte is the index
  void Serialize(NET::BitStream& stream) const override;  // then 8 zero bytes
  void Deserialize(const NET::BitStream& stream) override;
};

struct MsgVotingAnnounceSpectator : NET::SerializableInterface {
  static constexpr KIV::uint8 kId = kMsgVotingAnnounceSpectator;
  static constexpr KIV::uint8 kNoVote = 255;
  struct Vote {
    KIV::uint64 m_VoterId = 0;
    KIV::uint8 m_OptionIndex = 0;
    bool operator==(const Vote&) const = default;
  };
  KIV::uint32 m_VotingId = 0;
  KIV::uint32 m_VotingTime = 0;
  KIV::uint32 m_ClockElapsed = 0;
  std::vector<KIV::uint32> m_Options;  // at most 255
  std::vector<KIV::uint32> m_Counts;   // one per option
  KIV::uint8 m_HostVote = kNoVote;
  std::vector<Vote> m_Votes;           // at most 255
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
};

struct MsgChat : NET::SerializableInterface {
  static constexpr KIV::uint8 kId = kMsgChat;
  static constexpr KIV::uint32 kMaxLength = 255;
  KIV::uint32 m_Value = 0;
  std::u16string m_Text;  // at most 255 units
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
};

// The id byte, then the record. False when the stream had no room (or a count does not fit its byte).
template <class Record>
bool WriteMessage(const Record& record, NET::BitStream& stream) {
  if (!stream.WriteUInt8(Record::kId)) return false;
  record.Serialize(stream);
  return !stream.HasFailed();
}

// A reflected record inside a message (the race messages carry them): the stream advanced to a
// byte, a 32-bit length n, then the n bytes the save system's serializer makes of the record. Both
// sides hold kMaxReflectedRecord bytes: a longer record is not sent, and a length above it (or past
// what follows, or bytes the serializer does not take) is refused. A refused read may have changed
// the record only when its bytes did not deserialize.
constexpr KIV::uint32 kMaxReflectedRecord = 2048;
bool WriteReflectedRecord(NET::BitStream& stream, const SaveSystem::SerializerContext& context,
                          const KIV::Metadata::Class* recordClass, void* record);
bool ReadReflectedRecord(const NET::BitStream& stream, const SaveSystem::SerializerContext& context,
                         const KIV::Metadata::Class* recordClass, void* record);

}  // namespace ONLINE
