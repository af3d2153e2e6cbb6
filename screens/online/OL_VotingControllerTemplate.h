#pragma once
// OL_VotingControllerTemplate: what a voting page needs to know of one kind of voting: its voting
// identifier, its data view and how one candidate and the page are drawn. The page owns the
// template and binds itself to it on entry.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

namespace Widgets::DataView {
class IModel;
}

class OL_BaseVotingController;

class OL_VotingControllerTemplate {
 public:
  virtual ~OL_VotingControllerTemplate() = default;
  // Nothing is written when the candidate names no record.
  virtual void FillItem(Widgets::DataView::IModel* item, KIV::uint32 candidate) = 0;
  virtual void FillPage(Widgets::DataView::IModel* page) = 0;
  virtual CObjectId GetContentId() const = 0;
  virtual KIV::uint32 GetVotingId() const = 0;

  void SetOwner(OL_BaseVotingController* owner) { m_pOwner = owner; }
  OL_BaseVotingController* GetOwner() const { return m_pOwner; }

 private:
  OL_BaseVotingController* m_pOwner = nullptr;
};
