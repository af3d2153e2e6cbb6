#pragma once
// OL_QualifyResultController: the online qualifying session's times, best lap first; riders
// without a time close the table.
#include "screens/online/OL_BaseResultController.h"

class OL_QualifyResultController : public OL_BaseResultController {
 public:
  static const ClassID& StaticClassId();  // "OL_QualifyResultController", parent OL_BaseResultController

  explicit OL_QualifyResultController(const ViewControllerCreationArgs& args);

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void FillPage() override;
  void UpdateRows() override;

  const CObjectId& GetSessionId() const { return m_SessionId; }

 private:
  bool ComesBefore(const GameData::UniqueQualifyingItemResults& a, const GameData::UniqueQualifyingItemResults& b);

  CObjectId m_SessionId;
  bool m_bFrameState = true;
};
