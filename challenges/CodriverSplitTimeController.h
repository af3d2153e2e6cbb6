#pragma once
// The co-driver's split-time call: at a "TIME" note (at most once per sector) the player's place and
// gaps in the sectors just run are compared and the split-time tree picks what is said.
#include "challenges/CodriverController.h"
#include "challenges/CodriverPacenotesController.h"
#include "challenges/CodriverStandingAccess.h"

class CodriverMessageNode;

class CodriverSplitTimeController : public CodriverSingleNotificationController<CodriverSplitTimeNotification>,
                                    public ICodriverTimeNoteTarget {
 public:
  static constexpr const char* kRegistryName = "CodriverSplitTimeController";

  // What the tree's conditions read ("CodriverSplitTimeController/Info/...").
  struct Info {
    KIV::int32 CurrentPosition = 1;
    KIV::int32 PreviousPosition = 1;
    KIV::int32 DifferenceWithPreviousSector = 0;
    bool FirstSectorEnd = false;
    bool GainedTime = false;
    bool LostTime = true;
    static KIV::Metadata::Class* GetMetadata();
  };

  // Loads the tree of path (silent without one), registers unless another vehicle did, resets. The
  // standing access must outlive the controller.
  CodriverSplitTimeController(const ICodriverStandingAccess* standing, const char* path);
  ~CodriverSplitTimeController() override;

  void Update() override {}
  void Reset() override;
  void OnTimeNote() override;

  const CodriverMessageNode* GetTree() const { return m_pTree; }
  // For building a tree in place of a file.
  void SetTree(CodriverMessageNode* tree);
  int GetLastSector() const { return m_iLastSector; }

  static KIV::Metadata::Class* GetMetadata();

  Info m_Info;

 private:
  const ICodriverStandingAccess* m_pStanding;
  CodriverMessageNode* m_pTree = nullptr;
  int m_iLastSector = 0;
};
