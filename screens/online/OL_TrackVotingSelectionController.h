/*
 * Joins the players' vote of the base class with the same track content as the drawn vote, so a
 * change to how a track item is filled reaches both pages.
 */
#pragma once
// OL_TrackVotingSelectionController: the players' vote on the next track ("TrackVotingContentData").
#include "screens/online/OL_BaseVotingSelectionController.h"
#include "screens/online/OL_TrackVotingControllerTemplate.h"

class OL_TrackVotingSelectionController : public OL_BaseVotingSelectionController {
 public:
  static const ClassID& StaticClassId();  // "OL_TrackVotingSelectionController", parent OL_BaseVotingSelectionController

  explicit OL_TrackVotingSelectionController(const ViewControllerCreationArgs& args);
  ~OL_TrackVotingSelectionController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  // Template and filler are one object here, so state kept in it would be seen through both
  // getters.
  OL_VotingControllerTemplate* GetTemplate() override { return &m_Template; }
  OL_VotingControllerTemplate* GetFiller() override { return &m_Template; }

 private:
  // Held by value: each page has its own template, which does not exist yet while the base class
  // is constructed.
  OL_TrackVotingControllerTemplate m_Template;
};
