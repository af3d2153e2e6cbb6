#pragma once
// SessionInfoContentController: the pit box's recap of the focused weekend session
// ("SessioInfoContentDataView"): the track and its nation, and for a session already run or running
// its first three riders, the players and the career rival with their times or gaps (a running race
// in grid order without times). A later session shows that it is still to come.
#include <utility>

#include "flow/controllers/ViewController.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "kiv/core/GrowableArray.h"
#include "screens/common/PageContract.h"

namespace GameData {
class EventResult;
class ItemResults;
}  // namespace GameData

class ICareerDynamicQueriesModule;
class IInRaceResults;
class IOptionsModule;
class IParticipantsModule;
class IPlayerChoices;
class IRaceOptionsModule;
class IResultsModule;

class SessionInfoContentController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "SessionInfoContentController"
  static constexpr const char* kDataView = "SessioInfoContentDataView";
  static constexpr const char* kList = "SessionInfoList";
  // A recap row: its 1-based position and the item it shows (not owned).
  using RecapRow = std::pair<int, const GameData::ItemResults*>;

  explicit SessionInfoContentController(const ViewControllerCreationArgs& args);
  ~SessionInfoContentController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  int GetFocusedIndex() const { return m_iFocusedIndex; }
  int GetCurrentIndex() const { return m_iCurrentIndex; }
  // The rows of the last recap.
  int GetRecapRowCount() const { return m_iRecapRows; }

 private:
  enum class Order { kResult, kGrid };
  enum class Fill { kRace, kTimed };

  void FillHeader();
  void FillRecap();
  bool IsShown(const GameData::ItemResults& item, int index) const;
  void CollectResultRows(const GameData::EventResult& result, KIV::CGrowableArray<RecapRow>& rows) const;
  void CollectGridRows(const GameData::EventResult& result, KIV::CGrowableArray<RecapRow>& rows) const;
  void WriteRows(const KIV::CGrowableArray<RecapRow>& rows, Fill fill, bool live);
  void OnListChanged(Widgets::ListEventParam& event);
  void OnOptionsChanged();
  void OnUpdateResults();

  Screens::ListHandler<SessionInfoContentController> m_ListHandler;
  RegistryMethodHandler<SessionInfoContentController, void> m_OptionsHandler;
  RegistryMethodHandler<SessionInfoContentController, void> m_ResultsHandler;
  IPlayerChoices* m_pChoices = nullptr;
  IResultsModule* m_pResults = nullptr;
  IParticipantsModule* m_pParticipants = nullptr;
  IRaceOptionsModule* m_pRaceOptions = nullptr;
  IOptionsModule* m_pOptions = nullptr;
  IInRaceResults* m_pInRaceResults = nullptr;
  ICareerDynamicQueriesModule* m_pQueries = nullptr;
  int m_iCurrentIndex = 0;
  int m_iFocusedIndex = 0;
  int m_iRecapRows = 0;
  KIV::CGrowableArray<CObjectId> m_Sessions;
};
