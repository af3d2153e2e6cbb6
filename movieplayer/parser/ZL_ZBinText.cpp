/*
 * Builds static and edit text characters from their tags and enters them in the movie's
 * dictionary. ParseTag picks ReadText or ReadEditText by tag code; ReadText in turn calls
 * ReadRecord once for each text record. The pattern is the same throughout: read the fields in
 * body order, check the reader once, and only then create or change an object. The movie supplies
 * the character manager and the text dictionary, while fonts come from the global UI::FontManager.
 */
#include "movieplayer/parser/ZL_ZBinText.h"

#include "genericlib/text/ZL_ZTextDictionary.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "movieplayer/texts/ZL_ZEditText.h"
#include "movieplayer/texts/ZL_ZText.h"
#include "ui/fonts/Font.h"
#include "ui/fonts/FontManager.h"

namespace {

// Flags of a static text record. They tell which optional fields are present; the order of the
// fields is set by ReadRecord, not by the bit values.
constexpr KIV::uint8 kRecordX = 0x01, kRecordY = 0x02, kRecordColour = 0x04, kRecordFont = 0x08;

// Flags of an edit text. Some announce a field in the body (font, colour, maximum length, layout,
// initial text), the others are plain options copied in ReadEditText.
constexpr KIV::uint16 kEditInitialText = 1u << 15, kEditWordWrap = 1u << 14, kEditMultiline = 1u << 13,
                      kEditPassword = 1u << 12, kEditReadOnly = 1u << 11, kEditColour = 1u << 10,
                      kEditMaxLength = 1u << 9, kEditFont = 1u << 8, kEditAutoSize = 1u << 6, kEditLayout = 1u << 5,
                      kEditNoSelect = 1u << 4, kEditBorder = 1u << 3, kEditOutlines = 1u << 0;

ZRect ToRect(const Kzf::Rect& r) { return ZRect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

bool CZL_ZBinText::ParseTag(const Kzf::TagView& tag) {
  // Both static text codes share one body layout. True is returned for a damaged body too, since
  // the tag was meant for this reader.
  if (tag.code == Kzf::kDefineText || tag.code == Kzf::kDefineText2) {
    ReadText(tag);
    return true;
  }
  if (tag.code == Kzf::kDefineEditText) {
    ReadEditText(tag);
    return true;
  }
  return false;
}

bool CZL_ZBinText::ReadRecord(Kzf::Reader& r, CZL_ZText* text, KIV::uint32 index) {
  ZTextRecord* record = text->GetRecord(index);
  const KIV::uint8 flags = r.U8();
  char fontName[Kzf::kShortStringSize] = {};
  const bool hasFont = (flags & kRecordFont) != 0;
  if (hasFont) r.CountedStringTo(fontName, sizeof fontName);
  // An absent field takes a fixed default, not the value of the record before it, so each record
  // can be read on its own.
  const KIV::uint32 colour = (flags & kRecordColour) != 0 ? r.Color() : 0xFFFFFFFFu;
  const KIV::int16 x = (flags & kRecordX) != 0 ? r.S16() : 0;
  const KIV::int16 y = (flags & kRecordY) != 0 ? r.S16() : 0;
  // The height has no flag of its own: it is present exactly when the font name is, but comes
  // after the colour and position.
  const KIV::int16 height = hasFont ? r.S16() : 0;
  r.U8();  // the glyph count
  char key[Kzf::kShortStringSize] = {};
  r.CountedStringTo(key, sizeof key);
  // Nothing is stored before this point, so a record cut short leaves the slot as
  // CreateTextRecords made it and the caller can trim it.
  if (!r.Ok() || record == nullptr) return false;
  CZL_ZTextDictionary* dictionary = m_pFile->GetTextDictionary();
  record->dictionary = dictionary;
  record->colour = colour;
  record->x = x;
  record->y = y;
  record->height = height;
  record->key = CObjectId(key);
  // The string is looked up once, while parsing. CZL_ZFlashFile::Close clears the characters
  // before it unloads this dictionary.
  record->text = dictionary != nullptr ? dictionary->GetString(record->key, 0) : nullptr;
  if (hasFont) {
    UI::FontManager* fonts = UI::FontManager::GetInstance();
    // A font already held by the slot is given back before the new one takes its place, keeping
    // gets and releases in balance.
    if (record->font != nullptr) fonts->ReleaseFont(record->font->GetId());
    record->font = fonts->GetFont(fontName);
  }
  return true;
}

void CZL_ZBinText::ReadText(const Kzf::TagView& tag) {
  Kzf::Reader r(tag);
  const KIV::uint16 id = r.U16();
  const Kzf::Rect bounds = r.RectRecord();
  const KIV::GMatrix matrix = r.Matrix();
  // These two bytes are read only to reach the record count.
  r.U8();
  r.U8();
  const KIV::uint16 count = r.U16();
  CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager();
  if (!r.Ok() || id == 0) {
    ZPlayerLog().Error("%s: a DefineText tag too short for its fields", m_pFile->GetName());
    return;
  }
  if (characters == nullptr || characters->GetCharacter(id) != nullptr) return;
  // The constructor enters the text in the dictionary, which is why the returns below can drop the
  // local pointer.
  auto* text = new CZL_ZText(characters, id);
  text->SetBounds(ToRect(bounds));
  text->SetTextMatrix(matrix);
  // As in shapes, the stored count is one more than the records. A count of 0 or 1 leaves a text
  // with bounds and matrix but no records.
  if (count < 2) return;
  KIV::uint32 wanted = count - 1u;
  // A count above what the body holds is cut to the records it can hold.
  const KIV::uint32 room = static_cast<KIV::uint32>(r.Remaining() / kMinRecordSize);
  // With 23 bytes left and at least 5 for a record, no more than 4 slots are made, whatever the
  // count announces.
  if (wanted > room) wanted = room;
  if (!text->CreateTextRecords(wanted)) {
    ZPlayerLog().Error("%s: no room for the %u records of text %u", m_pFile->GetName(), wanted, id);
    return;
  }
  KIV::uint32 read = 0;
  while (read < wanted && ReadRecord(r, text, read)) ++read;
  // Compared with the announced count, not with wanted, so a count cut down above is reported as
  // well.
  if (read < count - 1u) {
    ZPlayerLog().Warning("%s: text %u announces %u records, its body holds %u", m_pFile->GetName(), id, count - 1u,
                         read);
    text->TrimTextRecords(read);
  }
}

void CZL_ZBinText::ReadEditText(const Kzf::TagView& tag) {
  Kzf::Reader r(tag);
  const KIV::uint16 id = r.U16();
  const Kzf::Rect bounds = r.RectRecord();
  const KIV::uint16 flags = r.U16();
  char fontName[Kzf::kShortStringSize] = {};
  if ((flags & kEditFont) != 0) {
    r.CountedStringTo(fontName, sizeof fontName);
    // This height and the maximum length below are read just to stay in step with the body.
    r.U16();  // the font height
  }
  const bool hasColour = (flags & kEditColour) != 0;
  const KIV::uint32 colour = hasColour ? r.Color() : CZL_ZEditText::kWhite;
  if ((flags & kEditMaxLength) != 0) r.U16();
  CZL_ZEditText::Options options;
  // Without a layout block the alignment is 0 and the margins keep the defaults of Options.
  KIV::uint8 alignment = 0;
  if ((flags & kEditLayout) != 0) {
    alignment = r.U8();
    options.leftMargin = r.S16();
    options.rightMargin = r.S16();
    options.indent = r.S16();
    options.leading = r.S16();
  }
  char name[Kzf::kShortStringSize] = {};
  r.CountedStringTo(name, sizeof name);
  char initial[Kzf::kShortStringSize] = {};
  if ((flags & kEditInitialText) != 0) r.CountedStringTo(initial, sizeof initial);
  // One check covers all reads above; no character exists yet, so there is nothing to undo.
  if (!r.Ok() || id == 0) {
    ZPlayerLog().Error("%s: a DefineEditText tag (character %u) too short for its fields", m_pFile->GetName(), id);
    return;
  }
  CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager();
  if (characters == nullptr || characters->GetCharacter(id) != nullptr) return;
  options.wordWrap = (flags & kEditWordWrap) != 0;
  options.multiline = (flags & kEditMultiline) != 0;
  options.password = (flags & kEditPassword) != 0;
  options.readOnly = (flags & kEditReadOnly) != 0;
  options.autoSize = (flags & kEditAutoSize) != 0;
  options.noSelect = (flags & kEditNoSelect) != 0;
  options.border = (flags & kEditBorder) != 0;
  options.useOutlines = (flags & kEditOutlines) != 0;
  auto* text = new CZL_ZEditText(characters, id);
  text->SetTextBounds(ToRect(bounds));
  text->SetOptions(options);
  if ((flags & kEditFont) != 0) {
    text->SetFont(fontName);
    // SetFont may leave no font, hence the test. The line height is passed back unchanged, so the
    // call serves to set the vector.
    if (UI::Font* font = text->GetFont()) font->SetLineHeight(font->GetLineHeight(), KIV::GVector2{2.0f, 2.0f});
  }
  // Without a colour field SetColor is not called, and the text keeps the colour its constructor
  // gave it.
  if (hasColour) text->SetColor(colour, 0);
  text->SetAlignmentByte(alignment);
  text->SetInitialText((flags & kEditInitialText) != 0 ? CObjectId(initial) : CObjectId());
}
