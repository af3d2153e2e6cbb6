#pragma once
// OL_BaseVotingController: the generic part of the voting pages. It knows the voting only by its
// identifier and its candidates (the option values the session's voting module gives, in its
// order); the template says which voting it is and draws each candidate into the page's data view.
//
// Votes come from other machines, so what the page reads of the module is only shown: positions
// past the view's items or the module's options are skipped, never written.
//
// Main thread only.
#include <vector>

#include "genericlib/events/EventRegistry.h"
#include "kiv/core/Types.h"
#include "screens/online/OL_BaseController.h"

namespace ONLINE {
class IVotingModule;
}
namespace Widgets::DataView {
class IArrayModel;
class IModel;
}  // namespace Widgets::DataView

class OL_VotingControllerTemplate;

// What "UI/Lobby/VotingEnded" carries: the voting that ended.
struct VotingEndedParam {
  KIV::int32 m_VotingId = 0;
  static KIV::Metadata::Class* GetMetadata();
};

class OL_BaseVotingController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_BaseVotingController", parent OL_BaseController
  static constexpr KIV::uint32 kNoPosition = 0xffffffffu;
  static constexpr const char* kContentData = "ContentData";
  static constexpr const char* kVotingEndedEvent = "UI/Lobby/VotingEnded";

  explicit OL_BaseVotingController(const ViewControllerCreationArgs& args);
  ~OL_BaseVotingController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }

  // CollectCandidates, then "ContentData" sized to them (left as it is without candidates).
  virtual void BuildContent();
  virtual void BindTemplate();
  virtual void FillItems();
  // Appends the voting's candidates to the list (it is not cleared first).
  virtual void CollectCandidates() = 0;
  virtual OL_VotingControllerTemplate* GetTemplate() = 0;
  virtual OL_VotingControllerTemplate* GetFiller() = 0;
  // The winner's value (0 while the voting has no stage) and its last position in the list.
  virtual void UpdateWinner();

  // The category logo, then each item's vote count and whether the local player voted for it.
  void RefreshVotes();
  // "Winner" := the winner's position.
  void WriteWinner();
  // The local player's vote; nothing without a session, voting module or running stage.
  void CastVote(KIV::uint32 position);

  // Read-only views.
  const std::vector<KIV::uint32>& GetCandidates() const { return m_Candidates; }
  KIV::uint32 GetWinner() const { return m_Winner; }
  KIV::uint32 GetWinnerPosition() const { return m_WinnerPosition; }

 protected:
  ONLINE::IVotingModule* GetVotingModule() const;
  // The module when the voting's stage is there; null otherwise.
  ONLINE::IVotingModule* GetActiveStage() const;
  KIV::uint32 GetVotingId();
  Widgets::DataView::IModel* GetView();
  Widgets::DataView::IArrayModel* GetItems();
  // The item of a candidate position; null past the view's items.
  Widgets::DataView::IModel* GetItem(KIV::uint32 position);
  void SetVotingState(KIV::uint32 position, const char* state);
  // Sends a behaviour action to the page's first provider; nothing when it does not take them.
  void SendBehaviour(const char* action);
  // The positions whose vote count is the highest, in order (all of them when nobody voted).
  void CollectTiedCandidates(std::vector<KIV::uint8>& out) const;
  void SetWinner(KIV::uint32 value, KIV::uint32 position) {
    m_Winner = value;
    m_WinnerPosition = position;
  }

  // Runs over the highlight list twice and stops on the winner's entry.
  void StartHighlight();
  void Tick();
  void RaiseVotingEnded();
  void AcquireEndedNode();
  void ReleaseEndedNode();

  std::vector<KIV::uint32> m_Candidates;
  KIV::uint32 m_Winner = 0;
  KIV::uint32 m_WinnerPosition = kNoPosition;
  std::vector<KIV::uint8> m_Highlight;
  KIV::uint32 m_HighlightTarget = 0;
  KIV::uint32 m_TickCounter = 0;

 private:
  EventRegistry::EventNode* m_pEndedNode = nullptr;
};
