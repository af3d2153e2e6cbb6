#pragma once
// The career season's calendar ("CareerCalendarDataView"): one row of "Events" per weekend of the
// season (the player's race places, the team's points objective and the special opponent of each
// weekend raced), the next weekend marked; an ended season adds a row that leads to the next one.
// The list opens on the next weekend ("StartingIndex").
#include "kiv/core/GrowableArray.h"
#include "screens/common/PageContract.h"

class ICareerSeasonInfoModule;

class CareerCalendarController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "CareerCalendarController"
  static constexpr const char* kDataView = "CareerCalendarDataView";

  explicit CareerCalendarController(const ViewControllerCreationArgs& args) : ViewController(args) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override { Fill(); }

  bool Fill();
  int GetCurrentEventIndex() const { return m_iCurrentEventIndex; }

 private:
  void BuildRows(Widgets::DataView::IModel* view, ICareerSeasonInfoModule& season);
  void FillRow(Widgets::DataView::IModel* row, ICareerSeasonInfoModule& season, int index, bool next);
  void WriteStartingIndex(Widgets::DataView::IModel* view);

  int m_iCurrentEventIndex = 0;
  KIV::CGrowableArray<CObjectId> m_Events;
  CObjectId m_SeasonId;
  KIV::uint32 m_uiRowCounter = 0;
};
