// The reflected classes of the race and of its event parameter records.
#include <cstddef>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Enum.h"

// The race and the vehicle records are polymorphic; g++ gives their member offsets.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CAbsRace::RaceEventParams::GetMetadata() {
  using R = CAbsRace::RaceEventParams;
  // The template's number matches the properties the lambda adds, here one, so a new reflected
  // field means a new Add and a higher number. Without kNotCreatable, unlike the other classes
  // here, this record has a default constructor to be made with.
  return DescribeClass<R, 1>({"RaceEventParams"},
                             [](ClassProperties& p) { p.Add<GReal>("fTime", offsetof(R, fTime), sizeof(GReal)); });
}

KIV::Metadata::Class* CAbsRace::VehicleEventParams::GetMetadata() {
  using R = CAbsRace::VehicleEventParams;
  // Not creatable: the record has no default constructor, since a vehicle index must be given.
  return DescribeClass<R, 2, kNotCreatable>({"VehicleEventParams"}, [](ClassProperties& p) {
    p.Add<GInt>("m_iVehicleIndex", offsetof(R, m_iVehicleIndex), sizeof(GInt));
    p.Add<CObjectId>("m_ParticipantId", offsetof(R, m_ParticipantId), sizeof(CObjectId));
  });
}

KIV::Metadata::Class* CAbsRace::EndLapEventParams::GetMetadata() {
  using R = CAbsRace::EndLapEventParams;
  // The 3 counts the record's own properties only; the vehicle index and participant are described
  // by the parent class named here. The class name appears twice, as text and as the source of the
  // identifier, and both must change together.
  return DescribeClass<R, 3, kNotCreatable>(
      {"EndLapEventParams", VehicleEventParams::GetMetadata(), CObjectId::ValueOfName("EndLapEventParams")},
      [](ClassProperties& p) {
        // Offsets run from the start of the whole record, vtable pointer and inherited members
        // included.
        p.Add<GBool>("lapValid", offsetof(R, lapValid), sizeof(GBool));
        p.Add<GReal>("lapTime", offsetof(R, lapTime), sizeof(GReal));
        p.Add<GBool>("bestPersonalLap", offsetof(R, bestPersonalLap), sizeof(GBool));
      });
}

KIV::Metadata::Class* CAbsRace::CheckpointEventParams::GetMetadata() {
  using R = CAbsRace::CheckpointEventParams;
  return DescribeClass<R, 2, kNotCreatable>(
      {"CheckpointEventParams", VehicleEventParams::GetMetadata(), CObjectId::ValueOfName("CheckpointEventParams")},
      [](ClassProperties& p) {
        p.Add<GInt>("checkpoint", offsetof(R, checkpoint), sizeof(GInt));
        p.Add<GReal>("checkpointLapTime", offsetof(R, checkpointLapTime), sizeof(GReal));
      });
}

KIV::Metadata::Class* CAbsRace::VehiclePairEventParams::GetMetadata() {
  using R = CAbsRace::VehiclePairEventParams;
  return DescribeClass<R, 2, kNotCreatable>(
      {"VehiclePairEventParams", VehicleEventParams::GetMetadata(), CObjectId::ValueOfName("VehiclePairEventParams")},
      [](ClassProperties& p) {
        p.Add<GInt>("secondVehicleIndex", offsetof(R, secondVehicleIndex), sizeof(GInt));
        // The first vehicle of the pair is the inherited index and participant, so only the second
        // is added here.
        p.Add<CObjectId>("secondParticipantId", offsetof(R, secondParticipantId), sizeof(CObjectId));
      });
}

const KIV::Metadata::Enum* CAbsRace::GetPauseTypeMetadata() {
  // The values are typed out instead of taken from PauseType, so a change to the enum has to be
  // repeated here, along with the item count of 5 below.
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {{"ePAUSETYPE_NOPAUSE", 0},
                                                          {"ePAUSETYPE_INRACE", 1},
                                                          {"ePAUSETYPE_INBOX", 2},
                                                          {"ePAUSETYPE_ALL", 3},
                                                          {"ePAUSETYPE_NUM", 4}};
  // Built on the first call and kept for the program's life, so callers may hold the pointer.
  static const KIV::Metadata::Enum s_enum("PauseType", kItems, 5);
  return &s_enum;
}

// The argument's value is ignored; its type alone selects this overload.
const KIV::Metadata::Enum* GetEnumMetadata(CAbsRace::PauseType) { return CAbsRace::GetPauseTypeMetadata(); }

