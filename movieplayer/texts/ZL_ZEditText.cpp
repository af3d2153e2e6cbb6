/*
 * Turns a text definition into drawable texts for the placed objects that use it. An object's
 * entry is resolved through the dictionary, its colour markers fill the colour table held here,
 * and GetGfxText builds a drawable on first need and stores it on the object. PostFrame must run
 * before Draw, since Draw uses only the stored drawable and makes none. Modes 0 and 1 give an
 * object a drawable of its own; modes 2 and 3 share static ones from a list that this class owns.
 * Ray, point and middle-point queries use the definition's fixed rectangle, while GetTextBounds
 * measures the drawable.
 */
#include "movieplayer/texts/ZL_ZEditText.h"

#include <string_view>

#include "genericlib/text/ZL_ZTextDictionary.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayer.h"
#include "movieplayer/skins/ISkinManager.h"
#include "movieplayer/skins/ZL_ZColorTable.h"
#include "movieplayer/texts/ZL_ZGfxText.h"
#include "movieplayer/texts/ZL_ZText.h"
#include "ui/fonts/Font.h"
#include "ui/fonts/FontManager.h"
#include "ui/render/Renderer.h"

namespace {

// Follows manager, file and player and gives null as soon as one is absent, so callers have a
// single result to test.
CZL_ZPlayer* PlayerOf(CZL_ZCharacterMng* manager) {
  CZL_ZFlashFile* file = manager != nullptr ? manager->GetFlashFile() : nullptr;
  return file != nullptr ? file->GetPlayer() : nullptr;
}

// A colour of the colour table (bytes red, green, blue, alpha) as a text colour (blue, green, red,
// alpha).
KIV::uint32 SwapRedBlue(KIV::uint32 c) { return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu); }

// The drawable text is the instance's own unless it is one of the edit text's static texts.
void FreeOwnGfxText(CZL_ZGfxText* text) {
  // Static texts stay in the edit text's list and may be shown by several objects; freeing one
  // here would leave dangling pointers in both.
  if (text == nullptr || text->GetKind() == CZL_ZGfxText::kStatic) return;
  text->Reset();
  CZL_ZGfxText::FreeGfxText(text);
}

}  // namespace

CZL_ZEditText* CZL_ZCharacter::AsEditText(CZL_ZCharacter* character) {
  return character != nullptr && character->GetKind() == kEditText ? static_cast<CZL_ZEditText*>(character) : nullptr;
}

CZL_ZEditText::CZL_ZEditText(CZL_ZCharacterMng* manager, KIV::uint32 id) : CZL_ZCharacter(manager, id, kEditText) {
  CZL_ZFlashFile* file = manager != nullptr ? manager->GetFlashFile() : nullptr;
  // The dictionary is borrowed from the file; the destructor does not free it.
  m_pDictionary = file != nullptr ? file->GetTextDictionary() : nullptr;
}

CZL_ZEditText::~CZL_ZEditText() {
  while (m_pStaticTexts != nullptr) {
    // The link is read before the node is freed, as it lives inside the node.
    CZL_ZGfxStaticText* next = m_pStaticTexts->GetNextStatic();
    CZL_ZGfxText::FreeGfxText(m_pStaticTexts);
    m_pStaticTexts = next;
  }
  ReleaseFont();
  m_iColorCount = 0;
}

// Undoes SetFont and RegisterGlyphCacheUser. The font pointer is cleared last because both the
// player's table and the font manager are addressed through it. A second call finds no font and
// returns.
void CZL_ZEditText::ReleaseFont() {
  if (m_pFont == nullptr) return;
  // The flag pairs each AddUser with one RemoveUser; without it, a font that was never registered
  // would lower the cache's user count.
  if (m_bCacheUser != 0 && m_pGlyphCache != nullptr) m_pGlyphCache->RemoveUser();
  m_bCacheUser = 0;
  if (m_pGlyphCache != nullptr) {
    if (CZL_ZPlayer* player = PlayerOf(m_pManager)) player->ReleaseFontTable(m_pFont);
  }
  m_pGlyphCache = nullptr;
  if (UI::FontManager* fonts = UI::FontManager::GetInstance()) fonts->ReleaseFont(m_pFont->GetId());
  m_pFont = nullptr;
}

void CZL_ZEditText::SetFont(const char* name) {
  UI::FontManager* fonts = UI::FontManager::GetInstance();
  // The new font is fetched before the old one is released, so choosing the same font again does
  // not give it up in between. A null, empty or unknown name leaves the text without a font.
  UI::Font* font = name != nullptr && *name != 0 && fonts != nullptr ? fonts->GetFont(name) : nullptr;
  ReleaseFont();
  m_pFont = font;
  if (font == nullptr) return;
  if (CZL_ZPlayer* player = PlayerOf(m_pManager)) m_pGlyphCache = player->AcquireFontTable(font);
}

