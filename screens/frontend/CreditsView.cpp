#include "screens/frontend/CreditsView.h"

#include <cstring>

#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "widgets/core/FastWidget.h"

const ClassID& CreditsView::StaticClassId() {
  static const ClassID s_id("CreditsView", &Widgets::ViewClassId());
  return s_id;
}

void CreditsView::AttachTransform(Widgets::FastWidget* widget) {
  if (widget == nullptr) return;
  if (CZL_ZPlacedObj* clip = widget->GetPlacedObject()) clip->SetExtraMatrix(&m_transform);
}

void CreditsView::OnMovieFrameLabel(const char* label) {
  if (label != nullptr && std::strcmp(label, "FRM_NAV_EN") == 0) {
    if (IActionController* controller = GetController()) {
      KIV::GVariant value;
      value.SetInt(kRowsCount);
      controller->OnAction(IActionController::ActionName("INIT_ROWS_COUNT"), value, CObjectId(""));
      value.SetInt(kInitialFirst);
      controller->OnAction(IActionController::ActionName("INIT_INITIAL_FIRST"), value, CObjectId(""));
    }
  }
  View::OnMovieFrameLabel(label);
}
