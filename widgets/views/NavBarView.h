#pragma once
// NavBarView: the view of a page's button help. Its model's "Buttons" records show, hide, label and
// picture the old-style buttons below "MOV_BTN_NAV" of its "NavBar" plug-in; "ResetButtonState"
// puts those buttons back into their normal state.
#include "widgets/dataview/PropertyFunctors.h"
#include "widgets/views/View.h"

namespace Widgets {

class NavBar;

class NavBarView : public View {
 public:
  NavBarView(CZL_ZFlashFile* file, const char* name, View* parent);
  ~NavBarView() override;

  const ClassID& GetClassID() const override;
  static const ClassID& StaticClassId();

  void Refresh() override;
  int OnMovieEvent(const KIV::CObjectId& event) override;
  bool OnModelChanged(DataView::IModel* model) override;
  void RequestData(void* provider) override;

  // The records of the model's "Buttons" (the list or its "Buttons" array); true in every case.
  bool OnButtonsChanged(DataView::IModel* buttons);
  bool OnButtonsReset(DataView::IModel* reset);
  NavBar* FindNavBar();

 private:
  void Unbind();

  DataView::DataRequesterFunctor<NavBarView> m_buttonsChanged{this, &NavBarView::OnButtonsChanged};
  DataView::DataRequesterFunctor<NavBarView> m_buttonsReset{this, &NavBarView::OnButtonsReset};
  DataView::IModel* m_pButtons = nullptr;
  DataView::IModel* m_pReset = nullptr;
};

const ClassID& NavBarViewClassId();

// A navigation-bar view's controller settings from the page's data source, each only when the source
// has it: "Controller/Visible" shows or hides the view, "Controller/Enabled" switches its navigation.
void ApplyNavigationBarControllerData(View* view, void* provider);

}  // namespace Widgets
