/*
 * Shows a text entry on an edit-text clip and can scroll it through the field. The setters change
 * the label's own entry and call Refresh, which hands it to the clip; setting a new text also
 * restarts the scrolling and raises TextChanged. Settings made before a clip is bound wait in
 * members until OnPlacedObjInit applies them. The clip holds the addresses of the entry and the
 * text matrix, both members of the label, so they must be taken off before the label lets go of
 * the clip or dies.
 */
#include "widgets/controls/Label.h"

#include <cstring>

#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "kiv/core/TString.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/texts/ZL_ZEditText.h"
#include "widgets/dataview/UIProperty.h"

namespace Widgets {

const ClassID& LabelClassId() {
  static const ClassID s_id("Label", &WidgetClassId());
  return s_id;
}
const CObjectId& TextChangedId() {
  static const CObjectId s_id("TextChanged");
  return s_id;
}
const ClassID& Label::StaticClassId() { return LabelClassId(); }

namespace {
std::u16string Widen(const char* text) {
  std::u16string wide;
  // Each byte becomes one character. The cast to unsigned keeps bytes from 0x80 up from being
  // sign-extended where char is signed: 0xE9 stays 0x00E9 and does not turn into 0xFFE9.
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) wide.push_back(static_cast<unsigned char>(*p));
  return wide;
}
}  // namespace

Label::Label(const char* name, View* ownerView) : Widget(name, ownerView) {}

Label::~Label() {
  if (m_pPlacedObj != nullptr) {
    // The clip would otherwise keep a pointer into a destroyed label. The comparison spares an
    // entry that someone else has set since.
    if (m_pPlacedObj->GetTextEntry() == &m_text) m_pPlacedObj->SetTextEntry(nullptr);
    if (m_pPlacedObj->GetExtraMatrix() == &m_textMatrix) m_pPlacedObj->SetExtraMatrix(nullptr);
  }
}

void Label::UnlinkPlacedObj() {
  // Comes before the base call, while the pointer to the clip is still there to detach from.
  if (m_pPlacedObj != nullptr) {
    if (m_pPlacedObj->GetTextEntry() == &m_text) m_pPlacedObj->SetTextEntry(nullptr);
    if (m_pPlacedObj->GetExtraMatrix() == &m_textMatrix) m_pPlacedObj->SetExtraMatrix(nullptr);
  }
  Widget::UnlinkPlacedObj();
}

std::string Label::GetShownText() const {
  if (!IsVisible()) return std::string();
  // The build takes a pointer it may write through, so it gets a copy and this method can stay
  // const. The copy lives to the end of the method, as the returned text may point into it.
  TextLib::TextEntry built = m_text;
  TextsManager* texts = TextLib::GetTextsManager();
  const char16_t* text = texts != nullptr ? texts->GetBuiltText(&built) : nullptr;
  if (text == nullptr || *text == 0 || TextLib::IsUndefinedText(text)) {
    // A literal or a plain key: its own text, or the key's.
    if (m_text.HasText()) {
      text = m_text.GetOwnText()->c_str();
    } else if (texts != nullptr) {
      text = texts->GetStringById(m_text.GetKey().m_low, m_text.GetKey().m_high, m_text.GetRow());
    }
  }
  if (text == nullptr || *text == 0 || TextLib::IsUndefinedText(text)) return std::string();
  return KIV::TStringW(text).ToUtf8().c_str();
}

DataView::IModelBinder* Label::CreateProperty(const CObjectId& id) {
  static const CObjectId s_noLoc("NoLocText"), s_text("Text"), s_case("Case"), s_integer("Integer"), s_real("Real");
  if (id == s_noLoc) {
    auto* p = new DataView::UIInterfaceProperty<const char*>("NoLocText");
    p->BindSetter(this, &Label::SetNoLocText);
    return p;
  }
  if (id == s_text) {
    auto* p = new DataView::UIInterfaceProperty<TextLib::TextEntry, const TextLib::TextEntry&>("Text");
    p->BindSetter(this, &Label::SetTextEntry);
    return p;
  }
  if (id == s_case) {
    auto* p = new DataView::UIInterfaceProperty<CObjectId, const CObjectId&>("Case");
    p->BindSetter(this, &Label::SetCase);
    return p;
  }
  if (id == s_integer) {
    auto* p = new DataView::UIInterfaceProperty<int>("Integer");
    p->BindSetter(this, &Label::SetInteger);
    return p;
  }
  if (id == s_real) {
    auto* p = new DataView::UIInterfaceProperty<float>("Real");
    p->BindSetter(this, &Label::SetReal);
    return p;
  }
  return Widget::CreateProperty(id);
}