void CZL_ZEditText::RegisterGlyphCacheUser() {
  if (m_bCacheUser != 0 || m_pGlyphCache == nullptr || m_pFont == nullptr) return;
  m_pGlyphCache->AddUser();
  m_bCacheUser = 1;
}

// An index below the count overwrites; a higher one appends at the next free slot, not at the
// index itself. With one colour stored, index 5 fills slot 1. Indices outside the table are
// ignored.
void CZL_ZEditText::SetColor(KIV::uint32 colour, int index) {
  if (index < 0 || index >= kMaxColors) return;
  if (index < m_iColorCount) {
    m_colors[index] = colour;
  } else if (m_iColorCount < kMaxColors) {
    m_colors[m_iColorCount++] = colour;
  }
}

void CZL_ZEditText::SetAlignmentByte(KIV::uint8 alignment) {
  // Codes 1 and 2 trade places; any other byte becomes 0.
  m_iHAlign = alignment == 1 ? 2 : (alignment == 2 ? 1 : 0);
}

// Reads names enclosed between two marker characters and stores one colour for each marker from
// slot 1 on, slot 0 being the base colour. In a text with "Gold" and then "Default" between
// markers, slot 1 gets the table's colour for Gold and slot 2 the base.
void CZL_ZEditText::ResolveColorMarkers(const char16_t* text, const CZL_ZColorTable* dictionary) {
  if (text == nullptr) return;
  const KIV::uint32 base = m_colors[0];
  int marker = 0;
  const char16_t* p = text;
  while (*p != 0) {
    if (*p != ZTextLayout::kMarker) {
      ++p;
      continue;
    }
    ++p;
    char name[kMaxMarkerName + 1] = {};
    int length = 0;
    bool useDefault = false;
    // The name ends in one of three ways: at its closing mark, at the end of the text, or when it
    // grows too long. The last two discard the name and use the base colour.
    for (;;) {
      if (*p == 0) {
        useDefault = true;
        break;
      }
      if (*p == ZTextLayout::kMarker) {
        ++p;
        break;
      }
      if (length == kMaxMarkerName) {
        // A sixteenth character: the scan goes on after it, so the name's closing mark opens a marker.
        useDefault = true;
        ++p;
        break;
      }
      // Characters from 0x100 up do not fit a narrow name and are replaced by a question mark.
      name[length++] = static_cast<char>(*p < 0x100 ? *p : '?');
      ++p;
    }
    KIV::uint32 colour = base;
    if (!useDefault && std::string_view(name) != "Default" && dictionary != nullptr) {
      KIV::uint32 found = 0;
      // Table and text order their bytes differently: 0xFF0000C8, a red of 200, becomes
      // 0xFFC80000. A name that is not found keeps the base colour.
      if (dictionary->Find(CObjectId(name), &found)) colour = SwapRedBlue(found);
    }
    // Markers beyond the table are still parsed, but their colours are dropped.
    if (marker + 1 < kMaxColors) SetColor(colour, marker + 1);
    ++marker;
  }
}

const CZL_ZColorTable* CZL_ZEditText::ColorDictionary() const {
  CZL_ZPlayer* player = PlayerOf(m_pManager);
  return player != nullptr ? &player->GetColorTable() : nullptr;
}

TextLib::TextEntry* CZL_ZEditText::GetEntry(CZL_ZPlacedObj* object) {
  TextLib::TextEntry* entry = object != nullptr ? object->GetTextEntry() : nullptr;
  // Objects without an entry of their own share this default one.
  return entry != nullptr ? entry : &m_defaultEntry;
}

const char16_t* CZL_ZEditText::ResolveText(CZL_ZPlacedObj* object) {
  TextLib::TextEntry* entry = GetEntry(object);
  // Parameters are substituted into the dictionary text first.
  if (!entry->GetParams().IsEmpty()) entry->BuildDisplayText(m_pDictionary, CObjectId());
  const char16_t* text = entry->Resolve(m_pDictionary);
  // The markers are read from the final text, after substitution, so that the slots match the
  // markers that will be drawn. This rewrites m_colors even when the caller wants only the text.
  ResolveColorMarkers(text, ColorDictionary());
  return text;
}

CZL_ZGfxStaticText* CZL_ZEditText::FindStaticText(const char16_t* text) const {
  for (CZL_ZGfxStaticText* s = m_pStaticTexts; s != nullptr; s = s->GetNextStatic()) {
    const char16_t* shown = s->GetText();
    // Comparing pointers first spares the character comparison and is also the only way a null
    // text can match.
    if (shown == text) return s;
    if (shown == nullptr || text == nullptr) continue;
    if (std::u16string_view(shown) == std::u16string_view(text)) return s;
  }
  return nullptr;
}

