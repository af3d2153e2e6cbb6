#pragma once
// OL_BaseVotingSelectionController: a voting by the players: each picks a candidate in the grid and
// votes; the counts follow the votes as they come. When the result is known the highlight runs over
// the candidates that tied for the most votes and stops on the winner.
#include "genericlib/IObject.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_BaseVotingController.h"

class OL_BaseVotingSelectionController : public OL_BaseVotingController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "OL_BaseVotingSelectionController", parent OL_BaseVotingController
  static constexpr const char* kGridList = "GridPos";

  explicit OL_BaseVotingSelectionController(const ViewControllerCreationArgs& args);
  ~OL_BaseVotingSelectionController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  // The running stage's candidates.
  void CollectCandidates() override;
  virtual void OnListEvent(Widgets::ListEventParam& event);

  // IObject
  void OnNotify(IObject* source, int code, int value) override;
  // A player who left takes his vote with him (code 9).
  void OnNotifyPointer(IObject* source, int code, const void* value) override;

  KIV::int32 GetSelected() const { return m_Selected; }
  const std::vector<KIV::uint8>& GetHighlight() const { return m_Highlight; }
  KIV::uint32 GetHighlightTarget() const { return m_HighlightTarget; }

 private:
  Screens::ListHandler<OL_BaseVotingSelectionController> m_ListHandler;
  KIV::int32 m_Selected = -1;
};
