#pragma once
// StartPageView: the title page's view. It turns the pads' raw buttons into the page's actions: OK
// or START on any pad chooses that pad ("SELECT_PAD" with the pad's slot) while the page's movie has
// its start button ("BTN_start"), BACK asks to quit ("QUIT_REQUEST"). Everything else, and every
// press without a controller, goes to the ordinary view input.
#include "widgets/descriptors/PageFactory.h"
#include "widgets/views/View.h"

class StartPageView : public Widgets::View {
 public:
  static const ClassID& StaticClassId();  // "StartPageView", parent View
  // Codes of the UI input manager's key table.
  static constexpr int kButtonOk = 22;
  static constexpr int kButtonStart = 24;
  static constexpr int kButtonBack = 25;

  StartPageView(CZL_ZFlashFile* file, const char* name, Widgets::View* parent) : View(file, name, parent) {}
  const ClassID& GetClassID() const override { return StaticClassId(); }
  // The input record: pad in the low byte, the key code in the next.
  bool OnInputPressed(KIV::int32 input) override;
};
