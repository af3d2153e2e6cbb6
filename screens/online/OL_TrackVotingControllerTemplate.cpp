#include "screens/online/OL_TrackVotingControllerTemplate.h"

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "screens/common/PageContract.h"

void OL_TrackVotingControllerTemplate::FillItem(Widgets::DataView::IModel* item, KIV::uint32 candidate) {
  if (item == nullptr) return;
  // A track number from another machine may name no track here: its item keeps what it showed.
  const DB::Track* track = DB::FindTrackByNumber(candidate);
  if (track == nullptr) return;
  item->SetStringAt("State", KIV::TString<char>("State_Default"));
  Screens::SetValue(item, "ItemName", track->m_Name);
  item->SetStringAt("ItemImage", track->m_Picture);
  Screens::SetValue(item, "Votes", 0);
  if (const DB::Nation* nation = DB::FindNation(track->m_Nation)) item->SetStringAt("NationFlagImageName", nation->m_BigImage);
}
