#pragma once
// The co-driver's word on the rally and championship standing: asked for by the first "TIME" note of
// the rally's last stage, made on the next update from the championship tree.
#include "challenges/CodriverController.h"
#include "challenges/CodriverPacenotesController.h"
#include "challenges/CodriverStandingAccess.h"

class CodriverMessageNode;

class CodriverRaceController : public CodriverSingleNotificationController<CodriverRaceNotification>,
                               public ICodriverTimeNoteTarget {
 public:
  static constexpr const char* kRegistryName = "CodriverRaceController";

  // What the tree's conditions read ("CodriverRaceController/Info/...").
  struct Info {
    bool LastStageOfRally = false;
    KIV::int32 PlayerPositionInChampionship = 1;
    KIV::int32 PlayerPositionInRally = 0;
    bool GainedTime = false;
    bool LostTime = true;
    bool GainedPositions = false;
    bool LostPositions = true;
    static KIV::Metadata::Class* GetMetadata();
  };

  // Loads the tree of path (silent without one), registers unless another vehicle did, resets. The
  // standing access must outlive the controller.
  CodriverRaceController(const ICodriverStandingAccess* standing, const char* path);
  ~CodriverRaceController() override;

  // When a call was asked for: the standing brought up to date, the tree asked, the call posted
  // unless the tree names no message.
  void Update() override;
  // Keeps a call already asked for and the standing last worked out.
  void Reset() override;
  void OnTimeNote() override { m_bEnableUpdate = true; }

  const CodriverMessageNode* GetTree() const { return m_pTree; }
  void SetTree(CodriverMessageNode* tree);

  static KIV::Metadata::Class* GetMetadata();

  Info m_Info;
  bool m_bEnableUpdate = false;

 private:
  void UpdateInfo();

  const ICodriverStandingAccess* m_pStanding;
  CodriverMessageNode* m_pTree = nullptr;
  int m_iLastSector = 0;
};
