/*
 * Turns display-list tags into changes to the tree of placed objects. ParseTag hands each tag to a
 * handler that reads and checks its fields before touching the tree, so a tag that is too short is
 * logged and changes nothing. The place handlers look for an object at the tag's depth in the
 * current timeline, then refresh, replace or create it. The parser holds the shared state: the
 * current timeline, its frame and whether a seek is running. A new object gets its character
 * first, then the tag's properties, and FinishNewObject comes last.
 */
#include "movieplayer/display/ZL_ZBinDisplayList.h"

#include <cctype>
#include <cstring>
#include <new>

#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/navigation/ZL_ZNavigationObj.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZMemoryPools.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"

namespace {

// PlaceObject2 reads its optional fields in ascending order of these bits. The move bit has no
// field of its own.
constexpr KIV::uint8 kPlaceMove = 0x01, kPlaceCharacter = 0x02, kPlaceMatrix = 0x04, kPlaceColor = 0x08,
                     kPlaceRatio = 0x10, kPlaceName = 0x20, kPlaceClipDepth = 0x40;

// Takes prefix (any case) off the front of *text.
bool Take(const char*& text, const char* prefix) {
  // text moves only after the whole prefix has matched, so a failed attempt leaves it for the next
  // one. A text shorter than the prefix fails at its terminating zero, which keeps the loop inside
  // the string.
  const char* p = text;
  for (const char* q = prefix; *q != '\0'; ++p, ++q) {
    if (std::toupper(static_cast<unsigned char>(*p)) != std::toupper(static_cast<unsigned char>(*q))) return false;
  }
  text = p;
  return true;
}

// An anchor prefix: one or two letters, at most one of T/B and one of L/R, then '_'.
bool TakeAnchor(const char*& text, ZPlaceOptions* o) {
  // "TL_door" and "LT_door" both give vertical 1, horizontal 1 and leave "door"; "T_door" sets the
  // vertical anchor alone. "TB_" fails on its second letter because the vertical slot is taken.
  int vertical = 0, horizontal = 0;
  const char* p = text;
  for (int i = 0; i < 2 && *p != '_'; ++i, ++p) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if ((c == 'T' || c == 'B') && vertical == 0) {
      vertical = c == 'T' ? 1 : 2;
    } else if ((c == 'L' || c == 'R') && horizontal == 0) {
      horizontal = c == 'L' ? 1 : 2;
    } else {
      return false;
    }
  }
  // After two letters the loop ends without looking at the next character, so the underscore is
  // tested here. A name that starts with an underscore stops the loop at once and is refused for
  // having no letter. The options are written only past this point.
  if (*p != '_' || (vertical == 0 && horizontal == 0)) return false;
  text = p + 1;
  if (vertical != 0) {
    o->hasVerticalAnchor = 1;
    o->verticalAnchor = static_cast<KIV::uint8>(vertical);
  }
  if (horizontal != 0) {
    o->hasHorizontalAnchor = 1;
    o->horizontalAnchor = static_cast<KIV::uint8>(horizontal);
  }
  return true;
}

// Each match overwrites the mask, so with several platform prefixes the last one counts.
bool TakePlatform(const char*& text, ZPlaceOptions* o) {
  static const struct {
    const char* prefix;
    KIV::uint8 mask;
  } kPlatforms[] = {{"PC_", 0x01}, {"X360_", 0x04}, {"PS3_", 0x08}, {"WII_", 0x10}, {"PSVITA_", 0x20}};
  for (const auto& p : kPlatforms) {
    if (Take(text, p.prefix)) {
      o->hasPlatformMask = 1;
      o->platformMask = p.mask;
      return true;
    }
  }
  return false;
}

