/*
 * Turns the session's messages into bytes and back. Fixed-size messages are laid out in a byte
 * array with the id at offset 0 and written in one go, while the others go field by field with a
 * count byte ahead of their lists. Readers expect the id to have been taken off the stream
 * already. Bad input shows in the stream's failed state, which is the only sign a Deserialize
 * gives, so callers must test it before they use the fields. Reflected records carry their size in
 * front, so the reader can check it before it copies.
 */
#include "online/session/SessionMessages.h"

#include <cmath>
#include <cstring>

#include "kiv/core/LogContext.h"
#include "savesystem/stream/Serializer.h"

namespace ONLINE {

namespace {

// The bytes of a fixed record after its id, read in one go so that a short message changes nothing.
template <KIV::uint32 N>
bool ReadAfterId(const NET::BitStream& stream, KIV::uint8 (&bytes)[N]) {
  // N comes from the caller's array, so the length checked is the length read: an array of 15
  // bytes needs 120 bits.
  if (stream.HasFailed() || stream.GetRemainingBits() < N * 8) {
    stream.MarkFailed();
    return false;
  }
  return stream.ReadBytes(bytes, N);
}

// Low byte first, whatever the machine's own order: bytes 01 02 00 00 give 0x201. Each byte is
// widened before its shift, because a large at[3] shifted as a signed int would run into the sign
// bit.
KIV::uint32 Get32(const KIV::uint8* at) {
  return KIV::uint32(at[0]) | KIV::uint32(at[1]) << 8 | KIV::uint32(at[2]) << 16 | KIV::uint32(at[3]) << 24;
}

KIV::uint64 Get64(const KIV::uint8* at) { return KIV::uint64(Get32(at)) | KIV::uint64(Get32(at + 4)) << 32; }

void Put32(KIV::uint8* at, KIV::uint32 value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<KIV::uint8>(value >> (8 * i));
}

// The low half goes first, where Get64 looks for it; the cast drops the upper 32 bits.
void Put64(KIV::uint8* at, KIV::uint64 value) {
  Put32(at, static_cast<KIV::uint32>(value));
  Put32(at + 4, static_cast<KIV::uint32>(value >> 32));
}

template <KIV::uint32 N>
bool WriteRecord(NET::BitStream& stream, const KIV::uint8 (&bytes)[N]) {
  return stream.WriteBytes(bytes, N);
}

// A count byte, then that many 32-bit values; refused before anything is kept when the stream holds
// fewer.
void ReadValues(const NET::BitStream& stream, KIV::uint32 count, std::vector<KIV::uint32>& out) {
  // The caller has already read the count. The old contents go even when the read is then refused,
  // so out ends up empty and not stale.
  out.clear();
  if (stream.HasFailed() || stream.GetRemainingBits() < KIV::uint64(count) * 32) {
    stream.MarkFailed();
    return;
  }
  out.reserve(count);
  for (KIV::uint32 i = 0; i < count; ++i) out.push_back(stream.ReadUInt32());
}

bool WriteCount(NET::BitStream& stream, size_t count) {
  // The count travels in one byte, where 256 would become 0 and the reader would take the entries
  // for the next fields. A longer list fails the stream and is not cut.
  if (count > 255) {
    stream.MarkFailed();
    return false;
  }
  return stream.WriteUInt8(static_cast<KIV::uint8>(count));
}

}  // namespace

bool MsgLobbyTimer::Write(NET::BitStream& stream) const {
  // The initializer zeroes what it does not name, so the unused bytes 2 and 3 go out as zero and
  // not as leftover stack contents.
  KIV::uint8 bytes[kSize] = {kId, m_Running};
  Put32(bytes + 4, m_EndTime);
  Put32(bytes + 8, m_Remaining);
  return WriteRecord(stream, bytes);
}

bool MsgLobbyTimer::Read(const NET::BitStream& stream) {
  KIV::uint8 bytes[kSize - 1];
  if (!ReadAfterId(stream, bytes)) return false;
  m_Running = bytes[0];
  // The array starts after the id, so each offset is one lower than in Write: the end time put at
  // 4 is read at 3, the remaining time put at 8 at 7. The other fixed messages shift in the same
  // way.
  m_EndTime = Get32(bytes + 3);
  m_Remaining = Get32(bytes + 7);
  return true;
}

bool MsgPlayerStatusChanged::Write(NET::BitStream& stream) const {
  KIV::uint8 bytes[kSize] = {kId};
  // The signed status crosses as its bit pattern: -1 goes out as 0xFFFFFFFF and the cast in Read
  // brings it back.
  Put32(bytes + 4, static_cast<KIV::uint32>(m_Status));
  Put64(bytes + 8, m_PlayerId);
  return WriteRecord(stream, bytes);
}

bool MsgPlayerStatusChanged::Read(const NET::BitStream& stream) {
  KIV::uint8 bytes[kSize - 1];
  if (!ReadAfterId(stream, bytes)) return false;
  m_Status = static_cast<KIV::int32>(Get32(bytes + 3));
  m_PlayerId = Get64(bytes + 7);
  return true;
}

bool MsgAllAgainInLobby::Write(NET::BitStream& stream) const {
  const KIV::uint8 bytes[kSize] = {kId, m_Spectator};
  return WriteRecord(stream, bytes);
}

bool MsgAllAgainInLobby::Read(const NET::BitStream& stream) {
  KIV::uint8 bytes[kSize - 1];
  if (!ReadAfterId(stream, bytes)) return false;
  m_Spectator = bytes[0];
  return true;
}

bool MsgGameInitEnd::Write(NET::BitStream& stream) const {
  KIV::uint8 bytes[kSize] = {kId};
  // Bytes 1 to 3 stay zero, which puts the count at offset 4.
  Put32(bytes + 4, static_cast<KIV::uint32>(m_RacePlayerCount));
  return WriteRecord(stream, bytes);
}

bool MsgGameInitEnd::Read(const NET::BitStream& stream) {
  KIV::uint8 bytes[kSize - 1];
  if (!ReadAfterId(stream, bytes)) return false;
  m_RacePlayerCount = static_cast<KIV::int32>(Get32(bytes + 3));
  return true;
}

bool MsgSyncKick::Write(NET::BitStream& stream) const {
  // The layout matches MsgPlayerStatusChanged: a 32-bit value at 4 and the player id at 8.
  KIV::uint8 bytes[kSize] = {kId};
  Put32(bytes + 4, m_TaskKey);
  Put64(bytes + 8, m_PlayerId);
  return WriteRecord(stream, bytes);
}

bool MsgSyncKick::Read(const NET::BitStream& stream) {
  KIV::uint8 bytes[kSize - 1];
  if (!ReadAfterId(stream, bytes)) return false;
  m_TaskKey = Get32(bytes + 3);
  m_PlayerId = Get64(bytes + 7);
  return true;
}

namespace {

KIV::uint32 FloatBits(float value) {
  KIV::uint32 bits = 0;
  // Copies the bit pattern, so 1.0f gives 0x3F800000. Reading the float through a cast pointer
  // would break the language's aliasing rules.
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

}  // namespace

bool MsgSpectatorInfo::Write(NET::BitStream& stream) const {
  // m_Count is the loop bound over m_Riders, so a count past the array is refused before the first
  // byte is written.
  if (m_Count > kMaxRiders) {
    stream.MarkFailed();
    return false;
  }
  stream.WriteUInt8(kId);
  stream.WriteUInt8(m_Count);
  for (KIV::uint32 i = 0; i < m_Count; ++i) {
    const Rider& rider = m_Riders[i];
    // Flags take a single bit, so the fields after this one no longer start on byte boundaries.
    // Read has to take the same fields in the same order, or every later value is shifted.
    stream.WriteBit(rider.m_Ai != 0);
    stream.WriteUInt64(rider.m_ParticipantId);
    stream.WriteUInt32(rider.m_PositionIndex);
    stream.WriteBit(rider.m_FlagA != 0);
    stream.WriteUInt32(FloatBits(rider.m_X));
    stream.WriteUInt32(FloatBits(rider.m_Z));
    stream.WriteBit(rider.m_FlagB != 0);
  }
  stream.WriteUInt8(m_Lap);
  // Holds the place of 32 bits that Read skips; m_Reserved itself is not sent.
  stream.WriteUInt32(0);
  stream.WriteUInt8(m_AllFlag);
  return !stream.HasFailed();
}

bool MsgSpectatorInfo::Read(const NET::BitStream& stream) {
  // A rider comes to 163 bits and the tail to 48, so a message with 2 riders must still hold 2 *
  // 163 + 48 = 374 bits after its count.
  constexpr KIV::uint32 kRiderBits = 1 + 64 + 32 + 1 + 32 + 32 + 1;
  constexpr KIV::uint32 kTailBits = 8 + 32 + 8;
  if (stream.HasFailed() || stream.GetRemainingBits() < 8) {
    stream.MarkFailed();
    return false;
  }
  const KIV::uint8 count = stream.ReadUInt8();
  if (count > kMaxRiders || stream.GetRemainingBits() < count * kRiderBits + kTailBits) {
    stream.MarkFailed();
    return false;
  }
  // Riders are collected here and copied into the message only after the last read, so a refusal
  // half way leaves the previous contents whole.
  Rider riders[kMaxRiders];
  for (KIV::uint32 i = 0; i < count; ++i) {
    Rider& rider = riders[i];
    rider.m_Ai = stream.ReadBit() ? 1 : 0;
    rider.m_ParticipantId = stream.ReadUInt64();
    rider.m_PositionIndex = stream.ReadUInt32();
    rider.m_FlagA = stream.ReadBit() ? 1 : 0;
    rider.m_X = stream.ReadFloat();
    rider.m_Z = stream.ReadFloat();
    rider.m_FlagB = stream.ReadBit() ? 1 : 0;
    // A position that is no number would reach the spectators' track map.
    if (!std::isfinite(rider.m_X) || !std::isfinite(rider.m_Z)) {
      stream.MarkFailed();
      return false;
    }
  }
  const KIV::uint8 lap = stream.ReadUInt8();
  stream.ReadUInt32();
  const KIV::uint8 allFlag = stream.ReadUInt8();
  if (stream.HasFailed()) return false;
  m_Count = count;
  // Copies all the slots, not just the first count, so riders from an earlier and longer message
  // do not linger.
  for (KIV::uint32 i = 0; i < kMaxRiders; ++i) m_Riders[i] = riders[i];
  m_Lap = lap;
  m_Reserved = 0;
  // Only 1 counts as set; any other byte becomes 0.
  m_AllFlag = allFlag == 1 ? 1 : 0;
  return true;
}

bool MsgTimerClockSynch::Write(NET::BitStream& stream) const {
  // The clock id sits at 8 and the elapsed time at 16, with zeros in bytes 1 to 7.
  KIV::uint8 bytes[kSize] = {kId};
  Put64(bytes + 8, m_ClockId);
  Put32(bytes + 16, m_Elapsed);
  return WriteRecord(stream, bytes);
}

bool MsgTimerClockSynch::Read(const NET::BitStream& stream) {
  KIV::uint8 bytes[kSize - 1];
  if (!ReadAfterId(stream, bytes)) return false;
  m_ClockId = Get64(bytes + 7);
  m_Elapsed = Get32(bytes + 15);
  return true;
}

void MsgVotingAnnounce::Serialize(NET::BitStream& stream) const {
  stream.WriteUInt32(m_VotingId);
  stream.WriteUInt32(m_AnnounceTime);
  stream.WriteUInt32(m_ClockElapsed);
}

void MsgVotingAnnounce::Deserialize(const NET::BitStream& stream) {
  const KIV::uint32 votingId = stream.ReadUInt32();
  const KIV::uint32 announceTime = stream.ReadUInt32();
  const KIV::uint32 elapsed = stream.ReadUInt32();
  // The fields are assigned only after all three reads, so a short stream leaves the old values in
  // place.
  if (stream.HasFailed()) return;
  m_VotingId = votingId;
  m_AnnounceTime = announceTime;
  m_ClockElapsed = elapsed;
}

void MsgVotingStart::Serialize(NET::BitStream& stream) const {
  stream.WriteUInt32(m_VotingId);
  stream.WriteUInt32(m_VotingTime);
  // The id and time are already in the stream when the count is refused, so the sender must go by
  // the failed state and not send what is there.
  if (!WriteCount(stream, m_Options.size())) return;
  for (KIV::uint32 option : m_Options) stream.WriteUInt32(option);
}

void MsgVotingStart::Deserialize(const NET::BitStream& stream) {
  // Unlike MsgVotingAnnounce, this overwrites the fields as it reads, so after a failure they no
  // longer hold the earlier message.
  m_VotingId = stream.ReadUInt32();
  m_VotingTime = stream.ReadUInt32();
  const KIV::uint32 count = stream.ReadUInt8();
  ReadValues(stream, count, m_Options);
}

void MsgVotingCast::Serialize(NET::BitStream& stream) const {
  stream.WriteUInt64(m_VoterId);
  stream.WriteUInt32(m_VotingId);
  stream.WriteUInt32(m_OptionIndex);
}

void MsgVotingCast::Deserialize(const NET::BitStream& stream) {
  m_VoterId = stream.ReadUInt64();
  m_VotingId = stream.ReadUInt32();
  m_OptionIndex = stream.ReadUInt32();
}

void MsgVotingResults::Serialize(NET::BitStream& stream) const {
  stream.WriteUInt32(m_VotingId);
  stream.WriteUInt32(m_WinningIndex);
  stream.WriteUInt64(0);
}

void MsgVotingResults::Deserialize(const NET::BitStream& stream) {
  m_VotingId = stream.ReadUInt32();
  m_WinningIndex = stream.ReadUInt32();
  // Reads past the eight zero bytes that Serialize puts last, so that the stream ends up behind
  // the whole message.
  stream.ReadUInt64();
}

void MsgVotingAnnounceSpectator::Serialize(NET::BitStream& stream) const {
  stream.WriteUInt32(m_VotingId);
  stream.WriteUInt32(m_VotingTime);
  stream.WriteUInt32(m_ClockElapsed);
  // Every option has its count on the wire.
  if (m_Counts.size() != m_Options.size() || !WriteCount(stream, m_Options.size())) {
    stream.MarkFailed();
    return;
  }
  // Both lists share the one count byte: with 3 options, 3 option values follow and then 3 counts.
  // Lists of unequal length would shift everything after them.
  for (KIV::uint32 option : m_Options) stream.WriteUInt32(option);
  for (KIV::uint32 count : m_Counts) stream.WriteUInt32(count);
  stream.WriteUInt8(m_HostVote);
  if (!WriteCount(stream, m_Votes.size())) return;
  for (const Vote& vote : m_Votes) {
    stream.WriteUInt64(vote.m_VoterId);
    stream.WriteUInt8(vote.m_OptionIndex);
  }
}

void MsgVotingAnnounceSpectator::Deserialize(const NET::BitStream& stream) {
  m_VotingId = stream.ReadUInt32();
  m_VotingTime = stream.ReadUInt32();
  m_ClockElapsed = stream.ReadUInt32();
  const KIV::uint32 optionCount = stream.ReadUInt8();
  // The same count serves both calls. If the first finds too few bits it marks the stream failed,
  // and the second then leaves m_Counts empty as well.
  ReadValues(stream, optionCount, m_Options);
  ReadValues(stream, optionCount, m_Counts);
  m_HostVote = stream.ReadUInt8();
  const KIV::uint32 voteCount = stream.ReadUInt8();
  m_Votes.clear();
  // A vote takes 64 bits for the voter and 8 for the option, 72 in all, so 10 votes need 720 bits.
  // The old votes are gone by now, so a refusal leaves the list empty.
  if (stream.HasFailed() || stream.GetRemainingBits() < KIV::uint64(voteCount) * 72) {
    stream.MarkFailed();
    return;
  }
  m_Votes.reserve(voteCount);
  for (KIV::uint32 i = 0; i < voteCount; ++i) {
    Vote vote;
    vote.m_VoterId = stream.ReadUInt64();
    vote.m_OptionIndex = stream.ReadUInt8();
    m_Votes.push_back(vote);
  }
}

void MsgChat::Serialize(NET::BitStream& stream) const {
  stream.WriteUInt32(m_Value);
  // The length counts UTF-16 units, not characters: a character outside the basic plane takes two
  // of the 255.
  if (!WriteCount(stream, m_Text.size())) return;
  for (char16_t unit : m_Text) stream.WriteRaw16(static_cast<KIV::uint16>(unit));
}

void MsgChat::Deserialize(const NET::BitStream& stream) {
  m_Value = stream.ReadUInt32();
  const KIV::uint32 length = stream.ReadUInt8();
  m_Text.clear();
  if (stream.HasFailed() || stream.GetRemainingBits() < length * 16) {
    stream.MarkFailed();
    return;
  }
  m_Text.reserve(length);
  for (KIV::uint32 i = 0; i < length; ++i) m_Text.push_back(static_cast<char16_t>(stream.ReadRaw16()));
}

bool WriteReflectedRecord(NET::BitStream& stream, const SaveSystem::SerializerContext& context,
                          const KIV::Metadata::Class* recordClass, void* record) {
  static const KIV::LogContext log("/GAME/ONLINE/MESSAGES");
  // Nothing has been written yet, so the stream is left as it was; the failures further down mark
  // it failed.
  if (recordClass == nullptr || record == nullptr) return false;
  // The size is settled first because the buffer below holds at most kMaxReflectedRecord bytes and
  // the size goes out ahead of the data.
  const KIV::int32 size = context.CalculateSize(recordClass, record);
  if (size < 0 || static_cast<KIV::uint32>(size) > kMaxReflectedRecord) {
    log.Error("a reflected record of %d bytes does not fit a message (at most %u)", size, kMaxReflectedRecord);
    stream.MarkFailed();
    return false;
  }
  KIV::uint8 buffer[kMaxReflectedRecord];
  // Serialized into the buffer and not straight into the stream, so a failure leaves no partial
  // record behind.
  if (context.Serialize(recordClass, record, buffer, static_cast<KIV::uint32>(size)) != 0) {
    stream.MarkFailed();
    return false;
  }
  // Single-bit fields may have come before. ReadReflectedRecord aligns as well, so both sides find
  // the size at the same place.
  stream.AlignWritePosition();
  stream.WriteUInt32(static_cast<KIV::uint32>(size));
  stream.WriteBytes(buffer, static_cast<KIV::uint32>(size));
  return !stream.HasFailed();
}

bool ReadReflectedRecord(const NET::BitStream& stream, const SaveSystem::SerializerContext& context,
                         const KIV::Metadata::Class* recordClass, void* record) {
  static const KIV::LogContext log("/GAME/ONLINE/MESSAGES");
  stream.AlignReadPosition();
  const KIV::uint32 size = stream.ReadUInt32();
  // The limit is tested before the multiplication, because size * 8 is a 32-bit product: a size of
  // 0x20000000 would wrap to 0 and pass the length test.
  if (stream.HasFailed() || size > kMaxReflectedRecord || stream.GetRemainingBits() < size * 8) {
    log.Warning("a reflected record of %u bytes in a message of %u bytes: refused", size, stream.GetByteLength());
    stream.MarkFailed();
    return false;
  }
  KIV::uint8 buffer[kMaxReflectedRecord];
  if (!stream.ReadBytes(buffer, size)) return false;
  // Zero is the serializer's success. A missing class or record fails the stream here, and by this
  // point the record's bytes have been read from it.
  if (recordClass == nullptr || record == nullptr || context.Deserialize(recordClass, record, buffer, size) != 0) {
    log.Warning("a reflected record of %u bytes does not read back: refused", size);
    stream.MarkFailed();
    return false;
  }
  return true;
}

}  // namespace ONLINE
