#pragma once
// OL_BaseVotingRandomController: a voting nobody takes part in: the session draws the candidate,
// and after a short delay the page runs the highlight over every candidate and stops on the drawn
// one. A player who reaches the page after the draw sees the stored result drawn the same way.
#include "genericlib/IObject.h"
#include "online/CountdownTimer.h"
#include "screens/online/OL_BaseVotingController.h"

class OL_BaseVotingRandomController : public OL_BaseVotingController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "OL_BaseVotingRandomController", parent OL_BaseVotingController
  static constexpr KIV::uint64 kStartDelayMicroseconds = 1500000;

  explicit OL_BaseVotingRandomController(const ViewControllerCreationArgs& args);
  ~OL_BaseVotingRandomController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void Update(float frameTime) override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  // The running stage's candidates, else those of the stored result.
  void CollectCandidates() override;

  // IObject
  void OnNotify(IObject* source, int code, int value) override;

  bool IsDelayPassed() const { return m_DelayPassed != 0; }
  const std::vector<KIV::uint8>& GetHighlight() const { return m_Highlight; }
  KIV::uint32 GetHighlightTarget() const { return m_HighlightTarget; }

 private:
  // After the delay: the stored result, when the stage has closed already.
  void DrawStoredResult();

  CountdownTimer m_StartDelay;
  KIV::uint8 m_DelayPassed = 0;
};