CZL_ZEditText* Label::GetEditText() const {
  // The kind is checked before the cast, so callers get null for an unbound label or another kind
  // of character, and skip the field's settings.
  if (m_pPlacedObj == nullptr || m_pPlacedObj->GetCharacter() == nullptr) return nullptr;
  CZL_ZCharacter* character = m_pPlacedObj->GetCharacter();
  return character->GetKind() == CZL_ZCharacter::kEditText ? static_cast<CZL_ZEditText*>(character) : nullptr;
}

void Label::NotifyChanged() { RaiseNotification(TextChangedId()); }

void Label::SetTextEntry(const TextLib::TextEntry& entry) {
  m_text.Assign(entry);
  Refresh();
  ResetTextMatrix();
  NotifyChanged();
}

void Label::SetTextKey(const char* key, KIV::uint16 index) {
  m_text.SetKeyName(key, index);
  Refresh();
  ResetTextMatrix();
  // Unlike the other text setters, this one raises a named event as well as the notification.
  RaiseEvent("EVENT_TEXT_CHANGED");
  NotifyChanged();
}

void Label::SetNoLocText(const char* text) {
  // The key goes back to that of no name, so that the literal, and not an earlier key, is the
  // label's text. A null text gives an empty literal.
  m_text.SetKey(DataView::IModel::KeyOf(nullptr), 0);
  m_text.SetLiteral(Widen(text).c_str());
  Refresh();
  ResetTextMatrix();
  NotifyChanged();
}

void Label::SetCase(const CObjectId& caseId) {
  m_case = caseId;
  m_text.SetCaseChanged();
  Refresh();
}

void Label::SetInteger(int value) {
  m_text.SetInt(value, 0);
  // The scroll position is left alone and no TextChanged is raised, so a number that changes often
  // does not throw a running text back to its start.
  Refresh();
}

void Label::SetReal(float value) {
  m_text.SetReal(value);
  Refresh();
}

void Label::Refresh() {
  // Without a clip the entry just keeps its new value; ApplyToPlacedObj and OnPlacedObjInit call
  // here again once there is one.
  if (m_pPlacedObj == nullptr) return;
  // The clip gets the address and not a copy, so later changes to the entry need only the changed
  // flag below.
  if (m_pPlacedObj->GetTextEntry() != &m_text) m_pPlacedObj->SetTextEntry(&m_text);
  m_pPlacedObj->SetTextChanged(true);
  if (CZL_ZEditText* edit = GetEditText()) edit->RefreshText(m_pPlacedObj);
}

void Label::SetTextAlignment(const char* text) {
  // The position in the list is the value handed to the field, so the order matters: "center" in
  // any case gives 1. Other texts keep the present alignment.
  static const char* const kNames[] = {"Left", "Center", "Right"};
  for (int i = 0; i < 3; ++i) {
    if (KIV::TString<char>(kNames[i]).EqualsNoCase(text != nullptr ? text : "")) {
      m_alignment = i;
      if (CZL_ZEditText* edit = GetEditText()) edit->SetHorizontalAlignment(i);
      return;
    }
  }
}

void Label::SetTextMode(const DataView::StringArray<256>& entries) {
  if (entries.Count() == 0) return;
  static const char* const kModes[] = {"Normal", "Dynamic", "Static", "StaticList", "None"};
  for (int i = 0; i < 5; ++i) {
    // The mode number is the position in the list, "StaticList" being 3. An unknown name keeps the
    // old mode, though the glyph set is still replaced.
    if (std::strcmp(entries[0].c_str(), kModes[i]) == 0) m_glyphMode = static_cast<KIV::uint8>(i);
  }
  m_glyphSet = entries.Count() > 1 ? entries[1].c_str() : "";
  if (m_pPlacedObj != nullptr && m_glyphMode != kGlyphModeNone) SetGlyphMode(m_glyphMode, m_glyphSet.c_str());
}

