/*
 * Implements the per-participant results of each session kind: filling them from a vehicle's race
 * data, copying, resetting and streaming them. Points travel upwards through Accumulate: a weekend
 * item turns a race item's position into points, and a championship item adds the weekend's total.
 * Items are handled through the base class, so conversions check s_ClassID before casting.
 * Serialize and Deserialize of a kind have to handle the same fields in the same order and widths,
 * base part first.
 */
#include "gamedata/results/ItemResults.h"

#include <cmath>
#include <cstring>

#include "db/RaceLookups.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ParticipantTables.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"

namespace GameData {

// Objects in one source file are initialised from top to bottom, so each parent identifier has to
// stand above the kinds that point to it.
const ClassID ItemResults::s_ClassID("ItemResults", nullptr);
const ClassID QuickRaceItemResults::s_ClassID("QuickRaceItemResults", &ItemResults::s_ClassID);
// Being children of the quick-race kind lets race 1 and race 2 items pass IsA there and share its
// copying and ordering, while IsExactly still tells them apart.
const ClassID Race1ItemResults::s_ClassID("Race1ItemResults", &QuickRaceItemResults::s_ClassID);
const ClassID Race2ItemResults::s_ClassID("Race2ItemResults", &QuickRaceItemResults::s_ClassID);
const ClassID BaseQualifyingItemResults::s_ClassID("BaseQualifyingItemResults", &ItemResults::s_ClassID);
const ClassID UniqueQualifyingItemResults::s_ClassID("UniqueQualifyingItemResults", &BaseQualifyingItemResults::s_ClassID);
const ClassID BaseFreeRaceItemResults::s_ClassID("BaseFreeRaceItemResults", &ItemResults::s_ClassID);
const ClassID FreePracticeItemResults::s_ClassID("FreePracticeItemResults", &BaseFreeRaceItemResults::s_ClassID);
const ClassID TimeAttackItemResults::s_ClassID("TimeAttackItemResults", &ItemResults::s_ClassID);
const ClassID ChampItemResults::s_ClassID("ChampItemResults", &ItemResults::s_ClassID);
const ClassID WeekendItemResults::s_ClassID("WeekendItemResults", &ItemResults::s_ClassID);

void DeleteItem(ItemResults* item) { MemDelete(item); }

namespace {

// T is the static type at the call, so each concrete class needs its own Clone. If
// Race1ItemResults inherited the quick-race one, its clones would lose their race 1 identity.
template <class T>
ItemResults* CloneItem(const T& item) {
  return MemNew<T>(item);
}

// A participant goes as one byte through the installed index table, else as its 64-bit GUID.
void WriteParticipant(NET::BitStream& stream, const ParticipantId& participant) {
  // Nothing in the stream tells which form was written. The reader picks the byte form when its
  // key table is installed, so writer and reader must both have their tables or both lack them.
  if (const ParticipantIndexTable* table = GetParticipantIndexTable()) {
    stream.WriteUInt8(table->IndexOf(participant.GetGuid()));
    return;
  }
  stream.WriteUInt64(participant.GetGuid());
}

// An index the reverse table lacks, or a failed read, leaves the participant as it was.
void ReadParticipant(const NET::BitStream& stream, ParticipantId& participant) {
  if (const ParticipantKeyTable* table = GetParticipantKeyTable()) {
    const KIV::uint8 index = stream.ReadUInt8();
    KIV::uint64 key = 0;
    if (!stream.HasFailed() && table->KeyOf(index, key)) participant = ParticipantId(key);
    return;
  }
  const KIV::uint64 guid = stream.ReadUInt64();
  if (!stream.HasFailed()) participant = ParticipantId(guid);
}

// Copies the bit pattern instead of converting the value, and ReadFloat takes it back on the other
// side. As an example, -1.0f becomes 0xBF800000.
KIV::uint32 FloatBits(float value) {
  KIV::uint32 bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The item of the same participant in the source result.
const ItemResults* SourceItemOf(const EventResult& source, const ItemResults& item) {
  return source.FindParticipant(item.GetParticipant());
}

}  // namespace

// --- the base

void ItemResults::Serialize(NET::BitStream& stream) const {
  // Bit 0 is did-not-finish and bit 1 disconnected, so a rider with both is sent as 3. The static
  // flag is not sent.
  const KIV::uint32 flags = (m_DidNotFinish ? 1u : 0u) | (m_Disconnected ? 2u : 0u);
  stream.WriteUIntBits(flags, 2);
  WriteParticipant(stream, m_Participant);
}

void ItemResults::Deserialize(const NET::BitStream& stream) {
  const KIV::uint32 flags = stream.ReadUIntBits(2);
  m_DidNotFinish = (flags & 1u) != 0;
  m_Disconnected = (flags & 2u) != 0;
  ReadParticipant(stream, m_Participant);
}

// The base carries nothing over, so a kind without anything to add up needs no override.
void ItemResults::Accumulate(const EventResult&) {}
void ItemResults::MergeAbsent(const EventResult&) {}

void ItemResults::SetFromVehicleResults(const ParticipantId& participant, const CAbsVehicleResults& results) {
  m_Participant = participant;
  // Both flags are needed: a rider with bFinish set but not m_bFinishedOnTrack still counts as not
  // finished.
  m_DidNotFinish = !(results.bFinish && results.m_bFinishedOnTrack);
  m_Disconnected = results.bDisconnected;
}

void ItemResults::CopyResults(const ItemResults& other) {
  // CopyFrom overwrites the participant along with the results, so it is saved first and put back.
  // A source of an unsuitable kind changes nothing.
  const ParticipantId participant = m_Participant;
  CopyFrom(other);
  m_Participant = participant;
}

// Clears the base fields alone. The weekend and championship kinds extend it to their points, and
// EventResult::AddParticipant clears the results of an item it reuses.
void ItemResults::Reset() {
  m_bStatic = false;
  m_DidNotFinish = false;
  m_Disconnected = false;
  m_Participant = GetEmptyParticipant();
}

// Returns true so that each CopyFrom can end with it. It comes after the kind check, so a refused
// copy leaves the item, its participant included, untouched.
bool ItemResults::CopyBaseFrom(const ItemResults& other) {
  m_Participant = other.m_Participant;
  m_bStatic = other.m_bStatic;
  m_DidNotFinish = other.m_DidNotFinish;
  m_Disconnected = other.m_Disconnected;
  return true;
}

// --- quick race

void QuickRaceItemResults::Serialize(NET::BitStream& stream) const {
  ItemResults::Serialize(stream);
  stream.WriteUInt8(static_cast<KIV::uint8>(LapsDone));
  // Position may be -1 for none. It travels as 255, and the cast through int8 in Deserialize turns
  // it back into -1.
  stream.WriteUInt8(static_cast<KIV::uint8>(Position));
  stream.WriteUInt32(FloatBits(TotalTime));
  stream.WriteBit(IsTimeValid);
}

void QuickRaceItemResults::Deserialize(const NET::BitStream& stream) {
  // Only the streamed fields change: BestLapTime, Retired and BlackFlag keep the values the reader
  // already had.
  ItemResults::Deserialize(stream);
  LapsDone = static_cast<KIV::int8>(stream.ReadUInt8());
  Position = static_cast<KIV::int8>(stream.ReadUInt8());
  TotalTime = stream.ReadFloat();
  IsTimeValid = stream.ReadBit();
  // Results come from the host's machine: a time that is not a number would reach the tables and their order.
  if (!std::isfinite(TotalTime)) stream.MarkFailed();
}

void QuickRaceItemResults::Accumulate(const EventResult& source) {
  const ItemResults* earlier = SourceItemOf(source, *this);
  if (earlier == nullptr) return;
  if (earlier->IsA(QuickRaceItemResults::s_ClassID)) {
    // Retirement sticks: once either side has it, this item is retired.
    Retired = Retired || static_cast<const QuickRaceItemResults*>(earlier)->Retired;
  }
  // Without a retirement the item keeps its own results; nothing is added from the source.
  if (!Retired) return;
  TotalTime = -1.0f;
  BestLapTime = -1.0f;
  Position = -1;
  LapsDone = 0;
  IsTimeValid = false;
  BlackFlag = false;
  TechProblemOccurred = false;
}

void QuickRaceItemResults::SetFromVehicleResults(const ParticipantId& participant, const CAbsVehicleResults& results) {
  ItemResults::SetFromVehicleResults(participant, results);
  // A result counts only with a time strictly between 0 and 3600 seconds, so exactly 3600 is
  // already invalid. Whatever fails here is marked Retired, a black flag included.
  const bool valid = results.m_bFinishedOnTrack && results.fRaceTime > 0.0f && results.fRaceTime < 3600.0f &&
                     !results.bBlackFlag && results.bFinish;
  Retired = !valid;
  if (valid) {
    TotalTime = results.fRaceTime;
    BestLapTime = results.fBestLap;
    Position = results.iPos;
    LapsDone = results.iLap;
    UsedFastForward = results.bFastForwardUsed;
    IsTimeValid = true;
  } else {
    TotalTime = -1.0f;
    BestLapTime = -1.0f;
    LapsDone = 0;
    IsTimeValid = false;
  }
  // Taken for valid and invalid results alike, as QuickRaceComesFirst uses BlackFlag to order
  // retired riders.
  BlackFlag = results.bBlackFlag;
  TechProblemOccurred = results.bTechnicalProblems;
}

// Writes times, place, laps and the fast-forward flag, but not the finish or black-flag state. A
// retired item hands back -1 for both times.
void QuickRaceItemResults::WriteToVehicleResults(CAbsVehicleResults& results) const {
  results.fRaceTime = TotalTime;
  results.fBestLap = BestLapTime;
  results.iPos = Position;
  results.iLap = LapsDone;
  results.bFastForwardUsed = UsedFastForward;
}

// Here -1 means no time or no place, since 0 could pass for a real value.
void QuickRaceItemResults::ResetResults() {
  TotalTime = -1.0f;
  BestLapTime = -1.0f;
  Position = -1;
  Retired = false;
  LapsDone = 0;
  UsedFastForward = false;
  IsTimeValid = false;
  BlackFlag = false;
  TechProblemOccurred = false;
}

ItemResults* QuickRaceItemResults::Clone() const { return CloneItem(*this); }
ItemResults* Race1ItemResults::Clone() const { return CloneItem(*this); }
ItemResults* Race2ItemResults::Clone() const { return CloneItem(*this); }

bool QuickRaceItemResults::CopyFrom(const ItemResults& other) {
  // IsA lets quick-race, race 1 and race 2 items copy from one another. The values are taken over,
  // but the target keeps its own class.
  if (!other.IsA(QuickRaceItemResults::s_ClassID)) return false;
  const auto& race = static_cast<const QuickRaceItemResults&>(other);
  TotalTime = race.TotalTime;
  BestLapTime = race.BestLapTime;
  Position = race.Position;
  Retired = race.Retired;
  LapsDone = race.LapsDone;
  UsedFastForward = race.UsedFastForward;
  IsTimeValid = race.IsTimeValid;
  BlackFlag = race.BlackFlag;
  TechProblemOccurred = race.TechProblemOccurred;
  return CopyBaseFrom(other);
}

// --- qualifying

void BaseQualifyingItemResults::Serialize(NET::BitStream& stream) const {
  ItemResults::Serialize(stream);
  stream.WriteUInt32(FloatBits(BestLapTime));
  stream.WriteBit(BlackFlag);
}

void BaseQualifyingItemResults::Deserialize(const NET::BitStream& stream) {
  ItemResults::Deserialize(stream);
  BestLapTime = stream.ReadFloat();
  BlackFlag = stream.ReadBit();
  // The -1 that stands for no lap is finite and passes; infinities and NaN fail the read, which
  // makes EventResult::Deserialize restore its earlier results.
  if (!std::isfinite(BestLapTime)) stream.MarkFailed();
}

void BaseQualifyingItemResults::SetFromVehicleResults(const ParticipantId& participant,
                                                      const CAbsVehicleResults& results) {
  ItemResults::SetFromVehicleResults(participant, results);
  // Taken without a validity check, so a rider who did not finish the session keeps his best lap.
  BestLapTime = results.fBestLap;
  BlackFlag = results.bBlackFlag;
}

// Unlike the quick race, qualifying also returns the black flag to the vehicle.
void BaseQualifyingItemResults::WriteToVehicleResults(CAbsVehicleResults& results) const {
  results.fBestLap = BestLapTime;
  results.bBlackFlag = BlackFlag;
}

void BaseQualifyingItemResults::ResetResults() {
  BestLapTime = -1.0f;
  BlackFlag = false;
}

ItemResults* BaseQualifyingItemResults::Clone() const { return CloneItem(*this); }
ItemResults* UniqueQualifyingItemResults::Clone() const { return CloneItem(*this); }

bool BaseQualifyingItemResults::CopyFrom(const ItemResults& other) {
  if (!other.IsA(BaseQualifyingItemResults::s_ClassID)) return false;
  const auto& qualifying = static_cast<const BaseQualifyingItemResults&>(other);
  BestLapTime = qualifying.BestLapTime;
  BlackFlag = qualifying.BlackFlag;
  return CopyBaseFrom(other);
}

// --- free practice

void BaseFreeRaceItemResults::SetFromVehicleResults(const ParticipantId& participant,
                                                    const CAbsVehicleResults& results) {
  ItemResults::SetFromVehicleResults(participant, results);
  m_fBestLapTime = results.fBestLap;
  BlackFlag = results.bBlackFlag;
}

void BaseFreeRaceItemResults::WriteToVehicleResults(CAbsVehicleResults& results) const {
  results.fBestLap = m_fBestLapTime;
  results.bBlackFlag = BlackFlag;
}

void BaseFreeRaceItemResults::ResetResults() {
  m_fBestLapTime = -1.0f;
  BlackFlag = false;
}

ItemResults* BaseFreeRaceItemResults::Clone() const { return CloneItem(*this); }
ItemResults* FreePracticeItemResults::Clone() const { return CloneItem(*this); }

bool BaseFreeRaceItemResults::CopyFrom(const ItemResults& other) {
  // Practice and qualifying hold similar fields but are separate branches of the class tree, so
  // neither copies from the other.
  if (!other.IsA(BaseFreeRaceItemResults::s_ClassID)) return false;
  const auto& practice = static_cast<const BaseFreeRaceItemResults&>(other);
  m_fBestLapTime = practice.m_fBestLapTime;
  BlackFlag = practice.BlackFlag;
  return CopyBaseFrom(other);
}

// --- time attack

void TimeAttackItemResults::SetFromVehicleResults(const ParticipantId& participant, const CAbsVehicleResults& results) {
  ItemResults::SetFromVehicleResults(participant, results);
  BestLapTime = results.fBestLap;
  // The lap count is kept next to the best lap and, like it, goes back through
  // WriteToVehicleResults.
  LapsDone = results.iLap;
}

void TimeAttackItemResults::WriteToVehicleResults(CAbsVehicleResults& results) const {
  results.fBestLap = BestLapTime;
  results.iLap = LapsDone;
}

void TimeAttackItemResults::ResetResults() {
  BestLapTime = -1.0f;
  LapsDone = 0;
}

ItemResults* TimeAttackItemResults::Clone() const { return CloneItem(*this); }

bool TimeAttackItemResults::CopyFrom(const ItemResults& other) {
  if (!other.IsA(TimeAttackItemResults::s_ClassID)) return false;
  const auto& attack = static_cast<const TimeAttackItemResults&>(other);
  BestLapTime = attack.BestLapTime;
  LapsDone = attack.LapsDone;
  return CopyBaseFrom(other);
}

// --- championship

void ChampItemResults::Serialize(NET::BitStream& stream) const {
  ItemResults::Serialize(stream);
  // The total is sent in 16 bits, so values up to 65535 arrive unchanged.
  stream.WriteUInt16(static_cast<KIV::uint16>(ChampPoints));
}

void ChampItemResults::Deserialize(const NET::BitStream& stream) {
  ItemResults::Deserialize(stream);
  ChampPoints = stream.ReadUInt16();
}

void ChampItemResults::Accumulate(const EventResult& source) {
  const ItemResults* earlier = SourceItemOf(source, *this);
  // Points come from weekend items alone; a race item in the source is ignored, as its points
  // first have to pass through a weekend.
  if (earlier == nullptr || !earlier->IsExactly(WeekendItemResults::s_ClassID)) return;
  // Adds rather than assigns: 40 points and a weekend worth 25 give 65. Running it twice for the
  // same weekend would count it twice, so results are cleared before a recount.
  ChampPoints += static_cast<const WeekendItemResults*>(earlier)->GetTotalPoints();
}

void ChampItemResults::Reset() {
  ItemResults::Reset();
  ResetResults();
}

ItemResults* ChampItemResults::Clone() const { return CloneItem(*this); }

bool ChampItemResults::CopyFrom(const ItemResults& other) {
  // Requires the exact class, as ChampPoints exists in no other kind here.
  if (!other.IsExactly(ChampItemResults::s_ClassID)) return false;
  ChampPoints = static_cast<const ChampItemResults&>(other).ChampPoints;
  return CopyBaseFrom(other);
}

// --- weekend

WeekendItemResults::WeekendItemResults() {
  // Entry 0 is for race 1 and entry 1 for race 2. Other methods still check the count, because an
  // append can fail.
  Points.PushBack(0);
  Points.PushBack(0);
}

// Reads through GetPoints, so the copy gets two entries even if the source has fewer; missing ones
// become 0.
WeekendItemResults::WeekendItemResults(const WeekendItemResults& other) : ItemResults(other) {
  Points.PushBack(other.GetPoints(0));
  Points.PushBack(other.GetPoints(1));
  CurrentPointsIndex = other.CurrentPointsIndex;
}

KIV::uint32 WeekendItemResults::GetPoints(int index) const {
  return index >= 0 && index < 2 && index < Points.Count() ? Points[index] : 0;
}

void WeekendItemResults::Serialize(NET::BitStream& stream) const {
  ItemResults::Serialize(stream);
  // Five bits hold 0 to 31, which bounds both the points of a race and the index on the wire.
  stream.WriteUIntBits(GetPoints(0), 5);
  stream.WriteUIntBits(GetPoints(1), 5);
  stream.WriteUIntBits(static_cast<KIV::uint32>(CurrentPointsIndex), 5);
}

void WeekendItemResults::Deserialize(const NET::BitStream& stream) {
  ItemResults::Deserialize(stream);
  // All three values are read before the array is looked at, so the stream advances by the same
  // amount even if the entries could not be made.
  const KIV::uint32 first = stream.ReadUIntBits(5);
  const KIV::uint32 second = stream.ReadUIntBits(5);
  CurrentPointsIndex = static_cast<KIV::int32>(stream.ReadUIntBits(5));
  // Stops at two entries or at the first failed append, so it cannot loop forever.
  while (Points.Count() < 2 && Points.PushBack(0)) {
  }
  if (Points.Count() >= 2) {
    Points[0] = first;
    Points[1] = second;
  }
}

void WeekendItemResults::Accumulate(const EventResult& source) {
  const ItemResults* earlier = SourceItemOf(source, *this);
  if (earlier == nullptr || !earlier->IsA(QuickRaceItemResults::s_ClassID)) return;
  const auto* race = static_cast<const QuickRaceItemResults*>(earlier);
  // A retired or untimed race scores nothing and leaves the points held so far as they are.
  if (race->Retired || !race->IsTimeValid) return;
  if (race->IsExactly(Race1ItemResults::s_ClassID)) {
    // A plain quick-race item matches neither class and uses the index already set.
    CurrentPointsIndex = 0;
  } else if (race->IsExactly(Race2ItemResults::s_ClassID)) {
    CurrentPointsIndex = 1;
  }
  // An index read from outside names no entry: nothing is written.
  if (CurrentPointsIndex < 0 || CurrentPointsIndex >= Points.Count()) return;
  // Assigned, not added, so projecting the same race repeatedly gives the same points. Third place
  // in race 2 sets Points[1] to the points for place 3 and leaves Points[0] alone.
  Points[CurrentPointsIndex] = DB::GetPointsForPosition(static_cast<KIV::uint32>(race->Position));
}

void WeekendItemResults::ResetResults() {
  CurrentPointsIndex = 0;
  for (KIV::uint32& points : Points) points = 0;
}

// The base reset covers the participant and flags, and ResetResults the points, so the item is
// ready for another participant.
void WeekendItemResults::Reset() {
  ItemResults::Reset();
  ResetResults();
}

ItemResults* WeekendItemResults::Clone() const { return CloneItem(*this); }

bool WeekendItemResults::CopyFrom(const ItemResults& other) {
  if (!other.IsExactly(WeekendItemResults::s_ClassID)) return false;
  const auto& weekend = static_cast<const WeekendItemResults&>(other);
  CurrentPointsIndex = weekend.CurrentPointsIndex;
  // Restores the two-entry layout if an earlier append had failed, before the entries are written.
  while (Points.Count() < 2 && Points.PushBack(0)) {
  }
  if (Points.Count() >= 2) {
    Points[0] = weekend.GetPoints(0);
    Points[1] = weekend.GetPoints(1);
  }
  return CopyBaseFrom(other);
}

// --- the quick-race order

bool QuickRaceComesFirst(const ItemResults* a, const ItemResults* b) {
  // Items of another kind are not ordered (as if missing): their fields are not the race's.
  if (a == nullptr || b == nullptr || !a->IsA(QuickRaceItemResults::s_ClassID) ||
      !b->IsA(QuickRaceItemResults::s_ClassID)) {
    return true;
  }
  const auto* ra = static_cast<const QuickRaceItemResults*>(a);
  const auto* rb = static_cast<const QuickRaceItemResults*>(b);
  // A valid time beats an invalid one, then more laps win, then the shorter time: 10 laps in 620
  // seconds come before 9 laps in 600.
  if (ra->IsTimeValid) {
    if (!rb->IsTimeValid) return true;
    const auto lapsA = static_cast<KIV::uint32>(ra->LapsDone);
    const auto lapsB = static_cast<KIV::uint32>(rb->LapsDone);
    if (lapsA < lapsB) return false;
    if (lapsA > lapsB) return true;
    if (ra->TotalTime > rb->TotalTime) return false;
    if (!(ra->TotalTime == rb->TotalTime)) return true;  // smaller, or not comparable
  } else {
    if (rb->IsTimeValid) return false;
    // Among riders without a valid time, a retired one comes before one who is not marked retired.
    if (ra->Retired && !rb->Retired) return true;
    if (rb->Retired && !ra->Retired) return false;
    // If both retired, the one without a black flag comes first.
    if (ra->Retired && rb->Retired && ra->BlackFlag != rb->BlackFlag) return !ra->BlackFlag;
  }
  // Reached on equal laps and times, or when neither the retirement nor the black flag decides;
  // the participants' identifiers then settle the order.
  return LessByPlayerOrder(a->GetParticipant().GetId(), b->GetParticipant().GetId());
}

}  // namespace GameData