// The record holds the four multipliers first, then the four additions, both in the order red,
// green, blue, alpha. Nothing is checked here: PlaceObject makes sure of 16 remaining bytes
// beforehand, and PlaceObject2 tests Ok() after its last field.
ColorTransform ReadColorTransform(Kzf::Reader& r) {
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

// Prefixes are stripped in passes until one pass takes nothing, so they may come in any order.
// "TL_HIDE_s_door" loses all three prefixes in the first pass, and the second finds none in
// "door". Each further pass needs at least one prefix taken, so the loop ends. Matching ignores
// case, and a null name counts as empty.
void CZL_ZBinDisplayList::ParsePlaceOptions(const char* name, ZPlaceOptions* o) {
  *o = ZPlaceOptions();
  const char* text = name != nullptr ? name : "";
  for (bool consumed = true; consumed;) {
    consumed = false;
    if (TakeAnchor(text, o)) consumed = true;
    if (TakePlatform(text, o)) consumed = true;
    if (Take(text, "O_")) {
      o->hasShadow = 1;
      o->shadow = 1;
      consumed = true;
    } else if (Take(text, "NS_")) {
      o->noShadowFlag = 1;
      consumed = true;
    }
    if (Take(text, "HIDE_") || Take(text, "H_")) {
      o->hasVisibility = 1;
      o->visible = 0;
      consumed = true;
    }
    if (Take(text, "n_")) {
      o->enable = 1;
      consumed = true;
    } else if (Take(text, "i_")) {
      o->enable = 1;
      o->enableUnbound = 1;
      consumed = true;
    }
    if (Take(text, "s_")) {
      o->skin = 1;
      consumed = true;
    }
  }
  o->name = text;
}

// Names count from 01 and slots from 0: "MOV_3D_03" gives slot 2, while endings 00 and 09 give -1.
// A plain "MOV_3D" ends in a letter and gives -1 too.
int CZL_ZBinDisplayList::Parse3DSlot(const char* fullName) {
  const std::size_t n = fullName != nullptr ? std::strlen(fullName) : 0;
  if (n < 2) return -1;
  const char a = fullName[n - 2], b = fullName[n - 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  const int number = (a - '0') * 10 + (b - '0');
  return number >= 1 && number <= 8 ? number - 1 : -1;
}

// True means the tag code belongs to this reader, even when the tag was malformed and only logged.
// False is returned just for codes not listed here.
bool CZL_ZBinDisplayList::ParseTag(const Kzf::TagView& tag) {
  switch (tag.code) {
    case Kzf::kShowFrame:
      ShowFrame(tag);
      return true;
    case Kzf::kPlaceObject:
      PlaceObject(tag);
      return true;
    case Kzf::kPlaceObject2:
      PlaceObject2(tag);
      return true;
    case Kzf::kRemoveObject: {
      Kzf::Reader r(tag);
      // This older form has a 16-bit field before the depth. It must be read to reach the depth,
      // but its value is not used.
      r.U16();
      const KIV::uint16 depth = r.U16();
      if (!r.Ok()) {
        ZPlayerLog().Error("%s: a RemoveObject tag too short for its fields", m_pFile->GetName());
      } else {
        RemoveObject(depth);
      }
      return true;
    }
    case Kzf::kRemoveObject2: {
      Kzf::Reader r(tag);
      const KIV::uint16 depth = r.U16();
      if (!r.Ok()) {
        ZPlayerLog().Error("%s: a RemoveObject2 tag too short for its fields", m_pFile->GetName());
      } else {
        RemoveObject(depth);
      }
      return true;
    }
    default:
      return false;
  }
}

void CZL_ZBinDisplayList::ShowFrame(const Kzf::TagView& tag) {
  Kzf::Reader r(tag);
  const KIV::uint32 number = r.U32();
  if (!r.Ok()) {
    ZPlayerLog().Error("%s: a ShowFrame tag without its frame number", m_pFile->GetName());
    return;
  }
  // The position is set from the number stored in the tag, not counted up.
  m_pParser->SetCurrentTimelineFrame(static_cast<KIV::uint16>(number));
}

// Without a current timeline the tags belong to the main movie. A timeline without an owner gives
// null, which makes NewObject place nothing.
CZL_ZDisplayList* CZL_ZBinDisplayList::TargetList() const {
  SpritePlayback* timeline = m_pParser->GetCurrentTimeline();
  if (timeline != nullptr) return timeline->owner != nullptr ? timeline->owner->GetDisplayList() : nullptr;
  return m_pFile->GetDisplayList();
}

// Null means the new object becomes a root of the display list.
CZL_ZPlacedObj* CZL_ZBinDisplayList::TargetParent() const {
  SpritePlayback* timeline = m_pParser->GetCurrentTimeline();
  return timeline != nullptr ? timeline->owner : nullptr;
}

// Returns the first sibling with the depth. NewObject does not check whether a depth is taken, so
// callers search here first and destroy what they replace; that keeps one object to a depth.
CZL_ZPlacedObj* CZL_ZBinDisplayList::FindAtDepth(SpritePlayback* timeline, KIV::uint16 depth) const {
  CZL_ZPlacedObj* first = nullptr;
  if (timeline != nullptr) {
    first = timeline->owner != nullptr ? timeline->owner->GetFirstChild() : nullptr;
  } else if (m_pFile->GetDisplayList() != nullptr) {
    first = m_pFile->GetDisplayList()->GetFirstRoot();
  }
  for (CZL_ZPlacedObj* o = first; o != nullptr; o = o->GetNextSibling()) {
    if (o->GetOwnDepth() == depth) return o;
  }
  return nullptr;
}

CZL_ZPlacedObj* CZL_ZBinDisplayList::NewObject(KIV::uint16 depth, CZL_ZCharacter* character) {
  CZL_ZDisplayList* list = TargetList();
  CZL_ZPlacedObj* parent = TargetParent();
  if (list == nullptr) return nullptr;
  if (!list->MayCreateObject()) {
    ZPlayerLog().Error("%s: more than %d placed objects: a place tag is ignored", m_pFile->GetName(),
                       CZL_ZDisplayList::kMaxObjects);
    return nullptr;
  }
  // The new object would sit one level below its parent, so the deepest level allowed is
  // kMaxTreeDepth - 1. Root objects have no parent and skip this test.
  if (parent != nullptr && parent->GetTreeDepth() + 1 >= CZL_ZDisplayList::kMaxTreeDepth) {
    ZPlayerLog().Error("%s: clips nested more than %d deep: a place tag is ignored", m_pFile->GetName(),
                       CZL_ZDisplayList::kMaxTreeDepth);
    return nullptr;
  }
  // Buttons are placed as navigation objects of the movie's pad navigation.
  CZL_ZPlacedObj* object = nullptr;
  CZL_ZFlashFile* file = list->GetFlashFile();
  if (character != nullptr && character->GetKind() == CZL_ZCharacter::kButton && file != nullptr) {
    object = CZL_ZNavigationObj::Create(depth, parent, file, file->GetNavigationManager());
  } else {
    object = CZL_ZPlacedObj::Create(depth, parent, list);
  }
  // The character must be set before FinishNewObject, since CreateBookMark finds the sprite
  // definition through it.
  if (object != nullptr) object->SetCharacter(character);
  return object;
}

void CZL_ZBinDisplayList::CreateBookMark(CZL_ZPlacedObj* object) {
  CZL_ZCharacter* character = object->GetCharacter();
  SpriteDefinition* definition = character != nullptr ? character->GetSpriteDefinition() : nullptr;
  // An existing playback is kept, so a second call does not reset a running timeline.
  if (definition == nullptr || object->GetPlayback() != nullptr) return;
  CZL_ZFlashFile* file = object->GetDisplayList() != nullptr ? object->GetDisplayList()->GetFlashFile() : nullptr;
  // The memory comes from a pool, so the playback is constructed in place. When no block is
  // available the object simply stays without a timeline.
  void* block = CZL_ZMemoryPools::AllocBlock(file != nullptr ? file->GetPools() : nullptr,
                                             CZL_ZMemoryPools::kSpriteBookmarks, sizeof(SpritePlayback));
  if (block == nullptr) return;
  auto* playback = new (block) SpritePlayback();
  playback->definition = definition;
  playback->owner = object;
  playback->Rewind();
  // The playback takes the nearest non-empty name, starting with the object itself: an unnamed
  // clip inside "menu" is called "menu". This is why the place options must be applied before this
  // runs.
  for (CZL_ZPlacedObj* o = object; o != nullptr; o = o->GetParent()) {
    if (o->GetName()[0] != '\0') {
      playback->name = o->GetName();
      break;
    }
  }
  object->SetPlayback(playback);
}

// Call this last, once the tag's properties are set. The bookmark comes first so that Init finds
// the playback already attached.
void CZL_ZBinDisplayList::FinishNewObject(CZL_ZPlacedObj* object) {
  CreateBookMark(object);
  // A seek initialises what it placed once it has reached its frame.
  if (!m_pParser->IsSeeking()) object->Init();
}

void CZL_ZBinDisplayList::PlaceObject(const Kzf::TagView& tag) {
  Kzf::Reader r(tag);
  const KIV::uint16 id = r.U16();
  const KIV::uint16 depth = r.U16();
  const KIV::GMatrix matrix = r.Matrix();
  if (!r.Ok()) {
    ZPlayerLog().Error("%s: a PlaceObject tag too short for its fields", m_pFile->GetName());
    return;
  }
  // A body longer than 28 bytes carries a colour transform, unless the matrix took those bytes.
  ColorTransform cx;
  bool hasColor = tag.length > 28;
  // The transform is eight 16-bit values, hence 16 bytes. The length test alone is not enough
  // because the matrix before it varies in size.
  if (hasColor && r.Remaining() < 16) {
    ZPlayerLog().Error("%s: a PlaceObject tag of %u bytes without room for its colour transform: placed without",
                       m_pFile->GetName(), tag.length);
    hasColor = false;
  }
  if (hasColor) cx = ReadColorTransform(r);
  CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager();
  CZL_ZCharacter* character = characters != nullptr ? characters->GetCharacter(id) : nullptr;
  // Checked before the tree is touched, so an undefined character leaves the object now at this
  // depth in place.
  if (character == nullptr) {
    ZPlayerLog().Error("%s: PlaceObject of character %u, which is not defined", m_pFile->GetName(), id);
    return;
  }
  SpritePlayback* timeline = m_pParser->GetCurrentTimeline();
  CZL_ZPlacedObj* object = FindAtDepth(timeline, depth);
  bool isNew = false;
  // Placing the same character again keeps the existing object and its playback; a different
  // character replaces it.
  if (object != nullptr && object->GetCharacter() == character) {
    object->Refresh();
  } else {
    if (object != nullptr) CZL_ZPlacedObj::Destroy(object);
    object = NewObject(depth, character);
    if (object == nullptr) return;
    isNew = true;
  }
  if (hasColor) object->SetColorTransform(cx);
  object->SetMatrix(matrix);
  if (isNew) FinishNewObject(object);
}

void CZL_ZBinDisplayList::PlaceObject2(const Kzf::TagView& tag) {
  Kzf::Reader r(tag);
  const KIV::uint8 flags = r.U8();
  const KIV::uint16 depth = r.U16();
  KIV::uint16 id = 0;
  KIV::GMatrix matrix = KIV::GMatrix::IDENTITY;
  ColorTransform cx;
  KIV::uint16 ratio = 0, clipDepth = 0;
  const char* name = nullptr;
  // Fields follow each other without padding or offsets, so each flagged one has to be read, in
  // this order, for the next to start at the right byte. One Ok() test after the last covers them
  // all.
  if (flags & kPlaceCharacter) id = r.U16();
  if (flags & kPlaceMatrix) matrix = r.Matrix();
  if (flags & kPlaceColor) cx = ReadColorTransform(r);
  if (flags & kPlaceRatio) ratio = r.U16();
  if (flags & kPlaceName) name = r.CountedString();
  if (flags & kPlaceClipDepth) clipDepth = r.U16();
  if (!r.Ok()) {
    ZPlayerLog().Error("%s: a PlaceObject2 tag too short for its fields", m_pFile->GetName());
    return;
  }
  CZL_ZCharacter* character = nullptr;
  if (flags & kPlaceCharacter) {
    CZL_ZCharacterMng* characters = m_pFile->GetCharacterManager();
    character = characters != nullptr ? characters->GetCharacter(id) : nullptr;
    if (character == nullptr) {
      ZPlayerLog().Error("%s: PlaceObject2 of character %u, which is not defined", m_pFile->GetName(), id);
      return;
    }
  }

  SpritePlayback* timeline = m_pParser->GetCurrentTimeline();
  CZL_ZPlacedObj* object = FindAtDepth(timeline, depth);
  if (timeline != nullptr && object != nullptr) {
    // An object placed at a later frame survived a rewind: its own place tag comes again later.
    const int current = timeline->currentFrame == SpritePlayback::kBeforeFirstFrame ? -1 : timeline->currentFrame;
    // current + 1 is the frame being built, because its ShowFrame has not come yet. With
    // currentFrame 4, an object placed at frame 9 is left alone, while one placed at frame 5 is
    // updated. Before the first frame, -1 makes this 0, matching the value stored for new objects
    // below.
    if (object->GetFramePlaced() > current + 1) return;
    // The timeline has now reached this object's place tag again, so RemoveObject may take it away
    // once more.
    object->SetKept(false);
  }

  bool isNew = false;
  if (character != nullptr) {
    // The move flag forces a replacement even for the same character; without it, only a different
    // character does. The new object inherits the old one's own matrix and colour transform, which
    // are copied out before Destroy ends the old object's life. Values carried by the tag itself
    // overwrite them further down.
    if (object != nullptr && ((flags & kPlaceMove) != 0 || object->GetCharacter() != character)) {
      CZL_ZPlacedObj* old = object;
      const bool oldMatrix = old->HasOwnMatrix(), oldColor = old->HasOwnColorTransform();
      const KIV::GMatrix oldLocal = old->GetLocalMatrix();
      const ColorTransform oldCx = old->GetOwnColorTransform();
      CZL_ZPlacedObj::Destroy(old);
      object = NewObject(depth, character);
      if (object == nullptr) return;
      if (oldMatrix) object->SetMatrix(oldLocal);
      if (oldColor) object->SetColorTransform(oldCx);
      isNew = true;
    } else if (object == nullptr) {
      object = NewObject(depth, character);
      if (object == nullptr) return;
      isNew = true;
    } else {
      // Same character and no move flag: the object stays and takes the tag's properties.
      object->Refresh();
    }
  } else if (object == nullptr) {
    return;
  }

  // Only flagged fields are applied, so a tag that just moves an object does not write its colour,
  // ratio or name.
  if (flags & kPlaceColor) object->SetColorTransform(cx);
  if (flags & kPlaceRatio) object->SetRatio(static_cast<KIV::int16>(ratio));
  if (name != nullptr) {
    ZPlaceOptions options;
    ParsePlaceOptions(name, &options);
    object->ApplyPlaceOptions(options);
    // The full name is searched, not the part left after the prefixes. Unlike the prefixes, this
    // match depends on case. A name without a valid slot number stores -1 and turns 3D off.
    if (std::strstr(name, "MOV_3D") != nullptr) {
      const int slot = Parse3DSlot(name);
      object->Set3DSlot(static_cast<KIV::int16>(slot));
      object->Set3D(slot >= 0);
    }
  }
  if (flags & kPlaceMatrix) object->SetMatrix(matrix);
  if (flags & kPlaceClipDepth) object->SetClipDepth(clipDepth);
  if (isNew) {
    const int current = m_pParser->GetTimelineFrame(timeline);
    // Stores the frame being built, not the last one shown: 5 while the timeline still stands at
    // 4, and 0 before the first ShowFrame. The rewind test above relies on this numbering.
    object->SetFramePlaced(current == CZL_ZBinParser::kBeforeFirstFrame ? 0 : current + 1);
    FinishNewObject(object);
  }
}

void CZL_ZBinDisplayList::RemoveObject(KIV::uint16 depth) {
  CZL_ZPlacedObj* object = FindAtDepth(m_pParser->GetCurrentTimeline(), depth);
  // A kept object survives removal until PlaceObject2 clears its mark. An empty depth is no error.
  if (object == nullptr || object->IsKept()) return;
  CZL_ZPlacedObj::Destroy(object);
}
