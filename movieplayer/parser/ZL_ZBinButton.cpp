/*
 * Turns button tags into button characters. ParseTag picks a read method by tag code, and the two
 * definition readers share ReadRecords before passing the same Kzf::Reader, now standing just past
 * the records, to the parser's action reader. A sound tag makes no button: it is attached to one
 * that already exists, so the definition has to be read first.
 */
#include "movieplayer/parser/ZL_ZBinButton.h"

#include "movieplayer/actions/ZL_ZBinAction.h"
#include "movieplayer/characters/ZL_ZButton.h"
#include "movieplayer/characters/ZL_ZButtonSound.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"

namespace {
ColorTransform ButtonRecordCx(Kzf::Reader& r) {
  KIV::int16 m[4], a[4];
  r.ColorTransformRecord(m, a);
  ColorTransform cx;
  cx.multRed = m[0];
  cx.multGreen = m[1];
  cx.multBlue = m[2];
  cx.multAlpha = m[3];
  cx.addRed = a[0];
  cx.addGreen = a[1];
  cx.addBlue = a[2];
  cx.addAlpha = a[3];
  return cx;
}
}  // namespace

// True means claimed, not read successfully: a damaged button tag is logged and still ends the
// search in CZL_ZBinParser::Dispatch.
bool CZL_ZBinButton::ParseTag(const Kzf::TagView& tag) {
  switch (tag.code) {
    case Kzf::kDefineButton: ReadButton(tag); return true;
    case Kzf::kDefineButton2: ReadButton2(tag); return true;
    case Kzf::kDefineButtonSound: ReadSound(tag); return true;
    default: return false;
  }
}

bool CZL_ZBinButton::ReadRecords(Kzf::Reader& r, CZL_ZButton* button, bool withColor) {
  for (;;) {
    const KIV::uint8 flags = r.U8();
    // Tested before the zero check, so that a failed read cannot pass for the end of the list.
    if (!r.Ok()) return false;
    if (flags == 0) return true;
    ZButtonRecord record;
    // The list ends on the whole byte, not on the mask: flags 0x10 still introduces a full record,
    // with mask 0.
    record.mask = flags & 0x0F;
    record.characterId = r.U16();
    record.depth = r.U16();
    record.matrix = r.Matrix();
    if (withColor) {
      record.colorTransform = ButtonRecordCx(r);
      record.hasColorTransform = 1;
    }
    // One check covers all fields of the record, so a partly read one is not added, while earlier
    // records stay on the button.
    if (!r.Ok()) return false;
    button->AddRecord(record);
  }
}

void CZL_ZBinButton::ReadButton(const Kzf::TagView& tag) {
  Kzf::Reader r(tag);
  const KIV::uint16 id = r.U16();
  CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager();
  if (!r.Ok() || id == 0) {
    ZPlayerLog().Error("%s: a DefineButton tag too short for its fields", m_pFile->GetName());
    return;
  }
  // The first definition of an id wins. Rewinding a timeline offers its tags again, and those
  // repeats end here without an error.
  if (characters == nullptr || characters->GetCharacter(id) != nullptr) return;
  auto* button = new CZL_ZButton(characters, id);
  if (!ReadRecords(r, button, false)) {
    ZPlayerLog().Error("%s: DefineButton %u ends inside its records", m_pFile->GetName(), id);
    return;
  }
  auto* actions = static_cast<CZL_ZBinAction*>(m_pParser->GetReader(CZL_ZBinParser::kActionReader));
  if (actions == nullptr) return;
  CZL_ZAction* chain = nullptr;
  actions->DoAction(r, &chain);
  button->SetStandardActions(chain);
}

void CZL_ZBinButton::ReadButton2(const Kzf::TagView& tag) {
  Kzf::Reader r(tag);
  const KIV::uint16 id = r.U16();
  const KIV::uint8 flags = r.U8();
  const KIV::uint16 offset = r.U16();
  CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager();
  if (!r.Ok() || id == 0) {
    ZPlayerLog().Error("%s: a DefineButton2 tag too short for its fields", m_pFile->GetName());
    return;
  }
  if (characters == nullptr || characters->GetCharacter(id) != nullptr) return;
  auto* button = new CZL_ZButton(characters, id);
  button->SetTrackAsMenu((flags & 1) != 0);
  if (!ReadRecords(r, button, true)) {
    ZPlayerLog().Error("%s: DefineButton2 %u ends inside its records", m_pFile->GetName(), id);
    return;
  }
  // Zero means no conditional actions. Any other value is not used to seek: the actions are read
  // from where the records ended.
  if (offset == 0) return;
  auto* actions = static_cast<CZL_ZBinAction*>(m_pParser->GetReader(CZL_ZBinParser::kActionReader));
  if (actions == nullptr) return;
  // Each record: its size (the list ends with the body instead), the two condition bytes, actions.
  while (r.Remaining() >= 4) {
    r.U16();
    const KIV::uint8 first = r.U8();
    const KIV::uint8 second = r.U8();
    auto* action = new CZL_ZButtonCondAction();
    // The top bit comes first: 0x81 sets conditions[0] and conditions[7]. The ninth condition is
    // the lowest bit of the second byte.
    for (int i = 0; i < 8; ++i) action->conditions[i] = (first >> (7 - i)) & 1;
    action->conditions[8] = second & 1;
    actions->DoAction(r, &action->actions);
    button->AddAction(action);
  }
}

void CZL_ZBinButton::ReadSound(const Kzf::TagView& tag) {
  CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager();
  auto* sound = new CZL_ZButtonSound();
  if (!sound->Read(tag, characters)) {
    ZPlayerLog().Error("%s: a DefineButtonSound tag too short for its fields", m_pFile->GetName());
    delete sound;
    return;
  }
  CZL_ZCharacter* character = sound->GetButton();
  // The kind is tested before the cast. The sound passes to the button when SetButtonSound accepts
  // it; otherwise it is still owned here and is deleted.
  if (character == nullptr || character->GetKind() != CZL_ZCharacter::kButton ||
      !static_cast<CZL_ZButton*>(character)->SetButtonSound(sound)) {
    delete sound;
  }
}