void Label::SetGlyphMode(KIV::uint8 mode, const char* glyphs) {
  m_glyphMode = mode;
  m_glyphSet = glyphs != nullptr ? glyphs : "";
  if (m_pPlacedObj == nullptr || m_glyphMode == kGlyphModeNone) return;
  const std::u16string wide = Widen(m_glyphSet.c_str());
  m_pPlacedObj->SetTextMode(m_glyphMode, wide.empty() ? nullptr : wide.c_str());
}

void Label::SetTextScaleIfTooBig(const KIV::GVector2& scale) {
  m_scaleIfTooBig = scale;
  // Tells a chosen scale from the default one, so that OnPlacedObjInit leaves the movie's own
  // scale alone when none was given.
  m_scaleChosen = true;
  if (CZL_ZEditText* edit = GetEditText()) edit->SetTextScale(scale.x, scale.y);
}

void Label::SetAutomaticScaleIfTooBig(bool on) {
  m_automaticScale = on;
  if (CZL_ZEditText* edit = GetEditText()) edit->SetShrinkToFit(on);
  if (m_pPlacedObj != nullptr) m_pPlacedObj->SetNoOverflowCheck(on);
}

void Label::SetScrollingSpeed(float speed) {
  // NaN and 0 both stop the scrolling. Otherwise the size and the sign are kept apart: -3 on a
  // vertical label gives speed 3 and kBackwardV.
  if (!(speed == speed) || speed == 0.0f) {
    m_speed = 0.0f;
    m_direction = kNone;
    return;
  }
  m_speed = speed > 0.0f ? speed : -speed;
  if (speed > 0.0f) {
    m_direction = m_vertical ? kForwardV : kForwardH;
  } else {
    m_direction = m_vertical ? kBackwardV : kBackwardH;
  }
}

void Label::SetVerticalScroll(bool vertical) {
  m_vertical = vertical;
  if (vertical) {
    // Only the axis turns, the sense stays, so this and SetScrollingSpeed may be called in either
    // order.
    if (m_direction == kForwardH) m_direction = kForwardV;
    if (m_direction == kBackwardH) m_direction = kBackwardV;
  } else {
    if (m_direction == kForwardV) m_direction = kForwardH;
    if (m_direction == kBackwardV) m_direction = kBackwardH;
  }
}

void Label::SetTextOffset(const KIV::GVector2& offset) {
  m_offset = offset;
  ResetTextMatrix();
}

void Label::ResetTextMatrix() {
  // Puts the text back at its offset, held in the matrix's translation row, and starts the wait
  // before scrolling again.
  m_textMatrix = KIV::GMatrix::IDENTITY;
  m_textMatrix.m[3][0] = m_offset.x;
  m_textMatrix.m[3][1] = m_offset.y;
  m_elapsed = 0.0f;
  m_endOfRun = false;
  if (m_pPlacedObj != nullptr) m_pPlacedObj->SetExtraMatrix(&m_textMatrix);
}

void Label::ApplyToPlacedObj() {
  Widget::ApplyToPlacedObj();
  Refresh();
}

void Label::OnPlacedObjInit() {
  if (CZL_ZEditText* edit = GetEditText()) {
    // Read once, before the chosen scale is applied; a later binding would otherwise record that
    // scale as the field's own size.
    if (!m_fontSizeKept) {
      m_fontSize[0] = edit->GetTextScale(0);
      m_fontSize[1] = edit->GetTextScale(1);
      m_fontSizeKept = true;
    }
    if (m_scaleChosen) edit->SetTextScale(m_scaleIfTooBig.x, m_scaleIfTooBig.y);
    edit->SetShrinkToFit(m_automaticScale);
    if (m_alignment >= 0) edit->SetHorizontalAlignment(m_alignment);
    m_pPlacedObj->SetExtraMatrix(&m_textMatrix);
    if (m_glyphMode != kGlyphModeNone) SetGlyphMode(m_glyphMode, m_glyphSet.c_str());
    // A label without a text of its own shows the one the movie gave the field.
    if (m_text.GetKey() == DataView::IModel::KeyOf(nullptr) && !m_text.HasText()) {
      TextLib::TextEntry& own = edit->GetDefaultEntry();
      if (!(own.GetKey() == DataView::IModel::KeyOf(nullptr)) || own.HasText()) m_text.Assign(own);
    }
    Refresh();
  }
  Widget::OnPlacedObjInit();
}

