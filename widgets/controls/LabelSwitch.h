#pragma once
// CVEK_ZOLabelSwitch: a plug-in that turns a label between two arrow clips into a value selector. The
// left and right inputs step an index through a range (capped or wrapping), the label shows the text
// for the index (a text key with the index as its row, an entry of a text list, or the number) and
// each arrow is shown only while a step its way would change something.
#include "genericlib/text/TextEntry.h"
#include "kiv/core/Types.h"
#include "movieplayer/views/ZL_ZMovieInterface.h"
#include "movieplayer/views/ZL_ZPlugin.h"
#include "widgets/controls/Label.h"

class CVEK_ZOLabelSwitch : public CZL_ZPlugin {
 public:
  // The navigation state an arrow clip is given when its input steps the switch (pressed).
  static constexpr KIV::uint8 kPressedState = 4;

  CVEK_ZOLabelSwitch();
  ~CVEK_ZOLabelSwitch() override;

  void Update(float dt) override;
  // An arrow clip binds to its arrow (and stops taking the pad focus), the label's clip to the label
  // (whose text and the arrows are then refreshed); anything else goes the plug-in's way.
  bool OfferPlacedObj(CZL_ZPlacedObj* object) override;
  // The input codes 2 and 8 step back, 3 and 9 forward, through an arrow whose clip is bound, enabled
  // and visible. False when the input was handled.
  bool OnInputPressed(KIV::int32 input) override;
  // A clip taken away from one of the arrows is kept out of the plug-in's handling (0).
  int OnPlacedObjRemoved(CZL_ZPlacedObj* object);

  void SetClipNames(const char* nextArrow, const char* previousArrow, const char* label);
  // The switch steps through the list's count entries from index, one at a time.
  void SetTextList(const TextLib::TextEntry* list, int count, int index, bool wrap);

  virtual void RefreshLabel();
  virtual void RefreshArrows();
  virtual void Next();
  virtual void Previous();

  // The set-up the owning page gives beyond the list.
  void SetRange(int minimum, int maximum) {
    m_iMin = minimum;
    m_iMax = maximum;
  }
  void SetStep(int step) { m_iStep = step; }
  void SetWrap(bool wrap) { m_bWrap = wrap; }
  void SetIndex(int index) { m_iIndex = index; }
  void SetTextKeyName(const char* name) { m_pTextKeyName = name; }
  void SetPassThrough(bool on) { m_bPassThrough = on; }

  int GetIndex() const { return m_iIndex; }
  bool HasChanged() const { return m_bChanged; }
  void ClearChanged() { m_bChanged = false; }
  float GetElapsed() const { return m_fElapsed; }
  Widgets::Label& GetLabel() { return m_Label; }
  CZL_ZMovieInterface& GetNextArrow() { return m_NextArrow; }
  CZL_ZMovieInterface& GetPreviousArrow() { return m_PreviousArrow; }

 private:
  // The arrow's clip is pressed and the step runs; false when the arrow has no usable clip.
  bool Press(CZL_ZMovieInterface& arrow, bool forward);

  bool m_bPassThrough = false;
  CZL_ZMovieInterface m_PreviousArrow;
  CZL_ZMovieInterface m_NextArrow;
  Widgets::Label m_Label;
  const char* m_pTextKeyName = nullptr;
  const TextLib::TextEntry* m_pTextList = nullptr;
  int m_iMin = 0;
  int m_iMax = 0;
  int m_iIndex = 0;
  int m_iStep = 0;
  bool m_bWrap = false;
  bool m_bChanged = false;
  float m_fElapsed = 0.0f;
};
