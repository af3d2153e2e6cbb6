#pragma once
// OL_RaceResultController: the online race's classification. While the race runs only classified
// riders still in the session are listed; once it closes everybody is.
#include "screens/online/OL_BaseResultController.h"

class OL_RaceResultController : public OL_BaseResultController {
 public:
  static const ClassID& StaticClassId();  // "OL_RaceResultController", parent OL_BaseResultController
  static constexpr int kRowsWithoutScroll = 9;

  explicit OL_RaceResultController(const ViewControllerCreationArgs& args);

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void FillPage() override;
  void UpdateRows() override;

  bool IsInBox() const { return m_bInBox; }
  bool NeedsScroll() const { return m_bNeedScroll; }

  // The classification's order: connected before disconnected, classified before out, then place.
  static bool ComesBefore(const GameData::QuickRaceItemResults& a, const GameData::QuickRaceItemResults& b);

 private:
  bool m_bInBox = false;
  bool m_bNeedScroll = false;
};
