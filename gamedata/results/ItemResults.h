#pragma once
// The result of one participant in one event, one kind per kind of event: a race classification,
// the best lap of a qualifying or free-practice session, the laps of a time attack, the points of a
// weekend or of a championship. Items are filled from the race's per-vehicle results, written back
// into them, accumulated from earlier events, ordered by the standings and sent through bit streams
// (field by field: the layout is the wire contract).
#include "gamelib/race/ParticipantId.h"
#include "genericlib/ClassID.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "net/SerializableInterface.h"

class CAbsVehicleResults;

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace GameData {

class EventResult;

class ItemResults : public NET::SerializableInterface {
 public:
  ItemResults() = default;
  ItemResults(const ItemResults&) = default;
  ItemResults& operator=(const ItemResults&) = default;
  ~ItemResults() override = default;

  // The base fields: 2 bits (DidNotFinish in bit 0, Disconnected in bit 1), then the participant.
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
  virtual const ClassID& GetClassID() const = 0;
  // Takes over what the source result holds for this participant (nothing in the base).
  virtual void Accumulate(const EventResult& source);
  virtual void SetFromVehicleResults(const ParticipantId& participant, const CAbsVehicleResults& results);
  virtual void MergeAbsent(const EventResult& source);
  // CopyFrom, keeping this item's participant.
  virtual void CopyResults(const ItemResults& other);
  virtual void WriteToVehicleResults(CAbsVehicleResults& results) const = 0;
  // The kind's own members back to their defaults; the base members stay.
  virtual void ResetResults() = 0;
  virtual void Reset();
  // A new item of the same class with every member copied; null without memory.
  virtual ItemResults* Clone() const = 0;
  // False, nothing changed, when other is not of this kind.
  virtual bool CopyFrom(const ItemResults& other) = 0;

  void SetParticipant(const ParticipantId& participant) { m_Participant = participant; }
  const ParticipantId& GetParticipant() const { return m_Participant; }
  void SetStatic(bool value) { m_bStatic = value; }
  bool IsStatic() const { return m_bStatic; }
  bool CopyBaseFrom(const ItemResults& other);
  bool IsA(const ClassID& id) const { return GetClassID().IsA(id); }
  bool IsExactly(const ClassID& id) const { return GetClassID().GetId() == id.GetId(); }

  // Reflection getters.
  const CObjectId& GetClassKey() const { return GetClassID().GetId(); }
  const CObjectId& GetParticipantHashId() const { return m_Participant.GetId(); }

  static const ClassID s_ClassID;
  static KIV::Metadata::Class* GetMetadata();

  bool m_bStatic = false;
  bool m_DidNotFinish = false;
  bool m_Disconnected = false;
  ParticipantId m_Participant = GetEmptyParticipant();
};

// Frees an item made by a creator or by Clone.
void DeleteItem(ItemResults* item);

class QuickRaceItemResults : public ItemResults {
 public:
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  // A retirement carried from the source race.
  void Accumulate(const EventResult& source) override;
  void SetFromVehicleResults(const ParticipantId& participant, const CAbsVehicleResults& results) override;
  void WriteToVehicleResults(CAbsVehicleResults& results) const override;
  void ResetResults() override;
  ItemResults* Clone() const override;
  bool CopyFrom(const ItemResults& other) override;

  static const ClassID s_ClassID;
  static KIV::Metadata::Class* GetMetadata();

  float TotalTime = -1.0f;
  float BestLapTime = -1.0f;
  KIV::int32 Position = -1;
  bool Retired = false;
  KIV::int32 LapsDone = 0;
  bool UsedFastForward = false;
  bool IsTimeValid = false;
  bool BlackFlag = false;
  bool TechProblemOccurred = false;
};

class Race1ItemResults : public QuickRaceItemResults {
 public:
  const ClassID& GetClassID() const override { return s_ClassID; }
  ItemResults* Clone() const override;
  static const ClassID s_ClassID;
  static KIV::Metadata::Class* GetMetadata();
  char FakeData[1] = {0};
};

class Race2ItemResults : public QuickRaceItemResults {
 public:
  const ClassID& GetClassID() const override { return s_ClassID; }
  ItemResults* Clone() const override;
  static const ClassID s_ClassID;
  static KIV::Metadata::Class* GetMetadata();
  char FakeData[1] = {0};
};

class BaseQualifyingItemResults : public ItemResults {
 public:
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetFromVehicleResults(const ParticipantId& participant, const CAbsVehicleResults& results) override;
  void WriteToVehicleResults(CAbsVehicleResults& results) const override;
  void ResetResults() override;
  void Reset() override { ResetResults(); }
  ItemResults* Clone() const override;
  bool CopyFrom(const ItemResults& other) override;

  static const ClassID s_ClassID;
  static KIV::Metadata::Class* GetMetadata();

  float BestLapTime = -1.0f;
  bool BlackFlag = false;
};

class UniqueQualifyingItemResults : public BaseQualifyingItemResults {
 public:
  const ClassID& GetClassID() const override { return s_ClassID; }
  ItemResults* Clone() const override;
  static const ClassID s_ClassID;
  static KIV::Metadata::Class* GetMetadata();
  char FakeData[1] = {0};
};

class BaseFreeRaceItemResults : public ItemResults {
 public:
  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetFromVehicleResults(const ParticipantId& participant, const CAbsVehicleResults& results) override;
  void WriteToVehicleResults(CAbsVehicleResults& results) const override;
  void ResetResults() override;
  void Reset() override { ResetResults(); }
  ItemResults* Clone() const override;
  bool CopyFrom(const ItemResults& other) override;

  static const ClassID s_ClassID;
  static KIV::Metadata::Class* GetMetadata();

  float m_fBestLapTime = -1.0f;
  bool BlackFlag = false;
};

class FreePracticeItemResults : public BaseFreeRaceItemResults {
 public:
  const ClassID& GetClassID() const override { return s_ClassID; }
  ItemResults* Clone() const override;
  static const ClassID s_ClassID;
  static KIV::Metadata::Class* GetMetadata();
  char FakeData[1] = {0};
};

class TimeAttackItemResults : public ItemResults {
 public:
  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetFromVehicleResults(const ParticipantId& participant, const CAbsVehicleResults& results) override;
  void WriteToVehicleResults(CAbsVehicleResults& results) const override;
  void ResetResults() override;
  void Reset() override { ResetResults(); }
  ItemResults* Clone() const override;
  bool CopyFrom(const ItemResults& other) override;

  static const ClassID s_ClassID;
  static KIV::Metadata::Class* GetMetadata();

  float BestLapTime = -1.0f;
  KIV::int32 LapsDone = 0;
};

class ChampItemResults : public ItemResults {
 public:
  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  // Adds the source weekend item's total points.
  void Accumulate(const EventResult& source) override;
  void WriteToVehicleResults(CAbsVehicleResults&) const override {}
  void ResetResults() override { ChampPoints = 0; }
  void Reset() override;
  ItemResults* Clone() const override;
  bool CopyFrom(const ItemResults& other) override;

  static const ClassID s_ClassID;
  static KIV::Metadata::Class* GetMetadata();

  KIV::uint32 ChampPoints = 0;
};

class WeekendItemResults : public ItemResults {
 public:
  WeekendItemResults();
  WeekendItemResults(const WeekendItemResults& other);
  WeekendItemResults& operator=(const WeekendItemResults&) = delete;

  void Serialize(NET::BitStream& stream) const override;
  void Deserialize(const NET::BitStream& stream) override;
  const ClassID& GetClassID() const override { return s_ClassID; }
  // The points of the source race replace the entry of that race.
  void Accumulate(const EventResult& source) override;
  void WriteToVehicleResults(CAbsVehicleResults&) const override {}
  void ResetResults() override;
  void Reset() override;
  ItemResults* Clone() const override;
  bool CopyFrom(const ItemResults& other) override;

  // Entry 0 or 1; 0 for any other index.
  KIV::uint32 GetPoints(int index) const;
  KIV::uint32 GetTotalPoints() const { return GetPoints(0) + GetPoints(1); }

  static const ClassID s_ClassID;
  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<KIV::uint32> Points;
  KIV::int32 CurrentPointsIndex = 0;
};

// The quick-race result order: true when A may stay before B.
bool QuickRaceComesFirst(const ItemResults* a, const ItemResults* b);

}  // namespace GameData
