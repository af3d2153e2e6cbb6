#include "db/Tables.h"

namespace DB {

namespace {

template <class T>
const CObjectId& LeadingKey(const T& record) {
  return record.m_Key;
}
template <class T>
const CObjectId& InterfaceKey(const T& record) {
  return record.GetId();
}

// Adapts a record's own Read to the reader signature of the table format.
template <class R>
void ReadThroughInterface(R& record, CZL_XmlElement* element) {
  record.Read(element);
}

template <class R, void (*Reader)(R&, CZL_XmlElement*)>
TableFormat PlainFormat(const char16_t* tag, RepeatRule repeat = RepeatRule::kReplace) {
  return MakeTableFormat<R, R, Reader, &LeadingKey<R>>(tag, repeat);
}

template <class I, class R>
TableFormat InterfaceFormat(const char16_t* tag) {
  return MakeTableFormat<I, R, &ReadThroughInterface<R>, &InterfaceKey<I>>(tag, RepeatRule::kReplace);
}

bool HasXLastId(const void* record, const void* value) {
  return static_cast<const IPilot*>(record)->GetXLastId() == *static_cast<const KIV::int32*>(value);
}

}  // namespace

// The catalogue has no key of its own to merge on: every entry is kept.
DataContentList::DataContentList() : ContentList(PlainFormat<DataContent, &ReadDataContent>(u"DataContent", RepeatRule::kAppend)) {}
AiDifficultyList::AiDifficultyList() : ContentList(PlainFormat<AiDifficulty, &ReadAiDifficulty>(u"AiDifficulty")) {}
AudioKitList::AudioKitList() : ContentList(PlainFormat<AudioKit, &ReadAudioKit>(u"AudioKit")) {}
AutoBrakesPresetList::AutoBrakesPresetList()
    : ContentList(PlainFormat<AutoBrakesPreset, &ReadAutoBrakesPreset>(u"AutoBrakesPreset")) {}
BikeDamagePresetList::BikeDamagePresetList()
    : ContentList(PlainFormat<BikeDamagePreset, &ReadBikeDamagePreset>(u"BikeDamagePreset")) {}
CategoryList::CategoryList() : ContentList(PlainFormat<Category, &ReadCategory>(u"Category")) {}
ChampionshipList::ChampionshipList() : ContentList(PlainFormat<Championship, &ReadChampionship>(u"Championship")) {}
IdealSettingsList::IdealSettingsList() : ContentList(InterfaceFormat<IIdealSettings, IdealSettings>(u"IdealSettings")) {}
RosterList::RosterList() : ContentList(InterfaceFormat<IRoster, Roster>(u"Roster")) {}
PilotList::PilotList() : ContentList(InterfaceFormat<IPilot, Pilot>(u"Pilot")) {}
GameEntityPilotList::GameEntityPilotList()
    : ContentList(PlainFormat<GameEntity, &ReadGameEntityPilot>(u"GameEntityPilot")) {}
GameEntityTrackList::GameEntityTrackList()
    : ContentList(PlainFormat<GameEntity, &ReadGameEntityTrack>(u"GameEntityTrack")) {}
GameEntityTeamList::GameEntityTeamList() : ContentList(PlainFormat<GameEntity, &ReadGameEntityTeam>(u"GameEntityTeam")) {}
GameEntityVehicleList::GameEntityVehicleList()
    : ContentList(PlainFormat<GameEntityVehicle, &ReadGameEntityVehicle>(u"GameEntityVehicle")) {}
ButtonListGroup::ButtonListGroup() : ContentList(PlainFormat<ButtonList, &ReadButtonList>(u"ButtonList")) {}

IPilot* PilotList::FindByXLastId(KIV::int32 value) const { return static_cast<IPilot*>(FindRecordIf(&HasXLastId, &value)); }

}  // namespace DB