KIV::Metadata::Class* CAbsRace::GetMetadata() {
  using R = CAbsRace;
  // 26 is the ClassID getter plus the 25 members below. CAbsRace has pure virtual operations, so
  // it cannot be created from its description.
  return DescribeClass<R, 26, kNotCreatable>({"CAbsRace"}, [](ClassProperties& p) {
    // ClassID has no member behind it: it is read through a virtual method, so a derived race's
    // override answers.
    p.AddGetter<GUInt64, R>("ClassID", &R::GetClassID);
// Reflected name and member are separate arguments because they can differ, as with "PauseType"
// and m_PauseType.
#define ZEPH_RACE_PROPERTY(T, name, member) p.Add<T>(name, offsetof(R, member), sizeof(R::member))
    ZEPH_RACE_PROPERTY(GBool, "Initialized", Initialized);
    ZEPH_RACE_PROPERTY(GInt, "NumHumanPlayers", NumHumanPlayers);
    ZEPH_RACE_PROPERTY(GReal, "RaceTime", RaceTime);
    ZEPH_RACE_PROPERTY(GInt, "FrameCount", FrameCount);
    ZEPH_RACE_PROPERTY(GInt, "ActualFrameCount", ActualFrameCount);
    ZEPH_RACE_PROPERTY(GBool, "RaceStarted", RaceStarted);
    ZEPH_RACE_PROPERTY(GBool, "EndRace", EndRace);
    ZEPH_RACE_PROPERTY(GBool, "EndRaceInBox", EndRaceInBox);
    ZEPH_RACE_PROPERTY(GBool, "UpdateRaceResults", UpdateRaceResults);
    ZEPH_RACE_PROPERTY(GBool, "Pause", Pause);
    ZEPH_RACE_PROPERTY(GBool, "Replay", Replay);
    ZEPH_RACE_PROPERTY(CAbsRace::PauseType, "PauseType", m_PauseType);
    ZEPH_RACE_PROPERTY(GBool, "StandBy", StandBy);
    ZEPH_RACE_PROPERTY(GBool, "EnableFrameSkip", EnableFrameSkip);
    ZEPH_RACE_PROPERTY(GBool, "StopRumble", StopRumble);
    ZEPH_RACE_PROPERTY(GReal, "MaxRaceTime", MaxRaceTime);
    ZEPH_RACE_PROPERTY(GReal, "MaxRaceExtraTime", MaxRaceExtraTime);
    ZEPH_RACE_PROPERTY(GBool, "CountdownStarted", CountdownStarted);
    ZEPH_RACE_PROPERTY(GUInt64, "FrameStartTime", FrameStartTime);
    ZEPH_RACE_PROPERTY(GInt, "CurrentFinishLap", CurrentFinishLap);
    // The 128 must match the declared length of Trackname.
    ZEPH_RACE_PROPERTY(GChar[128], "Trackname", Trackname);
    ZEPH_RACE_PROPERTY(GBool, "GameBackward", GameBackward);
    ZEPH_RACE_PROPERTY(GBool, "AIPerformanceTool", AIPerformanceTool);
    ZEPH_RACE_PROPERTY(GBool, "UseOldRaceLogics", UseOldRaceLogics);
    // The property spans the 29 pointers themselves, and a slot may be null.
    ZEPH_RACE_PROPERTY(CAbsVehicleData * [CAbsRace::kMaxVehicles], "VehicleData", VehicleData);
#undef ZEPH_RACE_PROPERTY
  });
}

// Start-up objects: the race records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedAbsRaceMetadataClasses[];
// Filling the array is what runs the GetMetadata calls at start-up. The extern declaration gives
// the array external linkage, which a namespace-scope const lacks by default. Start-up order
// between source files is not fixed, so other start-up objects should call GetMetadata instead of
// reading this array.
const KIV::Metadata::Class* const g_forcedAbsRaceMetadataClasses[] = {
    CAbsRace::RaceEventParams::GetMetadata(),
    CAbsRace::VehicleEventParams::GetMetadata(),
    CAbsRace::EndLapEventParams::GetMetadata(),
    CAbsRace::CheckpointEventParams::GetMetadata(),
    CAbsRace::VehiclePairEventParams::GetMetadata(),
    CAbsRace::GetMetadata()};

#pragma GCC diagnostic pop
