#pragma once
// Box: a five-piece frame ("MOV_left", "MOV_right", "MOV_top", "MOV_bottom", "MOV_Center") stretched
// around its content label. Balloon: three boxes for a tooltip on the left, centre or right, each
// with its label "TXT_baloon"; an item without a text hides it.
#include <memory>

#include "genericlib/text/TextEntry.h"
#include "widgets/controls/Label.h"

namespace Widgets {

class Box : public Widget {
 public:
  Box(const char* name, View* ownerView);
  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void SetContent(Label* label);
  void SetWantedSize(float width, float height);
  void Layout();
  // Every binding of one of the parts lays the box out again.
  bool TakeChild(CZL_ZPlacedObj* object) override;
  Widget* GetPart(int index) const { return m_parts[index].get(); }
  enum Part { kLeft, kRight, kTop, kBottom, kCenter };

 private:
  // Made and owned by the box; their clips reach them through the box's interface.
  std::unique_ptr<Widget> m_parts[5];
  Label* m_content = nullptr;
  float m_width = -1.0f, m_height = -1.0f;
  bool m_growOnlyX = true, m_growOnlyY = true;
};

// Where a balloon finds the text of an item (a menu bar's table, ...).
class IBalloonItemSource {
 public:
  virtual ~IBalloonItemSource() = default;
  // False when the item has no text.
  virtual bool GetItemText(int index, TextLib::TextEntry& out) = 0;
};

class Balloon : public Widget {
 public:
  Balloon(const char* name, View* ownerView);
  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // Found: shown with the text in the three labels; not found: hidden.
  void Show(int index, IBalloonItemSource* source);
  void SetSide(int side);
  int GetSide() const { return m_side; }
  // The text of the three labels, shown on the side of the alignment (0 left, 1 centre, 2 right).
  void SetText(const TextLib::TextEntry& text, int alignment);
  const TextLib::TextEntry& GetText() const { return m_text; }
  // Hidden until it is shown again.
  void ResetHidden() { SetVisible(false); }
  void OnFrame(float dt) override;
  bool WantsFrameCalls() override { return true; }
  Box* GetBox(int side) const { return m_boxes[side].get(); }
  Label* GetLabel(int side) const { return m_labels[side].get(); }

 private:
  // Lays its box out once its label is ready.
  struct LabelUpdateBehaviour : IBehaviourInterface {
    Box* box = nullptr;
    void OnWidgetEvent(FastWidget*, const char*) override {
      if (box != nullptr) box->Layout();
    }
  };
  std::unique_ptr<Label> m_labels[3];
  std::unique_ptr<Box> m_boxes[3];
  LabelUpdateBehaviour m_listeners[3];
  TextLib::TextEntry m_text;
  int m_side = 1;
};

const ClassID& BoxClassId();
const ClassID& BalloonClassId();

}  // namespace Widgets
