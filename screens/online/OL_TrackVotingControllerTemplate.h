#pragma once
// OL_TrackVotingControllerTemplate: the vote on the next track. A candidate is a track's numeric
// identifier; its item shows the track's name, picture and nation flag.
#include "screens/online/OL_VotingControllerTemplate.h"

class OL_TrackVotingControllerTemplate : public virtual OL_VotingControllerTemplate {
 public:
  static constexpr const char* kContentDataView = "TrackVotingContentData";
  static constexpr KIV::uint32 kVotingId = 1000;

  void FillItem(Widgets::DataView::IModel* item, KIV::uint32 candidate) override;
  void FillPage(Widgets::DataView::IModel* page) override { (void)page; }
  CObjectId GetContentId() const override { return CObjectId(kContentDataView); }
  KIV::uint32 GetVotingId() const override { return kVotingId; }
};