CZL_ZGfxStaticText* CZL_ZEditText::CreateStaticText(const char16_t* text, KIV::uint8 anchor) {
  CZL_ZGfxStaticText* s = CZL_ZGfxStaticText::Create();
  if (s == nullptr) return nullptr;
  s->Attach(this);
  if (m_pStaticTexts == nullptr) {
    m_pStaticTexts = s;
  } else {
    CZL_ZGfxStaticText* last = m_pStaticTexts;
    while (last->GetNextStatic() != nullptr) last = last->GetNextStatic();
    // New texts go to the end, so the list keeps the order of creation; from here on the
    // destructor frees them.
    last->SetNextStatic(s);
  }
  s->Reset();
  s->SetText(text, VerticalTextAlignFromAnchor(anchor));
  return s;
}

CZL_ZGfxText* CZL_ZEditText::GetGfxText(CZL_ZPlacedObj* object) {
  if (object == nullptr) return nullptr;
  // A stored drawable is returned as it is, even if the text has changed since; bringing it up to
  // date is left to RefreshText.
  if (CZL_ZGfxText* cached = object->GetGfxText()) return cached;
  const char16_t* text = ResolveText(object);
  const KIV::int32 v = VerticalTextAlignFromAnchor(object->GetVerticalAnchor());
  CZL_ZGfxText* made = nullptr;
  switch (object->GetTextMode()) {
    case 0: made = CZL_ZGfxSemistaticText::Create(); break;
    case 1: {
      CZL_ZGfxDynamicText* dynamic = CZL_ZGfxDynamicText::Create();
      // The cache is null as long as SetFont has not obtained a table.
      if (dynamic != nullptr) dynamic->SetGlyphCache(m_pGlyphCache);
      made = dynamic;
      break;
    }
    case 2:
    case 3: {
      CZL_ZGfxStaticText* s = FindStaticText(text);
      if (s == nullptr) s = CreateStaticText(text, object->GetVerticalAnchor());
      object->SetGfxText(s);
      return s;
    }
    default: object->SetGfxText(nullptr); return nullptr;
  }
  // A heap that cannot give a drawable text leaves the instance without text.
  if (made == nullptr) return nullptr;
  made->Attach(this);
  made->Reset();
  made->SetText(text, v);
  object->SetGfxText(made);
  return made;
}

void CZL_ZEditText::RefreshText(CZL_ZPlacedObj* object) {
  if (object == nullptr) return;
  TextLib::TextEntry* entry = GetEntry(object);
  // Runs before the change test, so an object without a drawable gets one even when nothing is
  // marked as changed.
  CZL_ZGfxText* text = GetGfxText(object);
  if (!entry->IsTextChanged() && (object->GetFlags4() & CZL_ZPlacedObj::kTextChanged) == 0) return;
  const char16_t* shown = ResolveText(object);
  const KIV::int32 v = VerticalTextAlignFromAnchor(object->GetVerticalAnchor());
  const KIV::uint8 mode = object->GetTextMode();
  if (mode == 2 || mode == 3) {
    // Only searches: a text not yet in the list leaves the object with null, and the next
    // GetGfxText creates it. The old drawable is freed only if it is the object's own, as after a
    // change from mode 0 or 1.
    CZL_ZGfxStaticText* found = FindStaticText(shown);
    if (text != found) FreeOwnGfxText(text);
    text = found;
  } else if (mode <= 1) {
    if (text != nullptr) text->SetText(shown, v);
  }
  object->SetGfxText(text);
  // Both marks are cleared only once the new text is in place; either one alone is enough to cause
  // a refresh.
  entry->ClearTextChanged();
  object->SetTextChanged(false);
  object->MarkBoundsDirtyUp();
}

ZRect* CZL_ZEditText::GetTextBounds(ZRect* out, CZL_ZPlacedObj* object, bool localOnly) {
  if (out == nullptr) return nullptr;
  *out = ZRect();
  CZL_ZGfxText* text = GetGfxText(object);
  if (text != nullptr) text->GetBounds(out);
  // An object without text yields the default rectangle. Local callers stop here, before any
  // matrix is applied.
  if (localOnly || object == nullptr) return out;
  if (object->Is3D()) {
    *out = ZTextGeometry::MapByScaleAndTranslation(*out, object->GetLocalMatrix());
  } else {
    // The world matrix is brought up to date before it is read; the 3D branch maps by the local
    // matrix instead.
    object->ComputeWorldMatrix();
    *out = ZTextGeometry::MapByScaleAndTranslation(*out, object->GetWorldMatrix());
  }
  return out;
}

