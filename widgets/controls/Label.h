#pragma once
// Label: a localised, parameterised text drawn into its clip's edit-text field, with the field's
// alignment, glyph mode, scale-if-too-big and a scrolling of texts that do not fit. Observers hear
// the ends of each scrolling run: (1, d) when the text reached the end, (0, d) when it starts over.
#include <string>

#include "genericlib/IObject.h"
#include "genericlib/text/TextEntry.h"
#include "widgets/core/Widget.h"

class CZL_ZEditText;

namespace Widgets {

class Label : public Widget, public IObject {
 public:
  enum Direction : KIV::uint8 { kNone = 0, kForwardH = 1, kBackwardH = 2, kForwardV = 3, kBackwardV = 4 };
  static constexpr KIV::uint8 kGlyphModeNone = 4;

  Label(const char* name, View* ownerView);
  ~Label() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  DataView::IModelBinder* CreateProperty(const CObjectId& id) override;

  void SetTextEntry(const TextLib::TextEntry& entry);
  void SetTextKey(const char* key, KIV::uint16 index);
  void SetNoLocText(const char* text);
  void SetCase(const CObjectId& caseId);
  void SetInteger(int value);
  void SetReal(float value);
  // Writes the text into the clip's edit text.
  void Refresh() override;
  TextLib::TextEntry& GetText() { return m_text; }
  // The text the clip draws, in UTF-8: the entry built with its parameters; empty for a hidden
  // label or one without text.
  std::string GetShownText() const;

  void SetTextAlignment(const char* text);
  int GetTextAlignment() const { return m_alignment; }
  void SetTextMode(const DataView::StringArray<256>& entries);
  KIV::uint8 GetGlyphMode() const { return m_glyphMode; }
  const KIV::TString<char>& GetGlyphSet() const { return m_glyphSet; }
  void SetGlyphMode(KIV::uint8 mode, const char* glyphs);
  void SetTextScaleIfTooBig(const KIV::GVector2& scale);
  void SetAutomaticScaleIfTooBig(bool on);
  void SetUncachedText(bool on) { m_uncached = on; }
  void SetScrollingSpeed(float speed);
  void SetVerticalScroll(bool vertical);
  void SetTimeBeforeScrolling(float seconds) { m_waitTime = seconds; }
  void SetTextOffset(const KIV::GVector2& offset);
  void SetForceScrolling(bool on) { m_forced = on; }
  void SetForceBoundWithoutTransform(bool on) { m_boundWithoutTransform = on; }
  Direction GetDirection() const { return m_direction; }
  const KIV::GMatrix& GetTextMatrix() const { return m_textMatrix; }

  // The per-frame scroll step.
  void OnFrame(float dt) override;
  bool WantsFrameCalls() override { return true; }
  void OnPlacedObjInit() override;
  // The clip keeps no pointer into the label.
  void UnlinkPlacedObj() override;

  // The clip's edit text, when it has one.
  CZL_ZEditText* GetEditText() const;

 protected:
  void ApplyToPlacedObj() override;

 private:
  void ResetTextMatrix();
  void NotifyChanged();

  TextLib::TextEntry m_text;
  CObjectId m_case;
  int m_alignment = -1;
  KIV::uint8 m_glyphMode = kGlyphModeNone;
  KIV::TString<char> m_glyphSet;
  KIV::GVector2 m_scaleIfTooBig{0.0f, 0.0f};
  bool m_automaticScale = false;
  bool m_scaleChosen = false;
  bool m_uncached = false;
  bool m_fontSizeKept = false;
  float m_fontSize[2] = {0.0f, 0.0f};
  KIV::GMatrix m_textMatrix = KIV::GMatrix::IDENTITY;
  KIV::GVector2 m_offset{0.0f, 0.0f};
  float m_speed = 2.0f;
  Direction m_direction = kNone;
  bool m_vertical = false;
  float m_waitTime = 3.0f;
  bool m_forced = false;
  float m_elapsed = 0.0f;
  bool m_endOfRun = false;
  bool m_boundWithoutTransform = false;
};

const ClassID& LabelClassId();
const CObjectId& TextChangedId();

}  // namespace Widgets
