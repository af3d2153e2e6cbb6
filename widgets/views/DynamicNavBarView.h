#pragma once
// DynamicNavBarView: the view of a page's button help laid out by its "DynamicNavBar" plug-in. Its
// model's "DynamicButtonList" chooses the layout (its "CustomBar", else the view's "CustomNavBar",
// else the standard layout for the number of records) and names the prompt shown in each slot; a
// clicked prompt's action goes to the screen layers first, then to the controller.
#include "widgets/dataview/PropertyFunctors.h"
#include "widgets/views/View.h"

namespace Widgets {

class DynamicNavBar;

class DynamicNavBarView : public View {
 public:
  DynamicNavBarView(CZL_ZFlashFile* file, const char* name, View* parent);
  ~DynamicNavBarView() override;

  const ClassID& GetClassID() const override;
  static const ClassID& StaticClassId();

  const KIV::GVariant& OnMovieAction(const CObjectId& action, const KIV::GVariant& value) override;
  bool OnModelChanged(DataView::IModel* model) override;
  void OnModelCleared() override;
  // The view's data request, then "Controller/Visible" and "Controller/Enabled" when present.
  void RequestData(void* provider) override;

  // Lays the bar out from the list (a button list, or a model holding one under
  // "DynamicButtonList"); false without the plug-in, with no records or no layout for them.
  bool OnButtonsChanged(DataView::IModel* list);
  DynamicNavBar* FindDynamicNavBar();

  // ---- descriptor keys
  void SetCustomNavBar(const Text& name) { m_customNavBar = name; }
  const char* GetCustomNavBar() const { return m_customNavBar.c_str(); }
  static void RegisterProperties(CPropertiesRegister& r);

 private:
  void Unbind();

  KIV::TString<char> m_customNavBar;
  DataView::DataRequesterFunctor<DynamicNavBarView> m_buttonsChanged{this, &DynamicNavBarView::OnButtonsChanged};
  DataView::IModel* m_pList = nullptr;
};

const ClassID& DynamicNavBarViewClassId();

}  // namespace Widgets
