/*
 * Refreshes the header of a career save and describes it to the metadata system. GetMetadata
 * publishes OnPreSave as an action beside the two saved fields, and the global at the end builds
 * that description at start-up.
 */
#include "career/CareerSaveHeader.h"

#include <cstddef>

#include "career/CareerModuleInterfaces.h"
#include "gamedata/common/SavedMembers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Action.h"
#include "modules/Module.h"

namespace SaveGame {

namespace {

// Has to stay above the global at the end: objects in one source file are initialised in order,
// and building the metadata reads this id.
const CObjectId kCareerHeaderKind("CareerSaveHeader");

}  // namespace

const CObjectId& CareerSaveHeader::GetHeaderClassID() const { return kCareerHeaderKind; }

void CareerSaveHeader::OnPreSave() {
  ClearDependencies();
  SetToNow();
  // Without both pointers the season count keeps its earlier value; the career record is only
  // tested, not read.
  if (m_pModuleHandler == nullptr || m_pCareer == nullptr) return;
  if (ICareerSeasonInfoModule* season = FindModuleOf<ICareerSeasonInfoModule>(m_pModuleHandler)) {
    CurrentSeason = season->GetCompletedSeasonCount();
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CareerSaveHeader::GetMetadata() {
  // The guard lets one call fill in the properties, while later calls return the same finished
  // class. Being constinit, the flag is ready for calls made during start-up.
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using H = CareerSaveHeader;
  static KIV::Metadata::ActionImpl<H> s_preSave("OnPreSave", &H::OnPreSave);
  static const KIV::Metadata::Action* const s_list[] = {&s_preSave};
  static KIV::Metadata::ActionContainer<H> s_actions(s_list, 1);
  static KIV::Metadata::InstancerImpl<H> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(H), nullptr, 0, "CareerSaveHeader", DLCDependentSaveHeader::GetMetadata(),
                                      kCareerHeaderKind.ToUInt64(), "ClassID", &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<GInt>(*p++, "CurrentSeason", offsetof(H, CurrentSeason), sizeof(GInt), false);
    MakeProperty<GBool>(*p++, "IsEmpty", offsetof(H, IsEmpty), sizeof(GBool), false);
    // The count comes from how far p has moved, here 2; a third property also needs a larger
    // s_properties array.
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
    // Its members, and those of the headers it derives from, are what the save holds.
    GameData::FlagSavedMembers(&s_class);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace SaveGame

// Built at start-up: the save system reads a stored career header through it.
extern const KIV::Metadata::Class* const g_CareerSaveHeaderClass;
const KIV::Metadata::Class* const g_CareerSaveHeaderClass = SaveGame::CareerSaveHeader::GetMetadata();