void Label::OnFrame(float dt) {
  // NaN is left out because one such step would spoil the sum for good. The time serves only the
  // wait: the text moves by the full speed per call, whatever dt is.
  if (m_elapsed < 100.0f && dt == dt) m_elapsed += dt;
  CZL_ZEditText* edit = GetEditText();
  if (edit == nullptr || m_direction == kNone || m_elapsed < m_waitTime) return;
  ZRect text;
  edit->GetTextBounds(&text, m_pPlacedObj, false);
  const ZRect& box = edit->GetTextBox();
  const bool horizontal = m_direction == kForwardH || m_direction == kBackwardH;
  // A field without room in the scrolling direction has nothing to scroll through.
  if ((horizontal && !(box.x1 - box.x0 > 0.0f)) || (!horizontal && !(box.y1 - box.y0 > 0.0f))) return;
  const float ox = m_offset.x, oy = m_offset.y;
  float& tx = m_textMatrix.m[3][0];
  float& ty = m_textMatrix.m[3][1];
  // The text where it rests, without the run's own translation: measured with it, the fit test
  // would see the moving text enter the field and stop it before the end of its run.
  const float L = text.x0 - (tx - ox), T = text.y0 - (ty - oy), W = text.x1 - text.x0, H = text.y1 - text.y0;
  const KIV::GMatrix& local = m_pPlacedObj->GetLocalMatrix();
  const float px = local.m[3][0], py = local.m[3][1];
  KIV::GMatrix full;
  m_pPlacedObj->GetMatrix(&full);
  const float wy = full.m[3][1];
  const float s = m_speed;
  // A text that ends short of the field's far edge stays at rest unless scrolling is forced: with
  // no offset, a text 150 wide from 0 in a box ending at 200 does not move.
  if (!m_forced) {
    if (horizontal && box.x1 - ox > ox + L + W) return;
    if (!horizontal && (box.y1 - box.y0) - oy > oy + T + H) return;
  }
  bool atEnd = false;
  switch (m_direction) {
    // With the clip at x = 0, a text 150 wide and speed 2, the run goes on at tx = -150 and ends
    // at -152, when the text has fully left on the left side.
    case kForwardH: atEnd = px > tx + W; break;
    case kBackwardH: atEnd = tx > W; break;
    case kForwardV: atEnd = py > wy + T - 2.0f * s + H; break;
    default: atEnd = wy + T + 2.0f * s > (box.y1 - box.y0) + box.y0 + py; break;
  }
  const int d = m_direction == kForwardH || m_direction == kForwardV ? 1 : -1;
  // The end takes two frames. The first announces it with 1 and leaves the text in place; the
  // second announces 0 and moves the text to the opposite side, whatever the end test then says.
  // The sign of d gives the direction.
  if (atEnd && !m_endOfRun) {
    m_endOfRun = true;
    IObject::Notify(1, d);
  } else if (m_endOfRun) {
    m_endOfRun = false;
    IObject::Notify(0, d);
    switch (m_direction) {
      // The text enters from the far edge: in a box 200 wide with L = 0, tx becomes 200. The
      // backward case puts the text's right edge at 0 instead.
      case kForwardH: tx = (box.x1 - box.x0) - L; break;
      case kBackwardH: tx = -L - W; break;
      case kForwardV: ty = (box.y1 - box.y0) - T; break;
      default: ty = -T - H; break;
    }
  } else {
    switch (m_direction) {
      case kForwardH: tx -= s; break;
      case kBackwardH: tx += s; break;
      case kForwardV: ty -= s; break;
      default: ty += s; break;
    }
  }
  m_pPlacedObj->SetExtraMatrix(&m_textMatrix);
}

namespace {
// Start-up objects: the identifiers exist before the program runs.
[[maybe_unused]] const bool g_labelIdsBuilt = (LabelClassId(), TextChangedId(), true);
}  // namespace

}  // namespace Widgets
