// The class identifiers and reflected classes of the race elements' settings records. Each record's
// "ClassID" is its identifier string, which the race settings' XML names to choose the record.
#include <cstddef>

#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/raceelements/SplineHelperRaceElement.h"
#include "gamelib/elements/StartingGridRaceElement.h"
#include "gamelib/elements/WeatherSettings.h"
#include "genericlib/meta/DescribeClass.h"

// Defines the static member that returns a record's identifier. The function-local static is built
// on the first call, so a description made during start-up gets a finished identifier whatever the
// order in which files are initialized.
#define ZEPH_SETTINGS_CLASS_ID(Record, name)  \
  const CObjectId& Record::StaticClassID() {  \
    static const CObjectId s_id(name);        \
    return s_id;                              \
  }

// The first argument is the qualified record class, the second the exact text its identifier is
// made from. Changing that text changes the identifier, and data that names the old one no longer
// matches.
ZEPH_SETTINGS_CLASS_ID(SessionRaceElement::Settings, "SessionRaceElementSettings")
ZEPH_SETTINGS_CLASS_ID(LapSessionRaceElement::Settings, "LapSessionRaceElementSettings")
ZEPH_SETTINGS_CLASS_ID(TimedSessionRaceElement::Settings, "TimedSessionRaceElementSettings")
ZEPH_SETTINGS_CLASS_ID(MotoXSessionRaceElement::Settings, "MotoXSessionRaceElementSettings")
ZEPH_SETTINGS_CLASS_ID(StartingGridRaceElement::Settings, "StartingGridRaceElementSettings")
// The markers' settings share the element's identifier string.
ZEPH_SETTINGS_CLASS_ID(SplineHelperRaceElement::Settings, "SplineHelperRaceElement")
ZEPH_SETTINGS_CLASS_ID(WeatherSettings, "WeatherSettings")

#undef ZEPH_SETTINGS_CLASS_ID

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* SessionRaceElement::Settings::GetMetadata() {
  using S = SessionRaceElement::Settings;
  // The description gives the name, the parent's description, the identifier as a 64-bit number
  // and the properties. Asking for the parent here builds it first if needed. The template count
  // of 1 equals the properties added in the lambda and has to follow them.
  return DescribeClass<S, 1>(
      {"SessionRaceElementSettings", RaceElement::Settings::GetMetadata(), StaticClassID().ToUInt64()},
      [](ClassProperties& p) { p.Add<GReal>("LapRecord", offsetof(S, LapRecord), sizeof(GReal)); });
}

KIV::Metadata::Class* LapSessionRaceElement::Settings::GetMetadata() {
  using S = LapSessionRaceElement::Settings;
  // With the session settings as parent, only the lap count is added here; LapRecord is described
  // once, in the parent.
  return DescribeClass<S, 1>(
      {"LapSessionRaceElementSettings", SessionRaceElement::Settings::GetMetadata(), StaticClassID().ToUInt64()},
      [](ClassProperties& p) { p.Add<GInt>("Laps", offsetof(S, Laps), sizeof(GInt)); });
}

KIV::Metadata::Class* TimedSessionRaceElement::Settings::GetMetadata() {
  using S = TimedSessionRaceElement::Settings;
  // Also a child of the session settings, not of the lap settings, so it has no "Laps" property.
  return DescribeClass<S, 1>(
      {"TimedSessionRaceElementSettings", SessionRaceElement::Settings::GetMetadata(), StaticClassID().ToUInt64()},
      [](ClassProperties& p) { p.Add<GReal>("SessionTime", offsetof(S, SessionTime), sizeof(GReal)); });
}

KIV::Metadata::Class* MotoXSessionRaceElement::Settings::GetMetadata() {
  using S = MotoXSessionRaceElement::Settings;
  // Has a "Laps" property of its own, because its parent is the session settings and not the lap
  // session's. The property names keep the members' prefixes, and data has to spell them that way.
  return DescribeClass<S, 3>(
      {"MotoXSessionRaceElementSettings", SessionRaceElement::Settings::GetMetadata(), StaticClassID().ToUInt64()},
      [](ClassProperties& p) {
        p.Add<GInt>("Laps", offsetof(S, Laps), sizeof(GInt));
        p.Add<GBool>("bUseTime", offsetof(S, bUseTime), sizeof(GBool));
        p.Add<GReal>("fRaceTimeBeforeCountingLaps", offsetof(S, fRaceTimeBeforeCountingLaps), sizeof(GReal));
      });
}

