#pragma once
// NavFocusBehaviour: keeps the focus of its list inside a window of the list's items ("WindowOffset"
// and "WindowSize", by default all items) and gives the pad focus to the focused item's widget: the
// item itself or the widget at its focus path ("FocusPath", or a path of its own per item). Focus
// requests move the focus by "StepSize" and answer with events on the list.
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/controls/List.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& NavFocusBehaviourClassId();

class NavFocusBehaviour : public TBehaviour<List> {
 public:
  using Text = KIV::TString<char>;
  using Path = KIV::TString<char, KIV::FixedArray<char, 64>>;
  using Parameters = DataView::StringArray<256>;

  NavFocusBehaviour(const char* name, View* ownerView);
  ~NavFocusBehaviour() override;

  const ClassID& GetClassID() const override { return NavFocusBehaviourClassId(); }
  // Always false: the request goes on to the list's other behaviours.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  // "FocusActivation" turned on: "ReSetFocus" is sent to the list.
  void OnPropertyChanged(const CObjectId& propertyId, void* value) override;

  // ---- settings
  void SetWindowSize(int size);
  int GetWindowSize() { return m_windowSize; }
  void SetWindowOffset(int offset);
  int GetWindowOffset() { return m_windowOffset; }
  void SetFocusPath(const char* path);
  const char* GetFocusPath() const { return m_focusPath.c_str(); }
  bool IsAutomaticWindowSize() const { return m_automaticWindow; }
  int GetFocusIndexSetting() const { return m_focusIndex; }
  // Descriptor keys: "FocusIndex" (stored), "OverrideFocusPath" (item index as decimal text, path),
  // "ItemCount" (accepted, the list's item count holds).
  void SetFocusIndexKey(int index) { m_focusIndex = index; }
  void AddOverrideFocusPath(const Parameters& parameters);
  void IgnoreItemCount(int) {}
  static void RegisterProperties(CPropertiesRegister& r);

  // ---- operations
  // With the automatic window size: "ItemCount" := the list's item count and "WindowSize" := that
  // count less twice "WindowOffset". The last focusable item is WindowSize + WindowOffset - 1.
  void RecomputeWindowSize();
  const char* FocusPathOf(int item) const;
  // FocusIndex := item, and "FocusPathAtCurrentIndex" follows.
  void SetFocus(int item);
  // The pad focus to item's widget; true when a widget took it.
  bool ApplyFocus(int item, bool replay);

  DataView::UIProperty<bool> changeLayerOnFocus{"ChangeLayerOnFocus", false};
  DataView::UIProperty<int> stepSize{"StepSize", 0};
  DataView::UIProperty<int> itemCount{"ItemCount", 0};
  DataView::UIProperty<Text> focusPathAtCurrentIndex{"FocusPathAtCurrentIndex"};

 private:
  void SetFocusPathText(Text path) { SetFocusPath(path.c_str()); }
  Text GetFocusPathText() { return m_focusPath; }
  int LastItem() const { return m_windowSize + m_windowOffset - 1; }
  void Send(const char* event);
  void NextFocus(List* list, bool compute);
  void PrevFocus(List* list, bool compute);
  void LastFocus(List* list);
  void CheckFocus(List* list);
  void SetAllFocusWidgets(List* list, bool restore);
  void FocusItem(int item) {
    SetFocus(item);
    ApplyFocus(item, false);
  }

  int m_focusIndex = 1;
  int m_windowSize = 0;
  int m_windowOffset = 0;
  // The first item of the window.
  int m_windowStart = 0;
  bool m_automaticWindow = true;
  Text m_focusPath;
  KIV::MapArray<int, Path> m_overrides;
  DataView::UIProperty<int> m_windowSizeProperty{"WindowSize", 0};
  DataView::UIProperty<int> m_windowOffsetProperty{"WindowOffset", 0};
  DataView::UIProperty<Text> m_focusPathProperty{"FocusPath"};
};

}  // namespace Widgets
