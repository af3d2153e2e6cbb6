/*
 * Turns the race's records into bits and back, and copies results between the wire record and the
 * race's own results record. The stream carries no field names, so each Serialize and its
 * Deserialize must keep the same fields, order and widths. The Deserialize methods return nothing:
 * a shortage or a refused count shows in the stream's failed state, which a handler has to ask for
 * before it uses the record. Check is a separate step that looks at floats only.
 */
#include "online/race/NetRaceMessages.h"

#include <cmath>

#include "gamelib/race/VehicleResults.h"

namespace ONLINE {

namespace {

// Sends the float's 32 bits unchanged, so NaN and infinity travel too; that is why the receiving
// side has the Check methods. The copy through memcpy avoids reading a float through an integer
// pointer.
void WriteFloat(NET::BitStream& stream, float value) {
  KIV::uint32 bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  stream.WriteUInt32(bits);
}

bool Finite(float value) { return std::isfinite(value); }

}  // namespace

bool WriteRaw64(NET::BitStream& stream, KIV::uint64 value) {
  KIV::uint8 bytes[8];
  // Shifting fixes the order whatever the machine's own byte order: 0x0102 goes out as 02, 01 and
  // six zero bytes.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<KIV::uint8>(value >> (8 * i));
  return stream.WriteBytes(bytes, sizeof(bytes));
}

KIV::uint64 ReadRaw64(const NET::BitStream& stream) {
  KIV::uint8 bytes[8] = {};
  // Zero is also a value that can be sent, so a caller can tell a short read only from the stream.
  if (!stream.ReadBytes(bytes, sizeof(bytes))) return 0;
  KIV::uint64 value = 0;
  for (int i = 0; i < 8; ++i) value |= static_cast<KIV::uint64>(bytes[i]) << (8 * i);
  return value;
}

bool NetParticipantKey::Write(NET::BitStream& stream) const {
  KIV::uint8 rest[8] = {m_AI, 0, 0, 0, 0, 0, 0, 0};
  WriteRaw64(stream, m_PlayerId);
  return stream.WriteBytes(rest, sizeof(rest));
}

bool NetParticipantKey::Read(const NET::BitStream& stream) {
  m_PlayerId = ReadRaw64(stream);
  KIV::uint8 rest[8] = {};
  const bool ok = stream.ReadBytes(rest, sizeof(rest));
  m_AI = rest[0];
  // ReadRaw64 cannot report a failure itself, so the stream is asked as well as the result of the
  // second read.
  return ok && !stream.HasFailed();
}

// ---- SNetRaceResult

void SNetRaceResult::Clear() {
  // The plain fields have no initialisers in the struct; this method, run by the constructor and
  // at the start of Deserialize, is what gives them defined values.
  fRaceTime = 0.0f;
  fBestLap = 0.0f;
  for (float& value : fPartial) value = 0.0f;
  for (int i = 0; i < kLaps; ++i) fLapEndRaceTime[i] = fLapTimeHistory[i] = 0.0f;
  fDistanceFromEnd = 999999.0f;
  fRealDistanceFromEnd = 999999.0f;
  m_FinishedValue = 0;
  iLap = 0;
  iPos = 0;
  bDisconnected = false;
  bFinish = false;
  bFinishedOnTrack = false;
  m_Key = NetParticipantKey();
  fDistanceRun = 0.0f;
  m_CustomCount = 0;
  std::memset(m_CustomValues, 0, sizeof(m_CustomValues));
}

void SNetRaceResult::Serialize(NET::BitStream& stream) const {
  // The base size adds up as 40 floats (160 bytes), the finished word (4), lap, position and
  // custom count (3), the key (16) and three single bits: 183 bytes and 3 bits. A changed field
  // must be matched in Deserialize and kBaseBits. Four custom values add 64 bytes.
  WriteFloat(stream, fRaceTime);
  WriteFloat(stream, fBestLap);
  for (float value : fPartial) WriteFloat(stream, value);
  for (int i = 0; i < kLaps; ++i) {
    // The two lap tables are interleaved, one pair per lap, not sent one after the other.
    WriteFloat(stream, fLapEndRaceTime[i]);
    WriteFloat(stream, fLapTimeHistory[i]);
  }
  WriteFloat(stream, fDistanceFromEnd);
  WriteFloat(stream, fRealDistanceFromEnd);
  stream.WriteUInt32(m_FinishedValue);
  stream.WriteUInt8(iLap);
  stream.WriteUInt8(iPos);
  stream.WriteBit(bDisconnected);
  stream.WriteBit(bFinish);
  stream.WriteBit(bFinishedOnTrack);
  m_Key.Write(stream);
  WriteFloat(stream, fDistanceRun);
  // Limited to the table's four rows, which also keeps the sender from announcing a count that
  // Deserialize would refuse.
  const KIV::uint8 count = m_CustomCount <= kMaxCustomValues ? m_CustomCount : kMaxCustomValues;
  stream.WriteUInt8(count);
  for (int i = 0; i < count; ++i) stream.WriteBytes(m_CustomValues[i], kCustomValueBytes);
}

void SNetRaceResult::Deserialize(const NET::BitStream& stream) {
  // A reused record would otherwise keep custom values of an earlier message in the rows this one
  // does not fill.
  Clear();
  fRaceTime = stream.ReadFloat();
  fBestLap = stream.ReadFloat();
  for (float& value : fPartial) value = stream.ReadFloat();
  for (int i = 0; i < kLaps; ++i) {
    fLapEndRaceTime[i] = stream.ReadFloat();
    fLapTimeHistory[i] = stream.ReadFloat();
  }
  fDistanceFromEnd = stream.ReadFloat();
  fRealDistanceFromEnd = stream.ReadFloat();
  m_FinishedValue = stream.ReadUInt32();
  iLap = stream.ReadUInt8();
  iPos = stream.ReadUInt8();
  bDisconnected = stream.ReadBit();
  bFinish = stream.ReadBit();
  bFinishedOnTrack = stream.ReadBit();
  m_Key.Read(stream);
  fDistanceRun = stream.ReadFloat();
  m_CustomCount = stream.ReadUInt8();
  // Tested before the loop, which would write past the four rows. A count of 5 leaves the record
  // with none and the stream failed, while the fields read so far stay set.
  if (m_CustomCount > kMaxCustomValues) {
    m_CustomCount = 0;
    stream.MarkFailed();
    return;
  }
  for (int i = 0; i < m_CustomCount; ++i) stream.ReadBytes(m_CustomValues[i], kCustomValueBytes);
}

const char* SNetRaceResult::Check() const {
  // The returned text is a label for the log, not always the member's name; the first bad field in
  // this order wins.
  if (!Finite(fRaceTime)) return "fRaceTime";
  if (!Finite(fBestLap)) return "fBestLap";
  for (float value : fPartial) {
    if (!Finite(value)) return "partial time";
  }
  for (int i = 0; i < kLaps; ++i) {
    if (!Finite(fLapTimeHistory[i])) return "fLapTimeHistory";
    if (!Finite(fLapEndRaceTime[i])) return "lap end race time";
  }
  if (!Finite(fDistanceFromEnd)) return "fDistanceFromEnd";
  if (!Finite(fRealDistanceFromEnd)) return "fRealDistanceFromEnd";
  if (!Finite(fDistanceRun)) return "fDistanceRun";
  return nullptr;
}

// Leaves m_Key and the custom values as they were, so whoever sends the record has to set the key
// himself.
void SNetRaceResult::FillFrom(const CAbsVehicleResults& results) {
  fRaceTime = results.fRaceTime;
  fBestLap = results.fBestLap;
  for (int i = 0; i < kSectors; ++i) fPartial[i] = results.fPartialRaceTime[i];
  for (int i = 0; i < kLaps; ++i) {
    fLapEndRaceTime[i] = results.m_LapEndRaceTime[i];
    fLapTimeHistory[i] = results.fLapTimeHistory[i];
  }
  fDistanceFromEnd = results.fDistanceFromEnd;
  fRealDistanceFromEnd = results.fRealDistanceFromEnd;
  m_FinishedValue = static_cast<KIV::uint32>(results.m_Reserved);
  // One byte on the wire: only the low 8 bits survive, so 300 would arrive as 44 and -1 as 255.
  iLap = static_cast<KIV::uint8>(results.iLap & 0xFF);
  iPos = static_cast<KIV::uint8>(results.iPos & 0xFF);
  bDisconnected = results.bDisconnected;
  bFinish = results.bFinish;
  bFinishedOnTrack = results.m_bFinishedOnTrack;
  fDistanceRun = results.fDistanceRun;
}

void SNetRaceResult::WriteInto(CAbsVehicleResults& results) const {
  results.fRaceTime = fRaceTime;
  results.fBestLap = fBestLap;
  // The wire holds a single set of sector times, taken from fPartialRaceTime. It goes into all
  // three sector tables here, replacing the lap and best partials that stood in them.
  for (int i = 0; i < kSectors; ++i) {
    results.fPartialRaceTime[i] = fPartial[i];
    results.fPartialLapTime[i] = fPartial[i];
    results.fBestPartialTime[i] = fPartial[i];
  }
  for (int i = 0; i < kLaps; ++i) {
    results.m_LapEndRaceTime[i] = fLapEndRaceTime[i];
    results.fLapTimeHistory[i] = fLapTimeHistory[i];
  }
  results.fDistanceFromEnd = fDistanceFromEnd;
  results.fRealDistanceFromEnd = fRealDistanceFromEnd;
  // Undoes the cast in FillFrom; the word keeps its 32 bits both ways, so -1 travels as 0xFFFFFFFF
  // and comes back as -1.
  results.m_Reserved = static_cast<KIV::int32>(m_FinishedValue);
  results.iLap = iLap;
  results.iPos = iPos;
  results.bDisconnected = bDisconnected;
  results.bFinish = bFinish;
  results.m_bFinishedOnTrack = bFinishedOnTrack;
  results.fDistanceRun = fDistanceRun;
}

// ---- SNetSectorResult

void SNetSectorResult::Serialize(NET::BitStream& stream) const {
  stream.WriteUInt32(static_cast<KIV::uint32>(m_Checkpoint));
  WriteFloat(stream, m_EventTime);
  WriteFloat(stream, fRaceTime);
  WriteFloat(stream, fDistanceFromEnd);
  m_Key.Write(stream);
}

void SNetSectorResult::Deserialize(const NET::BitStream& stream) {
  m_Checkpoint = static_cast<KIV::int32>(stream.ReadUInt32());
  m_EventTime = stream.ReadFloat();
  fRaceTime = stream.ReadFloat();
  fDistanceFromEnd = stream.ReadFloat();
  m_Key.Read(stream);
}

const char* SNetSectorResult::Check() const {
  if (!Finite(m_EventTime)) return "checkpoint time";
  if (!Finite(fRaceTime)) return "fRaceTime";
  if (!Finite(fDistanceFromEnd)) return "fDistanceFromEnd";
  return nullptr;
}

// ---- SNetLapResult

void SNetLapResult::Serialize(NET::BitStream& stream) const {
  // The reset value -1 passes through the unsigned word and is restored by the cast in
  // Deserialize.
  stream.WriteUInt32(static_cast<KIV::uint32>(m_Lap));
  WriteFloat(stream, m_LapTime);
  WriteFloat(stream, m_LapEndRaceTime);
  m_Key.Write(stream);
  // A whole byte, unlike the flags of SNetRaceResult, which take one bit each.
  stream.WriteBytes(&m_Valid, 1);
}

void SNetLapResult::Deserialize(const NET::BitStream& stream) {
  m_Lap = static_cast<KIV::int32>(stream.ReadUInt32());
  m_LapTime = stream.ReadFloat();
  m_LapEndRaceTime = stream.ReadFloat();
  m_Key.Read(stream);
  stream.ReadBytes(&m_Valid, 1);
}

const char* SNetLapResult::Check() const {
  if (!Finite(m_LapTime)) return "lap time";
  if (!Finite(m_LapEndRaceTime)) return "lap end race time";
  return nullptr;
}

// ---- the small records

void MsgRaceStartTime::Serialize(NET::BitStream& stream) const {
  stream.WriteUInt32(m_SentAt);
  stream.WriteUInt32(m_DelayMs);
  stream.WriteUInt32(m_InitialEnd);
  stream.WriteUInt32(m_LightsOut);
  stream.WriteUInt32(m_Seed);
}

void MsgRaceStartTime::Deserialize(const NET::BitStream& stream) {
  m_SentAt = stream.ReadUInt32();
  m_DelayMs = stream.ReadUInt32();
  m_InitialEnd = stream.ReadUInt32();
  m_LightsOut = stream.ReadUInt32();
  m_Seed = stream.ReadUInt32();
}

void MsgRaceBox::Serialize(NET::BitStream& stream) const {
  // The AI mark is one bit here, not the byte of NetParticipantKey, so the eight id bytes that
  // follow start off a byte boundary.
  stream.WriteBit(m_AI);
  WriteRaw64(stream, m_PlayerId);
}

void MsgRaceBox::Deserialize(const NET::BitStream& stream) {
  m_AI = stream.ReadBit();
  m_PlayerId = ReadRaw64(stream);
}

void MsgRaceFinishLap::Serialize(NET::BitStream& stream) const { stream.WriteUInt32(static_cast<KIV::uint32>(m_FinishLap)); }

void MsgRaceFinishLap::Deserialize(const NET::BitStream& stream) {
  m_FinishLap = static_cast<KIV::int32>(stream.ReadUInt32());
}

void NetAIOwnershipTable::Serialize(NET::BitStream& stream) const {
  // A count outside the table is brought into range before it is sent: -1 becomes 0 and 15 becomes
  // 12.
  const int count = m_Count < 0 ? 0 : (m_Count > kMaxEntries ? kMaxEntries : m_Count);
  stream.WriteUInt32(static_cast<KIV::uint32>(count));
  for (int i = 0; i < count; ++i) {
    const Row& row = m_Rows[i];
    stream.WriteBit(row.m_AI);
    // A human's row is its single bit. An AI row followed by a human one takes 32 bits for the
    // count, 1 + 64 + 8 + 64 for the first and 1 for the second, 170 in all.
    if (!row.m_AI) continue;
    WriteRaw64(stream, row.m_CreationOwner);
    stream.WriteUInt8(row.m_Serial);
    // Uses the stream's own 64-bit form, not WriteRaw64 as for the creation owner; the reader has
    // to make the same distinction.
    stream.WriteUInt64(row.m_NewOwner);
  }
}

void NetAIOwnershipTable::Deserialize(const NET::BitStream& stream) {
  const KIV::uint32 count = stream.ReadUInt32();
  // Emptied before the checks, so a refused or unreadable count leaves no rows of an earlier table
  // in use.
  m_Count = 0;
  if (stream.HasFailed()) return;
  // Compared unsigned: 0xFFFFFFFF is refused here instead of turning into -1.
  if (count > static_cast<KIV::uint32>(kMaxEntries)) {
    stream.MarkFailed();
    return;
  }
  for (KIV::uint32 i = 0; i < count; ++i) {
    // A fresh row for each turn, so a human's row overwrites old owners with zeros.
    Row row;
    row.m_AI = stream.ReadBit();
    if (row.m_AI) {
      row.m_CreationOwner = ReadRaw64(stream);
      row.m_Serial = stream.ReadUInt8();
      row.m_NewOwner = stream.ReadUInt64();
    }
    // Checked before the row is stored, so m_Count covers complete rows only; those read before
    // the failure remain.
    if (stream.HasFailed()) return;
    m_Rows[m_Count++] = row;
  }
}

}  // namespace ONLINE