KIV::Metadata::Class* StartingGridRaceElement::StartingOrderEntry::GetMetadata() {
  using E = StartingGridRaceElement::StartingOrderEntry;
  // Has no parent and no identifier, only a name: the entries are held by value in the arrays
  // described below, whose element type is already fixed.
  return DescribeClass<E, 4>({"StartingOrderEntry"}, [](ClassProperties& p) {
    p.Add<CObjectId>("Participant", offsetof(E, Participant), sizeof(CObjectId));
    p.Add<GInt>("Position", offsetof(E, Position), sizeof(GInt));
    p.Add<GInt>("RunningLap", offsetof(E, RunningLap), sizeof(GInt));
    p.Add<GReal>("RunningLapPosition", offsetof(E, RunningLapPosition), sizeof(GReal));
  });
}

KIV::Metadata::Class* StartingGridRaceElement::StartingOrderList::GetMetadata() {
  using L = StartingGridRaceElement::StartingOrderList;
  // A plain holder of the same entries that the element's settings carry, under the same property
  // name, so both spell a starting order alike.
  return DescribeClass<L, 1>({"StartingOrderList"}, [](ClassProperties& p) {
    p.AddArray<StartingGridRaceElement::StartingOrderEntry>("StartingOrder", offsetof(L, StartingOrder),
                                                            sizeof(L::StartingOrder));
  });
}

KIV::Metadata::Class* StartingGridRaceElement::Settings::GetMetadata() {
  using S = StartingGridRaceElement::Settings;
  return DescribeClass<S, 1>(
      {"StartingGridRaceElementSettings", RaceElement::Settings::GetMetadata(), StaticClassID().ToUInt64()},
      [](ClassProperties& p) {
        // AddArray takes the entry type as its template argument but the size of the whole array
        // member, not of one entry.
        p.AddArray<StartingGridRaceElement::StartingOrderEntry>("StartingOrder", offsetof(S, StartingOrder),
                                                                sizeof(S::StartingOrder));
      });
}

KIV::Metadata::Class* SplineHelperRaceElement::PlayerSettings::GetMetadata() {
  using P = SplineHelperRaceElement::PlayerSettings;
  // One screen's pair of switches, used as the element type of the fixed array in the settings
  // below.
  return DescribeClass<P, 2>({"PlayerSettings"}, [](ClassProperties& p) {
    p.Add<GBool>("Active", offsetof(P, Active), sizeof(GBool));
    p.Add<GBool>("AllTrack", offsetof(P, AllTrack), sizeof(GBool));
  });
}

KIV::Metadata::Class* SplineHelperRaceElement::Settings::GetMetadata() {
  using S = SplineHelperRaceElement::Settings;
  // The name given here ends in "Settings", while the identifier comes from the shorter string
  // above; the two are not interchangeable.
  return DescribeClass<S, 1>(
      {"SplineHelperRaceElementSettings", RaceElement::Settings::GetMetadata(), StaticClassID().ToUInt64()},
      [](ClassProperties& p) {
        // One property covers the whole fixed array of kScreens entries, so its size is kScreens
        // times that of PlayerSettings. Its name is also that of a switch inside each entry.
        p.Add<SplineHelperRaceElement::PlayerSettings[kScreens]>("Active", offsetof(S, Active), sizeof(S::Active));
      });
}

KIV::Metadata::Class* WeatherSettings::GetMetadata() {
  using S = WeatherSettings;
  // Derives directly from the common element settings and adds a session's identifier and two
  // whole-number limits.
  return DescribeClass<S, 3>({"WeatherSettings", RaceElement::Settings::GetMetadata(), StaticClassID().ToUInt64()},
                             [](ClassProperties& p) {
                               p.Add<CObjectId>("SessionId", offsetof(S, SessionId), sizeof(CObjectId));
                               p.Add<GInt>("LapsToEnd", offsetof(S, LapsToEnd), sizeof(GInt));
                               p.Add<GInt>("MinutesToEnd", offsetof(S, MinutesToEnd), sizeof(GInt));
                             });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedElementSettingsMetadataClasses[];
// The initializer calls GetMetadata during static initialization, which also builds the parent's
// description. The extern declaration before it gives the constant array external linkage, which a
// namespace-scope constant would otherwise lack.
const KIV::Metadata::Class* const g_forcedElementSettingsMetadataClasses[] = {
    SessionRaceElement::Settings::GetMetadata()};

#pragma GCC diagnostic pop
