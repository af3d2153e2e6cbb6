#pragma once
// DynamicMenuBarView: the view of a dynamic menu bar. It fills the bar's rows from the query the
// controller names ("Controller/MenuBarQuery"), with the row queries of its own keys, focuses the row
// "Controller/InitialFocus" names, and turns the bar's focus changes and presses into controller
// actions (the "OnFocusChangedAction" list, "MenuBarItemSelected", "REFRESH" once navigation is on).
#include <memory>
#include <string>
#include <vector>

#include "genericlib/IObject.h"
#include "widgets/tables/DynamicMetadataModel.h"
#include "widgets/views/DynamicModelView.h"

namespace Widgets {

class Balloon;
class DynamicMenuBar;

class DynamicMenuBarView : public DynamicModelView, public IObject {
 public:
  DynamicMenuBarView(CZL_ZFlashFile* file, const char* name, View* parent);
  ~DynamicMenuBarView() override;

  const ClassID& GetClassID() const override;
  static const ClassID& StaticClassId();

  void Refresh() override;
  void Update(float dt) override;
  void RequestData(void* provider) override;
  int OnMovieEvent(const KIV::CObjectId& event) override;
  void OnMovieFrameLabel(const char* label) override;
  void OnNotify(IObject* source, int a, int b) override;

  // The view's rows: a copy of the query's answer; true when they changed.
  bool Fill(const KIV::MetadataQueryResult& rows);
  // The page's data: its "Images" go to a bar with windowed image loading, its items (the items
  // source, "Buttons" by default) become the rows, its "InitialFocus" the bar's focus; true when any
  // of these applied or the view provides data.
  bool OnModelChanged(DataView::IModel* model) override;
  // The rows from a model array (its items as the row model's source), as Fill does for query rows.
  bool FillFromModel(DataView::IArrayModel* items);
  DynamicMenuBar* GetMenuBar() const { return m_pMenuBar; }
  // The bar's balloons: made when the bar is first found, lent to its table, freed with the view.
  static constexpr int kBalloonCount = 27;
  const std::vector<std::unique_ptr<Balloon>>& GetBalloons() const { return m_balloons; }
  DynamicMetadataModel& GetRows() { return m_model; }
  bool IsFilled() const { return m_filled; }

  // ---- descriptor keys
  void SetMenuBarName(const Text& name) { m_menuBarName = name.c_str(); }
  void AddFocusChangedAction(const Text& action) { m_focusActions.emplace_back(action.c_str()); }
  void SetResetOnDataSizeChange(bool on) { m_resetOnSizeChange = on; }
  void SetRequestFocusOnInit(bool on) { m_requestFocusOnInit = on; }
  void SetItemsSource(const Text& source) { m_itemsSource = source.c_str(); }
  static void RegisterProperties(CPropertiesRegister& r);

 private:
  std::string m_menuBarName;
  DynamicMenuBar* m_pMenuBar = nullptr;
  std::vector<std::string> m_focusActions;
  bool m_resetOnSizeChange = false;
  bool m_requestFocusOnInit = false;
  std::string m_itemsSource = "Buttons";
  DynamicMetadataModel m_model;
  KIV::MetadataQueryResult m_rows;
  bool m_filled = false;
  bool m_focusRequested = false;
  std::vector<std::unique_ptr<Balloon>> m_balloons;
};

const ClassID& DynamicMenuBarViewClassId();

}  // namespace Widgets
