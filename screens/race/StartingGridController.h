#pragma once
// StartingGridController: the starting grid page before a race ("StartingGridDataView"). It lists the
// riders of the loaded race's grid ("StartingGrid" race element) in slot order, a screen of 6 (a
// category that shows picture numbers) or 9 at a time, with the players' and the rival's marks and,
// for one local player, each rider's qualifying lap. Any list's focus moves the three row labels.
#include "flow/controllers/ViewController.h"
#include "kiv/core/Types.h"
#include "screens/common/PageContract.h"

class CAbsRace;
class IParticipantsModule;
class IPlayerChoices;
class StartingGridRaceElement;

class StartingGridController : public ViewController {
 public:
  static const ClassID& StaticClassId();  // "StartingGridController"
  static constexpr const char* kDataView = "StartingGridDataView";
  static constexpr KIV::uint32 kPicturePageSize = 6;
  static constexpr KIV::uint32 kTextPageSize = 9;

  explicit StartingGridController(const ViewControllerCreationArgs& args);
  ~StartingGridController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;

  KIV::uint32 GetPageSize() const { return m_uPageSize; }
  // The rows the page holds for n riders: whole screens, one more after a full last screen.
  static KIV::uint32 RowCount(KIV::uint32 riders, KIV::uint32 pageSize);
  // The first of the three row labels for a focused item.
  static int FirstRowLabel(int item);
  // The race element holding the grid order, or null.
  static StartingGridRaceElement* FindGrid(CAbsRace* race);

 private:
  void Fill();
  void OnListEvent(Widgets::ListEventParam& event);

  IPlayerChoices* m_pChoices = nullptr;
  IParticipantsModule* m_pParticipants = nullptr;
  CObjectId m_Category;
  KIV::uint32 m_uPageSize = kPicturePageSize;
  Screens::ListHandler<StartingGridController> m_ListHandler;
};
