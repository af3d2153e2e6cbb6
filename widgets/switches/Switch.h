#pragma once
// Switch: a plug-in that lets the player step a value left and right through the entries of a list
// model, on a root button of the page's movie with its "BTN_prev" and "BTN_next" arrows. The value
// is an index of the model; the model decides the next and previous index and whether the list
// wraps. Observers hear (0, value) when the value changes. The label switch, the label-and-image
// switch and the slider show the current entry on a display set below the root button.
#include <memory>

#include "genericlib/IObject.h"
#include "kiv/core/TString.h"
#include "widgets/plugins/Plugin.h"

class CPropertiesRegister;
class ZTK_ListModel;
class ZTK_TableObjectSet;

namespace Widgets {

class Bitmap;
class ClippedImage;
class Label;
class OldButton;

class Switch : public Plugin, public IObject {
 public:
  // The alpha of a read-only switch's root button (of 255).
  static constexpr unsigned char kReadOnlyAlpha = 100;
  // The navigation states an arrow clip is put in while its input is held and after.
  static constexpr KIV::uint8 kArrowPressed = 4, kArrowUp = 1;

  Switch(const char* name, View* ownerView);
  ~Switch() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void Refresh() override;
  void Update(float frameTime) override;
  bool OnInputPressed(const InputRecord& input) override;
  bool OnInputReleased(const InputRecord& input) override;
  bool BindPlacedObj(CZL_ZPlacedObj* object) override;
  void RegisterBindableProperties() override;
  void OnNotify(IObject* source, int a, int b) override;

  virtual void UpdateDisplay();
  void SetValue(int index) { SetValueEx(index, false, true); }
  virtual void SetValueEx(int index, bool mark, bool notify);
  virtual void SetCircularNavigation(bool on);
  virtual void ShowValue();
  virtual void UpdateButtons();
  virtual void Next();
  virtual void Previous();
  // The model replaces the current one (deleted unless "SaveModel"); the value goes to its first index.
  void SetModel(ZTK_ListModel* model);

  // ---- descriptor keys
  void SetModelType(const KIV::TString<char>& type) { m_modelType = type; }
  void SetRootWidget(const KIV::TString<char>& name) { m_rootName = name; }
  void SetSaveModel(bool on) { m_keepModel = on; }
  void SetAlwaysVisibleButtons(bool on) { m_alwaysVisibleButtons = on; }
  void SetReadOnly(bool on);
  void SetValueKey(int index) { SetValue(index); }
  void SetActiveWithoutFocus(bool on) { m_activeWithoutFocus = on; }
  static void RegisterProperties(CPropertiesRegister& r);

  int GetValue() const { return m_value; }
  bool HasChanged() const { return m_changed; }
  bool IsReadOnly() const { return m_readOnly; }
  bool IsCircular() const { return m_circular; }
  float GetTimeSincePress() const { return m_timeSincePress; }
  ZTK_ListModel* GetListModel() const { return m_pModel; }
  OldButton* GetRootButton() const { return m_pRoot; }
  OldButton* GetPreviousButton() const { return m_pPrevious; }
  OldButton* GetNextButton() const { return m_pNext; }

 protected:
  // The set that shows the current entry (its labels and images are offered the root's children).
  void SetDisplay(ZTK_TableObjectSet* display) { m_pDisplay = display; }
  ZTK_TableObjectSet* GetDisplay() const { return m_pDisplay; }

 private:
  void ForgetModel();
  // The arrow's clip shows its pressed state and the step runs; false when it cannot be pressed.
  bool PressArrow(OldButton* arrow, bool forward);
  bool RootHasFocus() const;
  // Arrows whose clips lie deeper below the root's clip than its children take them once it has one.
  void BindArrowsBelowRoot();
  bool OnValueData(DataView::IModel* model);

  bool m_activeWithoutFocus = false;
  bool m_circular = false;
  OldButton* m_pRoot = nullptr;
  OldButton* m_pPrevious = nullptr;
  OldButton* m_pNext = nullptr;
  ZTK_ListModel* m_pModel = nullptr;
  KIV::TString<char> m_modelType;
  KIV::TString<char> m_rootName;
  bool m_keepModel = false;
  bool m_alwaysVisibleButtons = false;
  bool m_readOnly = false;
  int m_value = 0;
  bool m_changed = false;
  float m_timeSincePress = 0.0f;
  ZTK_TableObjectSet* m_pDisplay = nullptr;
  // The root button the display was attached below.
  OldButton* m_pDisplayParent = nullptr;
};

// The entry as text on "TXT_value" below the root button.
class LabelSwitch : public Switch {
 public:
  LabelSwitch(const char* name, View* ownerView);
  ~LabelSwitch() override;
  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void SetAutomaticScaleIfTooBig(bool on);
  Label& GetValueLabel() { return *m_label; }
  static void RegisterProperties(CPropertiesRegister& r);

 protected:
  std::unique_ptr<ZTK_TableObjectSet> m_display;
  std::unique_ptr<Label> m_label;
};

// The entry as text on "TXT_value" and as a picture on "IMG_value".
class LabelImageSwitch : public Switch {
 public:
  LabelImageSwitch(const char* name, View* ownerView);
  ~LabelImageSwitch() override;
  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  Label& GetValueLabel() { return *m_label; }
  Bitmap& GetValueImage() { return *m_image; }

 private:
  std::unique_ptr<ZTK_TableObjectSet> m_display;
  std::unique_ptr<Label> m_label;
  std::unique_ptr<Bitmap> m_image;
};

// A label switch whose root button's "IMG_barra" is filled to value / last index.
class Slider : public LabelSwitch {
 public:
  Slider(const char* name, View* ownerView);
  ~Slider() override;
  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  void Refresh() override;
  void UpdateDisplay() override;
  void SetShowSlider(bool on);
  ClippedImage* GetBar() const { return m_pBar; }
  // The part of the bar shown: value / last index; 0 for an empty list, 1 for a single entry.
  float GetFillRatio() const;
  static void RegisterProperties(CPropertiesRegister& r);

 private:
  ClippedImage* m_pBar = nullptr;
  bool m_showSlider = true;
};

const ClassID& SwitchClassId();
const ClassID& LabelSwitchClassId();
const ClassID& LabelImageSwitchClassId();
const ClassID& SliderClassId();

}  // namespace Widgets
