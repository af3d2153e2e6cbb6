#pragma once
// SessionInfoController: the pit box's row of weekend session buttons ("SessioInfoButtonListDataView",
// list "SessionInfoList"). It marks the current session; an earlier one (or the current one) opens
// its results, a later one that the weekend lets the player skip to asks to skip ahead
// ("CHECK_SKIP_SESSION", then "SKIP_RACE" once confirmed).
#include "flow/controllers/ViewController.h"
#include "kiv/core/GrowableArray.h"
#include "screens/common/PageContract.h"

class IPlayerChoices;
class IRaceOptionsModule;

class SessionInfoController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "SessionInfoController"
  static constexpr const char* kDataView = "SessioInfoButtonListDataView";
  static constexpr const char* kList = "SessionInfoList";

  explicit SessionInfoController(const ViewControllerCreationArgs& args);
  ~SessionInfoController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  int GetCurrentIndex() const { return m_iCurrentIndex; }
  int GetSkipTarget() const { return m_iSkipTarget; }
  const KIV::CGrowableArray<CObjectId>& GetSessions() const { return m_Sessions; }

 private:
  void FillButtons();
  void OnListSelected(Widgets::ListEventParam& event);
  const CObjectId& SequenceId() const;

  IPlayerChoices* m_pChoices = nullptr;
  IRaceOptionsModule* m_pRaceOptions = nullptr;
  CObjectId m_CurrentSession;
  int m_iCurrentIndex = -1;
  int m_iSkipTarget = -1;
  KIV::CGrowableArray<CObjectId> m_Sessions;
  Screens::ListHandler<SessionInfoController> m_SelectHandler;
};
