#pragma once
// The championship standings of the player's category ("ResultsDataView"), or of the category the
// television pages chose ("CareerTVResultsCategory"): a row of "Sources" per rider after the last
// ended event, with the gap to the leader and the move since the event before.
#include "gamedata/results/EventResult.h"
#include "screens/common/PageContract.h"

class CareerChampRidersResultsController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerChampRidersResultsController"
  static constexpr const char* kDataView = "ResultsDataView";

  explicit CareerChampRidersResultsController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }

  bool Fill();

 private:
  void FillRow(Widgets::DataView::IModel* row, int index, const CObjectId& categoryId);

  GameData::EventResult m_Standings;
  GameData::EventResult m_PreviousStandings;
  bool m_bNoPrevious = true;
};
