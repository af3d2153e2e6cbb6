/*
 * Joins the drawn vote of the base class with the track content: the base reaches it through two
 * virtual getters, which both return the one template member.
 */
#pragma once
// OL_TrackVotingRandomController: the drawn vote on the next track ("TrackVotingContentData").
#include "screens/online/OL_BaseVotingRandomController.h"
#include "screens/online/OL_TrackVotingControllerTemplate.h"

class OL_TrackVotingRandomController : public OL_BaseVotingRandomController {
 public:
  static const ClassID& StaticClassId();  // "OL_TrackVotingRandomController", parent OL_BaseVotingRandomController

  explicit OL_TrackVotingRandomController(const ViewControllerCreationArgs& args);
  ~OL_TrackVotingRandomController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  // The pointer is borrowed and lives as long as this controller.
  OL_VotingControllerTemplate* GetTemplate() override { return &m_Template; }
  OL_VotingControllerTemplate* GetFiller() override { return &m_Template; }

 private:
  // Built after the base class and destroyed before it, so the base's constructor and destructor
  // must not count on the template.
  OL_TrackVotingControllerTemplate m_Template;
};