void CZL_ZEditText::PostFrame(CZL_ZPlacedObj* object) {
  // A hidden object keeps its change marks, so its new text is picked up once it is visible again.
  if (object != nullptr && object->IsVisible()) RefreshText(object);
}

void CZL_ZEditText::Draw(CZL_ZPlacedObj* object) {
  CZL_ZGfxText* text = object != nullptr ? object->GetGfxText() : nullptr;
  if (text == nullptr) return;
  const ColorTransform& effective = object->GetEffectiveColorTransform();
  // The shadow is drawn first so that the text covers it. It is the same text moved by the font's
  // offset, with its colour multiplied to black and its alpha kept, so both fade together.
  if ((object->GetFlags2() & CZL_ZPlacedObj::kShadow) != 0 && m_pFont != nullptr) {
    KIV::GMatrix shift = KIV::GMatrix::IDENTITY;
    shift.m[3][0] = m_pFont->GetMovieValue().x;
    shift.m[3][1] = m_pFont->GetMovieValue().y;
    KIV::GMatrix m;
    shift.Multiply(m, object->GetRenderMatrix());
    ColorTransform black;
    black.multRed = black.multGreen = black.multBlue = 0;
    black.multAlpha = effective.multAlpha;
    text->Draw(m, true, black, nullptr);
  }
  UI::ColorTransform record;
  const UI::ColorTransform* extra = nullptr;
  ISkinManager* skin = object->GetSkin() != nullptr ? object->GetSkin() : ISkinManager::GetDefaultSkin();
  // A colour transform on the object takes precedence; the skin's colours are asked for only
  // without one.
  if ((object->GetFlags1() & CZL_ZPlacedObj::kColorNotIdentity) != 0) {
    record.kind = UI::ColorTransform::kTint;
    // 256 stands for one in the integer transform, so a multiplier of 128 becomes 0.5.
    record.tint[0].Set(effective.multRed / 256.0f, effective.multGreen / 256.0f, effective.multBlue / 256.0f,
                       effective.multAlpha / 256.0f);
    record.tint[1].Set(effective.addRed / 256.0f, effective.addGreen / 256.0f, effective.addBlue / 256.0f,
                       effective.addAlpha / 256.0f);
    extra = &record;
  } else if ((object->GetFlags3() & CZL_ZPlacedObj::kSkinned) != 0 && skin != nullptr) {
    record.kind = UI::ColorTransform::kMaskColors;
    // White is the starting value for entries the skin leaves alone.
    for (KIV::GColor& c : record.colors) c = KIV::GColor(255, 255, 255, 255);
    skin->GetColors(&record);
    extra = &record;
  }
  text->Draw(object->GetRenderMatrix(), false, effective, extra);
}

bool CZL_ZEditText::Intersection(const KIV::GMatrix& matrix, const KIV::GVector3& origin,
                                 const KIV::GVector3& direction, KIV::GVector3* out) {
  // Tests the definition's rectangle, so a hit does not depend on how much text is currently
  // shown.
  return ZTextGeometry::RayHitsRect(m_bounds, matrix, origin, direction, out);
}

bool CZL_ZEditText::Intersection(CZL_ZPlacedObj* object, const KIV::GVector3& origin, const KIV::GVector3& direction,
                                 KIV::GVector3* out) {
  if (object == nullptr) return false;
  object->ComputeWorldMatrix();
  return Intersection(object->GetWorldMatrix(), origin, direction, out);
}

bool CZL_ZEditText::IsPointInside(CZL_ZPlacedObj* object, const KIV::GVector2& point) {
  if (object == nullptr) return false;
  object->ComputeWorldMatrix();
  return ZTextGeometry::PointInRect(m_bounds, object->GetWorldMatrix(), point);
}

void CZL_ZEditText::GetMiddlePoint(const KIV::GMatrix& matrix, KIV::GVector3* out) {
  ZTextGeometry::MiddlePoint(m_bounds, matrix, out);
}

void CZL_ZEditText::GetMiddlePoint(CZL_ZPlacedObj* object, KIV::GVector3* out) {
  // Without an object, out keeps whatever the caller had in it.
  if (object == nullptr) return;
  object->ComputeWorldMatrix();
  GetMiddlePoint(object->GetWorldMatrix(), out);
}

void CZL_ZEditText::GetBounds(CZL_ZPlacedObj* object, ZRect* out, const KIV::GMatrix* extra) {
  // Hands over the fixed rectangle as well; a caller that needs the extent of the current text
  // uses GetTextBounds.
  CommonBounds(object, m_bounds, out, extra);
}
