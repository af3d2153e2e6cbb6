/*
 * Implements the node of the display tree: its place among its siblings, its inherited state, its
 * cached transforms and its passes. Own flags hold what was set on the object, and effective flags
 * combine them with the parent's, pushed down whenever either changes. Matrices and colours work
 * the other way: a setter marks the subtree dirty, and the Compute methods later pull clean
 * results from the parent. Create and Destroy take objects from and return them to the memory
 * pools; Init binds an object to the program, and Clear undoes that and removes its children. The
 * widget helpers at the end match names and feed matrices to bound objects by pointer.
 */
#include "movieplayer/display/ZL_ZPlacedObj.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <vector>

#include "genericlib/math/CameraMath.h"
#include "genericlib/qa/OfficialQAMode.h"
#include "movieplayer/characters/ZL_ZSprite.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_ZMemoryPools.h"
#include "movieplayer/texts/ZL_ZEditText.h"
#include "movieplayer/texts/ZL_ZGfxText.h"
#include "movieplayer/views/IZL_ZInterfaceA.h"
#include "movieplayer/views/IZL_ZInterfaceR.h"
#include "movieplayer/views/ZL_ZView.h"

namespace {
int g_qaObjects = -1;  // -1: not decided yet

// Ignores case. A text shorter than the prefix fails at its terminator, so nothing is read past
// its end. The casts are needed because toupper is undefined for negative char values.
bool NameStartsWith(const char* text, const char* prefix) {
  if (text == nullptr) return false;
  for (; *prefix != '\0'; ++text, ++prefix) {
    if (std::toupper(static_cast<unsigned char>(*text)) != std::toupper(static_cast<unsigned char>(*prefix))) {
      return false;
    }
  }
  return true;
}

// Compares exactly, without a tolerance: the smallest change counts as a new matrix.
bool SameMatrix(const KIV::GMatrix& a, const KIV::GMatrix& b) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (a.m[r][c] != b.m[r][c]) return false;
    }
  }
  return true;
}

// a x b (a applied first).
KIV::GMatrix Product(const KIV::GMatrix& a, const KIV::GMatrix& b) {
  KIV::GMatrix out;
  a.Multiply(out, b);
  return out;
}

// Create and Destroy both find their pools this way, so the list must still lead to the same file
// when the object is destroyed.
CZL_ZMemoryPools* PoolsOf(CZL_ZDisplayList* list) {
  CZL_ZFlashFile* file = list != nullptr ? list->GetFlashFile() : nullptr;
  return file != nullptr ? file->GetPools() : nullptr;
}
}  // namespace

const KIV::CObjectId CZL_ZPlacedObj::kEnabledEvent("FlinxActionPlacedObjEnabled");
const KIV::CObjectId CZL_ZPlacedObj::kDisabledEvent("FlinxActionPlacedObjDisabled");

void CZL_ZPlacedObj::SetQAObjectsEnabled(bool on) { g_qaObjects = on ? 1 : 0; }

// Decides on the first call and keeps the answer, unless SetQAObjectsEnabled has set it already.
// In QA mode the objects are on unless the ini entry turns them off; outside it they are off and
// the ini is not read.
bool CZL_ZPlacedObj::AreQAObjectsEnabled() {
  if (g_qaObjects < 0) {
    bool on = true;
    if (IsOfficialQAMode(true)) {
      DebugIni.GetBool("CONFIG", "ENABLE_UI_QA_OBJECTS", on);
    } else {
      on = false;
    }
    g_qaObjects = on ? 1 : 0;
  }
  return g_qaObjects != 0;
}

CZL_ZPlacedObj::CZL_ZPlacedObj(KIV::uint16 depth, CZL_ZPlacedObj* parent, CZL_ZDisplayList* list) {
  // Must come first, as it would wipe the list, depth and root head set below. Link then needs all
  // three.
  Reset();
  m_pDisplayList = list;
  m_uDepth = depth;
  m_ppRootList = list != nullptr ? list->GetRootListHead() : nullptr;
  m_uTextMode = list != nullptr && list->HasStaticTexts() ? 2 : 0;
  if (list != nullptr) list->CountObject(1);
  Link(parent);
  // Link places by depth alone. A new object has layer 0 and may have landed behind a sibling of a
  // higher layer, which this puts right.
  SortByLayer();
}

CZL_ZPlacedObj::~CZL_ZPlacedObj() {
  // After Destroy this is a second Clear, which finds no children, links or playback left.
  CZL_ZPlacedObj::Clear();
  if (m_pDisplayList != nullptr) m_pDisplayList->CountObject(-1);
}

// Returns null when no block is to be had. Otherwise the new object is already linked into its
// parent or the root list.
CZL_ZPlacedObj* CZL_ZPlacedObj::Create(KIV::uint16 depth, CZL_ZPlacedObj* parent, CZL_ZDisplayList* list) {
  void* block = CZL_ZMemoryPools::AllocBlock(PoolsOf(list), CZL_ZMemoryPools::kPlacedObjects, sizeof(CZL_ZPlacedObj));
  if (block == nullptr) return nullptr;
  return new (block) CZL_ZPlacedObj(depth, parent, list);
}

void CZL_ZPlacedObj::Destroy(CZL_ZPlacedObj* object) {
  if (object == nullptr) return;
  // The pools and the kind of pool are read now, because the object can't be asked once its
  // destructor has run.
  CZL_ZMemoryPools* pools = PoolsOf(object->m_pDisplayList);
  // Button instances come from the navigation objects' pool.
  const CZL_ZMemoryPools::Pool pool =
      object->AsNavigationObj() != nullptr ? CZL_ZMemoryPools::kNavigationObjects : CZL_ZMemoryPools::kPlacedObjects;
  object->Clear();
  object->~CZL_ZPlacedObj();
  CZL_ZMemoryPools::FreeBlock(pools, pool, object);
}

// Overwrites pointers without freeing or unlinking anything, so it suits only an object that holds
// nothing yet.
void CZL_ZPlacedObj::Reset() {
  static const char kEmpty[] = "";
  m_pName = kEmpty;
  m_pCharacter = nullptr;
  m_iCharacterId = 0;
  m_uDepth = 0;
  // The dirty flags start set so that the first Compute calls do their work. The effective flags
  // start as they must be for an enabled, visible object without a parent; the Update methods
  // compare against them.
  m_uFlags1 = kWorldDirty | kRenderDirty;
  m_uFlags2 = kEffectiveVisible | kEffectiveEnable | kColorDirty;
  m_uFlags3 = kOwnEnable | kOwnVisible | kBoundsDirty;
  m_uFlags4 = 0;
  m_iRatio = 0;
  m_uClipDepth = 0;
  m_uSpare = 0;
  m_pDisplayList = nullptr;
  m_local = KIV::GMatrix::IDENTITY;
  m_world = KIV::GMatrix::IDENTITY;
  m_ownColor = ColorTransform();
  m_effectiveColor = ColorTransform();
  m_pExtraMatrix = nullptr;
  m_pExternalColor = nullptr;
  m_uVerticalAnchor = 0;
  m_uHorizontalAnchor = 0;
  m_uTextMode = 0;
  // Every bit set: the object is not restricted to a platform until options say so.
  m_uPlatformMask = 0xFF;
  m_uEnableUnbound = 0;
  m_pCallback = nullptr;
  m_pFrameListener = nullptr;
  m_pRegister = nullptr;
  m_pDraw = nullptr;
  m_pSkin = nullptr;
  m_iFramePlaced = kNotPlaced;
  m_pParent = nullptr;
  m_pFirstChild = nullptr;
  m_pNext = nullptr;
  m_pPrev = nullptr;
  m_ppRootList = nullptr;
  m_pTextEntry = nullptr;
  m_pText = nullptr;
  m_pPlayback = nullptr;
  m_pBehaviourMatrix = nullptr;
  m_p3DMatrix = nullptr;
  m_iLayer = 0;
  m_i3DSlot = -1;
  m_render = KIV::GMatrix::IDENTITY;
  m_bounds = ZRect();
}

CZL_ZFlashFile* CZL_ZPlacedObj::GetFlashFile() const {
  return m_pDisplayList != nullptr ? m_pDisplayList->GetFlashFile() : nullptr;
}

// Asks the character its three questions once and keeps the answers as flags, which the passes
// test instead. A character whose answers change later has to be set again.
void CZL_ZPlacedObj::SetCharacter(CZL_ZCharacter* character) {
  m_pCharacter = character;
  m_iCharacterId = character != nullptr ? static_cast<KIV::int16>(character->GetId()) : 0;
  m_uFlags1 &= static_cast<KIV::uint8>(~(kNeedsFrame | kDrawable | kNeedsPostFrame));
  if (character == nullptr) return;
  if (character->NeedsFrame()) m_uFlags1 |= kNeedsFrame;
  if (character->IsDrawable()) m_uFlags1 |= kDrawable;
  if (character->NeedsPostFrame()) m_uFlags1 |= kNeedsPostFrame;
}

void CZL_ZPlacedObj::SetName(const char* name) {
  static const char kEmpty[] = "";
  // The text is not copied and must outlive the object. Null becomes an empty text, so the name
  // searches can call strcmp without a test.
  m_pName = name != nullptr ? name : kEmpty;
}

// ---- tree ----

void CZL_ZPlacedObj::Link(CZL_ZPlacedObj* parent) {
  m_pParent = parent;
  if (parent != nullptr) {
    // The inherited state is taken over before the object enters the list, so whoever finds it
    // there sees the right effective flags.
    if (parent->m_pSkin != nullptr) PropagateSkin(parent->m_pSkin);
    UpdateVisibility(parent->IsVisible());
    UpdateEnable(parent->IsEnabled());
    Update3D(parent->Is3D());
  }
  CZL_ZPlacedObj** head = parent != nullptr ? &parent->m_pFirstChild : m_ppRootList;
  if (head == nullptr) return;
  // The walk below stops at the first deeper sibling, or at the last one. Among depths 1, 3, 3, 5
  // a new 3 stops at 5 and goes before it, so equal depths keep the order of their arrival; a new
  // 9 also stops at 5 but goes after it.
  CZL_ZPlacedObj* entry = *head;
  if (entry == nullptr) {
    *head = this;
    return;
  }
  while (entry->m_pNext != nullptr && !(m_uDepth < entry->m_uDepth)) entry = entry->m_pNext;
  if (m_uDepth < entry->m_uDepth) {
    m_pNext = entry;
    m_pPrev = entry->m_pPrev;
    if (entry->m_pPrev != nullptr) {
      entry->m_pPrev->m_pNext = this;
    } else {
      *head = this;
    }
    entry->m_pPrev = this;
  } else {
    m_pPrev = entry;
    m_pNext = entry->m_pNext;
    entry->m_pNext = this;
  }
}

void CZL_ZPlacedObj::Unlink() {
  // Taken before m_pParent is cleared, since the parent decides which list the object is in.
  CZL_ZPlacedObj** head = m_pParent != nullptr ? &m_pParent->m_pFirstChild : m_ppRootList;
  if (m_pPrev != nullptr) {
    m_pPrev->m_pNext = m_pNext;
  } else if (head != nullptr && *head == this) {
    *head = m_pNext;
  }
  if (m_pNext != nullptr) m_pNext->m_pPrev = m_pPrev;
  m_pParent = nullptr;
  m_pNext = nullptr;
  m_pPrev = nullptr;
  // A skin inherited from the parent goes with the link; one set on the object itself stays.
  if ((m_uFlags4 & kOwnsSkin) == 0) PropagateSkin(nullptr);
}

// One step of a pre-order walk without a stack. With descend false the children are passed over.
// The climb is not bounded by the object the walk began with: after the last child it goes on to
// the siblings of the ancestors, and null means the end of the whole tree.
CZL_ZPlacedObj* CZL_ZPlacedObj::GetNext(bool descend) const {
  if (descend && m_pFirstChild != nullptr) return m_pFirstChild;
  for (const CZL_ZPlacedObj* o = this; o != nullptr; o = o->m_pParent) {
    if (o->m_pNext != nullptr) return o->m_pNext;
  }
  return nullptr;
}

KIV::uint16 CZL_ZPlacedObj::GetDepth(bool useParent) const {
  // A child at depth 1 in a parent at depth 12 reports 12, while a child at depth 2 reports 2.
  // Only the direct parent is looked at.
  if (useParent && m_uDepth == 1 && m_pParent != nullptr) return m_pParent->m_uDepth;
  return m_uDepth;
}

void CZL_ZPlacedObj::SortByLayer() {
  CZL_ZPlacedObj** head = m_pParent != nullptr ? &m_pParent->m_pFirstChild : m_ppRootList;
  if (head == nullptr || *head == nullptr) return;
  // The usual case is already in order, and then the vector and the relinking are avoided.
  bool sorted = true;
  for (CZL_ZPlacedObj* o = *head; o->m_pNext != nullptr; o = o->m_pNext) {
    if (o->m_pNext->m_iLayer < o->m_iLayer) {
      sorted = false;
      break;
    }
  }
  if (sorted) return;
  // A stable sort by layer: equal layers keep their order, depth order is not restored.
  std::vector<CZL_ZPlacedObj*> siblings;
  for (CZL_ZPlacedObj* o = *head; o != nullptr; o = o->m_pNext) siblings.push_back(o);
  std::stable_sort(siblings.begin(), siblings.end(),
                   [](const CZL_ZPlacedObj* a, const CZL_ZPlacedObj* b) { return a->m_iLayer < b->m_iLayer; });
  CZL_ZPlacedObj* previous = nullptr;
  for (CZL_ZPlacedObj* o : siblings) {
    o->m_pPrev = previous;
    if (previous != nullptr) previous->m_pNext = o;
    previous = o;
  }
  // The list was found not to be empty above, so previous is set. The last object may still point
  // at its old neighbour, which would leave a loop in the list.
  previous->m_pNext = nullptr;
  *head = siblings.front();
}

void CZL_ZPlacedObj::SetLayer(KIV::int16 layer) {
  if (layer == m_iLayer) return;
  m_iLayer = layer;
  SortByLayer();
}

int CZL_ZPlacedObj::CountChildren() const {
  int n = 0;
  for (const CZL_ZPlacedObj* c = m_pFirstChild; c != nullptr; c = c->m_pNext) ++n;
  return n;
}

// A root object gives 0.
int CZL_ZPlacedObj::GetTreeDepth() const {
  int n = 0;
  for (const CZL_ZPlacedObj* p = m_pParent; p != nullptr; p = p->m_pParent) ++n;
  return n;
}

// Starts with the object itself and goes level by level, so the match nearest to it wins.
CZL_ZPlacedObj* CZL_ZPlacedObj::FindByName(const char* name) {
  if (name == nullptr) return nullptr;
  std::vector<CZL_ZPlacedObj*> queue{this};
  for (std::size_t i = 0; i < queue.size(); ++i) {
    CZL_ZPlacedObj* o = queue[i];
    if (std::strcmp(o->m_pName, name) == 0) return o;
    for (CZL_ZPlacedObj* c = o->m_pFirstChild; c != nullptr; c = c->m_pNext) queue.push_back(c);
  }
  return nullptr;
}

// ---- transforms ----

KIV::GMatrix CZL_ZPlacedObj::RootMatrix() const {
  return m_pDisplayList != nullptr ? m_pDisplayList->GetRootMatrix() : KIV::GMatrix::IDENTITY;
}

// Goes through the whole subtree to keep a rule the Compute methods rely on: an object that is
// clean has only clean ancestors. They look at their own flag first and would miss a change above
// them otherwise.
void CZL_ZPlacedObj::MarkSubtree(KIV::uint8 flags1, KIV::uint8 flags2) {
  m_uFlags1 |= flags1;
  m_uFlags2 |= flags2;
  for (CZL_ZPlacedObj* c = m_pFirstChild; c != nullptr; c = c->m_pNext) c->MarkSubtree(flags1, flags2);
}

void CZL_ZPlacedObj::InvalidateMatrices() {
  // Bounds are marked on this object alone; descendants keep their cached rectangles.
  m_uFlags3 |= kBoundsDirty;
  MarkSubtree(kWorldDirty | kRenderDirty, 0);
}

void CZL_ZPlacedObj::InvalidateColorTransform() { MarkSubtree(0, kColorDirty); }

void CZL_ZPlacedObj::SetMatrix(const KIV::GMatrix& m) {
  // The first test matters for a first matrix that is the identity: m_local already equals it, yet
  // kOwnMatrix still has to be set. The second saves marking the subtree when nothing changes.
  if (HasOwnMatrix() && SameMatrix(m_local, m)) return;
  m_local = m;
  m_uFlags1 |= kOwnMatrix;
  InvalidateMatrices();
}

void CZL_ZPlacedObj::SetTextMode(KIV::uint8 mode, const char16_t* prepare) {
  m_uTextMode = mode;
  // Other modes are just stored. Mode 1 prepares the glyph cache for the given text, provided that
  // the character is an edit text with a font.
  if (mode != 1) return;
  CZL_ZEditText* text = CZL_ZCharacter::AsEditText(m_pCharacter);
  if (text == nullptr || text->GetFont() == nullptr) return;
  text->RegisterGlyphCacheUser();
  if (ZGlyphCache* cache = text->GetGlyphCache()) cache->Prepare(prepare);
}

void CZL_ZPlacedObj::SetTextEntry(TextLib::TextEntry* entry) {
  if (entry == m_pTextEntry) return;
  m_pTextEntry = entry;
  if (m_uTextMode == 3) m_pText = nullptr;
}

void CZL_ZPlacedObj::MarkBoundsDirtyUp() {
  // The cached bounds of an ancestor may take in this object, so the whole chain upwards is
  // marked.
  for (CZL_ZPlacedObj* o = this; o != nullptr; o = o->m_pParent) o->m_uFlags3 |= kBoundsDirty;
}

// Keeps the pointer, so the matrix must live as long as it is set. There is no test for an equal
// pointer: calling again with the same one is how a change of its contents reaches the caches. The
// behaviour and 3D matrices work the same way.
void CZL_ZPlacedObj::SetExtraMatrix(const KIV::GMatrix* m) {
  m_pExtraMatrix = m;
  InvalidateMatrices();
}

void CZL_ZPlacedObj::SetBehaviourMatrix(const KIV::GMatrix* m) {
  m_pBehaviourMatrix = m;
  InvalidateMatrices();
}

void CZL_ZPlacedObj::Set3DMatrix(const KIV::GMatrix* m) {
  m_p3DMatrix = m;
  InvalidateMatrices();
}

void CZL_ZPlacedObj::Set3D(bool on) {
  if (on) {
    m_uFlags3 |= kOwn3D;
    // Switching 3D off again leaves this flag set, so the local matrix goes on being applied.
    m_uFlags1 |= kOwnMatrix;
  } else {
    m_uFlags3 &= static_cast<KIV::uint8>(~kOwn3D);
  }
  InvalidateMatrices();
  Update3D(m_pParent != nullptr && m_pParent->Is3D());
}

void CZL_ZPlacedObj::SetColorTransform(const ColorTransform& cx) {
  // As in SetMatrix, a first transform equal to the default must still be recorded as the object's
  // own.
  if (HasOwnColorTransform() && !ColorTransform::Differs(m_ownColor, cx)) return;
  m_ownColor = cx;
  m_uFlags1 |= kOwnColor;
  InvalidateColorTransform();
}

void CZL_ZPlacedObj::SetExternalColorTransform(const ColorTransform* cx) {
  // Also a kept pointer; call again after changing what it points to.
  m_pExternalColor = cx;
  InvalidateColorTransform();
}

// Works out the same product as ComputeWorldMatrix but from scratch up to the root, without
// reading or clearing the caches. That makes it usable on a const object, at a cost that grows
// with the depth in the tree.
void CZL_ZPlacedObj::GetMatrix(KIV::GMatrix* out) const {
  KIV::GMatrix base = KIV::GMatrix::IDENTITY;
  if (m_pParent != nullptr) {
    m_pParent->GetMatrix(&base);
  } else {
    base = RootMatrix();
  }
  KIV::GMatrix m = HasOwnMatrix() ? Product(m_local, base) : base;
  if (m_pExtraMatrix != nullptr) m = Product(*m_pExtraMatrix, m);
  *out = m;
}

// The recursion ends at the first clean ancestor. A point passes through the extra matrix, then
// the local one, then the parent's: a local shift of (10, 5) under a parent shifted by (100, 0)
// gives (110, 5).
void CZL_ZPlacedObj::ComputeWorldMatrix() {
  if ((m_uFlags1 & kWorldDirty) == 0) return;
  KIV::GMatrix base;
  if (m_pParent != nullptr) {
    m_pParent->ComputeWorldMatrix();
    base = m_pParent->m_world;
  } else {
    base = RootMatrix();
  }
  m_world = HasOwnMatrix() ? Product(m_local, base) : base;
  if (m_pExtraMatrix != nullptr) m_world = Product(*m_pExtraMatrix, m_world);
  m_uFlags1 &= static_cast<KIV::uint8>(~kWorldDirty);
}

// Every Product puts its new matrix in front, so the steps apply to a point in the reverse of the
// order written here. An own 3D object without a 3D matrix goes through the extra and local
// matrices, the shift of its centre to the origin, the stage scale, the behaviour matrix, the
// inverse scale, the shift back and the parent's matrix. With a 3D matrix the path is the extra
// matrix, the stage scale, the behaviour matrix, the 3D matrix and the inverse of the world
// placement.
void CZL_ZPlacedObj::ComputeRenderMatrix() {
  if ((m_uFlags1 & kRenderDirty) == 0) return;
  KIV::GMatrix r;
  if (m_pParent != nullptr) {
    m_pParent->ComputeRenderMatrix();
    r = m_pParent->m_render;
  } else {
    r = RootMatrix();
  }
  const bool own3D = (m_uFlags3 & kOwn3D) != 0;
  if (own3D) {
    const KIV::GMatrix& p1 = m_pDisplayList != nullptr ? m_pDisplayList->Get3DMatrix(0) : KIV::GMatrix::IDENTITY;
    const KIV::GMatrix& p2 = m_pDisplayList != nullptr ? m_pDisplayList->Get3DMatrix(1) : KIV::GMatrix::IDENTITY;
    const KIV::GMatrix& p3 = m_pDisplayList != nullptr ? m_pDisplayList->Get3DMatrix(2) : KIV::GMatrix::IDENTITY;
    // An object with its own 3D matrix is placed by that alone, so the parent's matrix is dropped.
    if (m_p3DMatrix != nullptr) r = KIV::GMatrix::IDENTITY;
    ZRect bounds;
    if (m_pCharacter != nullptr) m_pCharacter->GetBounds(this, &bounds, nullptr);
    KIV::GMatrix t = KIV::GMatrix::IDENTITY;
    // The centre of the bounds: x0 = 20 and x1 = 120 give 20 + 50 = 70. Turning about it keeps the
    // object in its place.
    t.m[3][0] = bounds.x0 + (bounds.x1 - bounds.x0) / 2.0f;
    t.m[3][1] = bounds.y0 + (bounds.y1 - bounds.y0) / 2.0f;
    if (m_p3DMatrix == nullptr) {
      r = Product(t, r);
      r = Product(p2, r);
    } else {
      r = Product(p3, r);
      r = Product(*m_p3DMatrix, r);
    }
    if (m_pBehaviourMatrix != nullptr) r = Product(*m_pBehaviourMatrix, r);
    r = Product(p1, r);
    if (m_p3DMatrix == nullptr) {
      KIV::GMatrix inverse = t;
      InvertMatrixInPlace(inverse);
      r = Product(inverse, r);
    }
  }
  // The local matrix is left out only where the 3D matrix has taken over the placement.
  if (HasOwnMatrix() && !(m_p3DMatrix != nullptr && own3D)) r = Product(m_local, r);
  if (m_pExtraMatrix != nullptr) r = Product(*m_pExtraMatrix, r);
  m_render = r;
  m_uFlags1 &= static_cast<KIV::uint8>(~kRenderDirty);
}

void CZL_ZPlacedObj::ComputeColorTransform() {
  if ((m_uFlags2 & kColorDirty) == 0) return;
  // Tells whether any transform took part, not whether the result differs from the default.
  // Children skip the multiplication when their parent has none.
  bool notIdentity = true;
  if (m_pExternalColor != nullptr) {
    m_effectiveColor = *m_pExternalColor;
    if (HasOwnColorTransform()) ColorTransform::Concat(m_effectiveColor, m_ownColor);
  } else if (HasOwnColorTransform()) {
    m_effectiveColor = m_ownColor;
  } else {
    m_effectiveColor = ColorTransform();
    notIdentity = false;
  }
  // Only a root takes the movie's transform directly. Children get it through their parent and
  // would otherwise have it applied twice.
  if (m_pParent != nullptr) {
    m_pParent->ComputeColorTransform();
    if ((m_pParent->m_uFlags1 & kColorNotIdentity) != 0) {
      ColorTransform::Concat(m_effectiveColor, m_pParent->m_effectiveColor);
      notIdentity = true;
    }
  } else if (const ColorTransform* movie = m_pDisplayList != nullptr ? m_pDisplayList->GetMovieColorTransform() : nullptr) {
    ColorTransform::Concat(m_effectiveColor, *movie);
    notIdentity = true;
  }
  if (notIdentity) {
    m_uFlags1 |= kColorNotIdentity;
  } else {
    m_uFlags1 &= static_cast<KIV::uint8>(~kColorNotIdentity);
  }
  m_uFlags2 &= static_cast<KIV::uint8>(~kColorDirty);
}

void CZL_ZPlacedObj::GetBounds(ZRect* out) {
  if ((m_uFlags3 & kBoundsDirty) != 0) {
    // Without a character the result stays an empty rectangle.
    m_bounds = ZRect();
    if (m_pCharacter != nullptr) m_pCharacter->GetBounds(this, &m_bounds, m_pExtraMatrix);
    m_uFlags3 &= static_cast<KIV::uint8>(~kBoundsDirty);
  }
  *out = m_bounds;
}

void CZL_ZPlacedObj::SetRatio(KIV::int16 ratio) {
  m_iRatio = ratio;
  m_uFlags2 |= kHasRatio;
}

void CZL_ZPlacedObj::SetClipDepth(KIV::uint16 depth) {
  m_uClipDepth = depth;
  // This flag makes the object a mask for DrawTree; the depth just stored is where its range of
  // siblings ends.
  m_uFlags2 |= kMask;
}

// ---- state ----

bool CZL_ZPlacedObj::ParentEnabled() const { return m_pParent == nullptr || m_pParent->IsEnabled(); }
bool CZL_ZPlacedObj::ParentVisible() const { return m_pParent == nullptr || m_pParent->IsVisible(); }

void CZL_ZPlacedObj::SetEnable(bool on) {
  // The platform mask has the last word: an object not meant for this platform can't be enabled.
  const bool enabled = on && (m_uPlatformMask & kPlatformMask) != 0;
  if (enabled == IsOwnEnabled()) return;
  if (enabled) {
    m_uFlags3 |= kOwnEnable;
  } else {
    m_uFlags3 &= static_cast<KIV::uint8>(~kOwnEnable);
  }
  // Sent only on a real change. The object's own flag is already new here, but its effective flag
  // and its children are not updated until the end.
  if (m_pCallback != nullptr) m_pCallback->OnAction(enabled ? kEnabledEvent : kDisabledEvent);
  // A stopped one-frame sprite shows its frame again at once.
  if (enabled && (m_uFlags1 & kNeedsFrame) != 0 && m_pCharacter != nullptr && m_pPlayback != nullptr &&
      m_pPlayback->stopped != 0 && m_pPlayback->definition != nullptr && m_pPlayback->definition->frameCount == 1 &&
      m_pFirstChild == nullptr) {
    // This is the state Rewind leaves behind: stopped and without children. Running the frame with
    // no time passed places the children again instead of leaving an empty sprite until the next
    // frame pass.
    m_pPlayback->stopped = 0;
    m_pCharacter->Frame(this, 0.0f);
  }
  UpdateEnable(ParentEnabled());
}

void CZL_ZPlacedObj::UpdateEnable(bool parentEnabled) {
  const bool effective = IsOwnEnabled() && parentEnabled;
  // Nothing below can change when this object's effective state does not, so the descent stops
  // here. A child switched off by itself stays off when its parent comes back on.
  if (effective == IsEnabled()) return;
  if (effective) {
    m_uFlags2 |= kEffectiveEnable;
  } else {
    m_uFlags2 &= static_cast<KIV::uint8>(~kEffectiveEnable);
  }
  for (CZL_ZPlacedObj* c = m_pFirstChild; c != nullptr; c = c->m_pNext) c->UpdateEnable(effective);
}

void CZL_ZPlacedObj::UpdateVisibility(bool parentVisible) {
  const bool effective = IsOwnVisible() && parentVisible;
  if (effective == IsVisible()) return;
  if (effective) {
    m_uFlags2 |= kEffectiveVisible;
  } else {
    m_uFlags2 &= static_cast<KIV::uint8>(~kEffectiveVisible);
  }
  for (CZL_ZPlacedObj* c = m_pFirstChild; c != nullptr; c = c->m_pNext) c->UpdateVisibility(effective);
}

void CZL_ZPlacedObj::Update3D(bool parent3D) {
  // Unlike enabling and visibility, one 3D ancestor is enough to make the whole subtree 3D.
  const bool effective = (m_uFlags3 & kOwn3D) != 0 || parent3D;
  if (effective == Is3D()) return;
  if (effective) {
    m_uFlags3 |= kEffective3D;
  } else {
    m_uFlags3 &= static_cast<KIV::uint8>(~kEffective3D);
  }
  for (CZL_ZPlacedObj* c = m_pFirstChild; c != nullptr; c = c->m_pNext) c->Update3D(effective);
}

void CZL_ZPlacedObj::SetVisible(bool on) {
  if (on) {
    m_uFlags3 |= kOwnVisible;
  } else {
    m_uFlags3 &= static_cast<KIV::uint8>(~kOwnVisible);
  }
  // No event is sent for visibility, in contrast to SetEnable.
  UpdateVisibility(ParentVisible());
}

void CZL_ZPlacedObj::SetSkin(ISkinManager* skin) {
  if (skin != nullptr) {
    m_uFlags4 |= kOwnsSkin;
  } else {
    m_uFlags4 &= static_cast<KIV::uint8>(~kOwnsSkin);
  }
  m_pSkin = skin;
  for (CZL_ZPlacedObj* c = m_pFirstChild; c != nullptr; c = c->m_pNext) c->PropagateSkin(skin);
}

void CZL_ZPlacedObj::PropagateSkin(ISkinManager* skin) {
  // A descendant with its own skin keeps it and shields its subtree.
  if ((m_uFlags4 & kOwnsSkin) != 0) return;
  m_pSkin = skin;
  for (CZL_ZPlacedObj* c = m_pFirstChild; c != nullptr; c = c->m_pNext) c->PropagateSkin(skin);
}

void CZL_ZPlacedObj::ApplyPlaceOptions(const ZPlaceOptions& options) {
  if (options.hasVerticalAnchor != 0) m_uVerticalAnchor = options.verticalAnchor;
  if (options.hasHorizontalAnchor != 0) m_uHorizontalAnchor = options.horizontalAnchor;
  if (options.hasPlatformMask != 0) {
    // Stored before SetEnable, which reads it.
    m_uPlatformMask = options.platformMask;
    SetEnable((options.platformMask & kPlatformMask) != 0);
  }
  // Can't override the platform mask set above.
  if (options.enable != 0) SetEnable(true);
  m_uEnableUnbound = options.enableUnbound;
  // Skinned drawing needs the skins of the colour table; without them no object is skinned.
  m_uFlags3 &= static_cast<KIV::uint8>(~kSkinned);
  if (options.hasShadow != 0) {
    if (options.shadow != 0) {
      m_uFlags2 |= kShadow;
    } else {
      m_uFlags2 &= static_cast<KIV::uint8>(~kShadow);
    }
  }
  if (options.noShadowFlag != 0) {
    m_uFlags2 |= kNoShadow;
  } else {
    m_uFlags2 &= static_cast<KIV::uint8>(~kNoShadow);
  }
  if (options.hasVisibility != 0 && (options.visible != 0) != IsOwnVisible()) SetVisible(options.visible != 0);
  SetName(options.name);
  // Comes last because it needs the name and must win over the enabling options above.
  if (NameStartsWith(m_pName, "QA_") && !AreQAObjectsEnabled()) SetEnable(false);
}

void CZL_ZPlacedObj::ApplyNamingRule() {
  // A named object that nothing has bound is switched off, unless its options allow it or its name
  // begins with I_ in either case. With no callback, Button1 is disabled and I_Button1 stays on.
  if (m_pCallback != nullptr || m_uEnableUnbound != 0 || NameStartsWith(m_pName, "I_")) return;
  SetEnable(false);
}

// ---- passes ----

void CZL_ZPlacedObj::Init() {
  if (IsInitialised()) return;
  CZL_ZFlashFile* file = GetFlashFile();
  CZL_ZView* view = file != nullptr ? file->GetView() : nullptr;
  if (m_pName[0] != '\0' && IsOwnEnabled()) {
    bool taken = false;
    // Offers the object to the nearest ancestor first and stops at the first that takes it. This
    // is why the init walk goes from parents to children. The view gets only what no ancestor
    // wanted.
    for (CZL_ZPlacedObj* p = m_pParent; p != nullptr && !taken; p = p->m_pParent) {
      if (p->m_pRegister != nullptr) taken = p->m_pRegister->OfferChild(this);
    }
    if (!taken && view != nullptr) view->BindPlacedObj(this);
    // Has to follow the binding, because it judges by the callback.
    ApplyNamingRule();
  }
  // Clear releases under the same test, so the count balances only if the platform mask and the
  // character stay the same from Init to Clear.
  if ((m_uPlatformMask & kPlatformMask) != 0 && m_pCharacter != nullptr) m_pCharacter->AddRef();
  m_uFlags2 |= kInitDone;
  // Asks again whether the object is enabled, as the naming rule may just have switched it off.
  if (IsOwnEnabled() && (m_uFlags1 & kNeedsFrame) != 0 && m_pCharacter != nullptr) m_pCharacter->Frame(this, 0.0f);
  // Told after the first frame, so children placed by that frame can already be in the tree.
  if (m_pRegister != nullptr) m_pRegister->OnPlacedObjInit();
  if (view != nullptr) view->OnPlacedObjInit(this);
}

namespace {
// The root listener is level 0, so level 64 is still called but its children are not.
void CallListeners(IZL_ZInterfaceA* listener, float dt, int level) {
  listener->OnFrame(dt);
  // Listener trees are the widgets' own; a cycle among them would never end.
  if (level >= CZL_ZDisplayList::kMaxTreeDepth) return;
  if (IZL_ZInterfaceA::Listeners* children = listener->GetChildListeners()) {
    for (IZL_ZInterfaceA* child : *children) {
      if (child != nullptr) CallListeners(child, dt, level + 1);
    }
  }
}
}  // namespace

// Climbs from this object towards the root; the first callback that accepts the label ends the
// search.
bool CZL_ZPlacedObj::OfferFrameLabel(const char* label) {
  for (CZL_ZPlacedObj* o = this; o != nullptr; o = o->m_pParent) {
    if (o->m_pCallback != nullptr && o->m_pCallback->OnFrameLabel(label)) return true;
  }
  return false;
}

void CZL_ZPlacedObj::Frame(float dt) {
  // The character goes first, so children it places now are already part of the loop below and get
  // this same frame.
  if ((m_uFlags1 & kNeedsFrame) != 0 && m_pCharacter != nullptr) m_pCharacter->Frame(this, dt);
  if (m_pFrameListener != nullptr) CallListeners(m_pFrameListener, dt, 0);
  for (CZL_ZPlacedObj* c = m_pFirstChild; c != nullptr; c = c->m_pNext) {
    if (c->IsOwnEnabled()) c->Frame(dt);
  }
}

void CZL_ZPlacedObj::PostFrame() {
  // Comes before the matrices so that what the character changes here is included in them.
  if ((m_uFlags1 & kNeedsPostFrame) != 0 && m_pCharacter != nullptr) m_pCharacter->PostFrame(this);
  for (CZL_ZPlacedObj* c = m_pFirstChild; c != nullptr; c = c->m_pNext) {
    // Children that are not shown keep their dirty flags, and their results are worked out when
    // they are next needed.
    if (c->IsOwnEnabled() && c->IsOwnVisible()) c->PostFrame();
  }
  ComputeWorldMatrix();
  ComputeRenderMatrix();
  ComputeColorTransform();
}

void CZL_ZPlacedObj::Refresh() {
  m_uFlags2 &= static_cast<KIV::uint8>(~(kHasRatio | kMask));
  // Keeps just the three answers of the character. The flags for an own matrix and colour go, so
  // the object follows its parent until new ones are set; the old values remain stored but are not
  // used.
  m_uFlags1 = static_cast<KIV::uint8>((m_uFlags1 & (kNeedsFrame | kDrawable | kNeedsPostFrame)) | kWorldDirty | kRenderDirty);
  InvalidateMatrices();
  InvalidateColorTransform();
  ComputeWorldMatrix();
  ComputeRenderMatrix();
  ComputeColorTransform();
}

void CZL_ZPlacedObj::Clear() {
  CZL_ZFlashFile* file = GetFlashFile();
  // Undoes what Init did, so an object that was never initialised skips it and releases no
  // reference it did not take.
  if (IsInitialised()) {
    // Semistatic and dynamic texts are the instance's own; static ones belong to their edit text.
    if (m_pText != nullptr && m_pText->GetKind() != CZL_ZGfxText::kStatic) {
      m_pText->Reset();
      CZL_ZGfxText::FreeGfxText(m_pText);
    }
    m_pText = nullptr;
    // The program object lets the instance go; the instance calls it no more.
    if (m_pRegister != nullptr) m_pRegister->UnlinkPlacedObj();
    m_pCallback = m_pFrameListener = nullptr;
    m_pRegister = nullptr;
    m_pDraw = nullptr;
    m_uFlags2 &= static_cast<KIV::uint8>(~kInitDone);
    if ((m_uPlatformMask & kPlatformMask) != 0 && m_pCharacter != nullptr) m_pCharacter->Release();
  }
  // Children are destroyed while this object is still linked and whole, as each unlinks itself
  // through its parent.
  DeleteChildren();
  Unlink();
  if (m_pPlayback != nullptr) {
    // Queued actions refer to the playback and must go before its block is freed.
    if (file != nullptr) file->RemoveActionsFor(m_pPlayback);
    // The block belongs to a pool, so the destructor is called by hand and the memory is returned
    // separately.
    m_pPlayback->~SpritePlayback();
    CZL_ZMemoryPools::FreeBlock(PoolsOf(m_pDisplayList), CZL_ZMemoryPools::kSpriteBookmarks, m_pPlayback);
    m_pPlayback = nullptr;
  }
  // Values of the action stack that name this object would outlive it.
  if (file != nullptr) file->ForgetObject(this);
  if (!IsOwnVisible()) SetVisible(true);
  // With the parent gone, this and the line before bring the effective flags back to their
  // starting state, as far as the platform mask allows. The playback is already null, so enabling
  // can't run a frame here.
  SetEnable(true);
}

// Puts the playback before its first frame and leaves it stopped. A sprite of one frame is set
// going again by SetEnable when it changes from disabled to enabled.
void CZL_ZPlacedObj::Rewind() {
  DeleteChildren();
  if (m_pPlayback == nullptr) return;
  if (m_pPlayback->owner != nullptr) m_pPlayback->owner->RemoveChildrenPlacedAfter(0);
  m_pPlayback->position = m_pPlayback->definition != nullptr ? m_pPlayback->definition->tags : nullptr;
  m_pPlayback->currentFrame = SpritePlayback::kBeforeFirstFrame;
  m_pPlayback->timer = -0.01f;
  m_pPlayback->stopped = 1;
}

void CZL_ZPlacedObj::DeleteChildren() {
  while (m_pFirstChild != nullptr) Destroy(m_pFirstChild);
}

void CZL_ZPlacedObj::RemoveChildrenPlacedAfter(KIV::int32 frame) {
  CZL_ZPlacedObj* c = m_pFirstChild;
  while (c != nullptr) {
    // Read ahead, because Destroy frees the object that holds the link.
    CZL_ZPlacedObj* next = c->m_pNext;
    if (frame >= c->m_iFramePlaced && c->m_iFramePlaced != kKeepAlways) {
      c->SetKept(true);
    } else {
      Destroy(c);
    }
    c = next;
  }
}

// ---- helpers of the widgets ----

bool MatchesPlacedObj(const ZPlacedObjTarget& target, const CZL_ZPlacedObj* object) {
  if (object == nullptr) return false;
  // A target that names an object is matched by identity, and its name is then ignored. Without an
  // object the name must not be null.
  if (target.object != nullptr) return target.object == object;
  const char* a = target.name;
  const char* b = object->GetName();
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  }
  // Both texts have to end together, so Menu does not match Menu2.
  return *a == *b;
}

// Reads the number after the prefix and makes it count from zero: Item12 with the prefix Item and
// length 4 gives 11. A name without digits still matches and gives -1, and anything after the
// digits is ignored.
bool ParseIndexedName(const char* name, const char* prefix, int length, int* out) {
  if (name == nullptr || prefix == nullptr || length < 0) return false;
  for (int i = 0; i < length; ++i) {
    if (name[i] == '\0' ||
        std::toupper(static_cast<unsigned char>(name[i])) != std::toupper(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  if (out != nullptr) {
    long value = 0;
    // The limit stops the reading after at most nine significant digits, so the value is at most
    // 999999999 and fits an int.
    for (const char* p = name + length; *p >= '0' && *p <= '9' && value < 100000000; ++p) value = value * 10 + (*p - '0');
    *out = static_cast<int>(value) - 1;
  }
  return true;
}

// Builds the matrix anew from rotation, scale and position, so rows written through
// SetMatrixPosition are lost.
void PlaceObjTransform::Rebuild() {
  constexpr float kDegrees = 0.01745329f;
  matrix = KIV::GMatrix::IDENTITY;
  KIV::GMatrix rotation;
  // The local matrix hides the member of the same name, hence this->. The factor turns degrees
  // into radians: 90 becomes about 1.5708.
  EulerToMatrix(rotation, this->rotation[0] * kDegrees, this->rotation[1] * kDegrees, this->rotation[2] * kDegrees);
  for (int r = 0; r < 3; ++r) {
    // Scaling whole rows stretches the object along its own axes before it is turned.
    for (int c = 0; c < 3; ++c) matrix.m[r][c] = rotation.m[r][c] * scale[r];
  }
  matrix.m[3][0] = position[0];
  matrix.m[3][1] = position[1];
  matrix.m[3][2] = position[2];
  Apply();
}

void PlaceObjTransform::SetRotation(float x, float y, float z) {
  rotation[0] = x;
  rotation[1] = y;
  rotation[2] = z;
  Rebuild();
}

void PlaceObjTransform::SetScale(float x, float y, float z) {
  scale[0] = x;
  scale[1] = y;
  scale[2] = z;
  Rebuild();
}

void PlaceObjTransform::SetPosition(float x, float y, float z) {
  position[0] = x;
  position[1] = y;
  position[2] = z;
  // Only the translation row changes, so no rebuild is needed and the other rows stay as they are.
  matrix.m[3][0] = x;
  matrix.m[3][1] = y;
  matrix.m[3][2] = z;
  Apply();
}

void PlaceObjTransform::SetMatrixPosition(int row, float x, float y, float z) {
  // Rows 0 to 2 hold rotation and scale. The translation in row 3 can't be reached from here;
  // other rows are ignored.
  if (row < 0 || row > 2) return;
  matrix.m[row][0] = x;
  matrix.m[row][1] = y;
  matrix.m[row][2] = z;
  Apply();
}

void PlaceObjTransform::Apply() {
  // The object keeps a pointer to this matrix, so the transform must neither move nor die while it
  // is bound. Passing it again after each change is what marks the object's caches dirty.
  if (bound != nullptr) bound->SetBehaviourMatrix(&matrix);
}

void Set3DMatrixOfBoundObj(BoundObj3D& owner, CZL_ZPlacedObj* bound, const KIV::GMatrix& m) {
  // The object is given the owner's copy, so m may be a temporary but the owner must outlive the
  // binding. The copy is stored even when nothing is bound.
  owner.matrix = m;
  owner.matrixSet = true;
  if (bound != nullptr) bound->Set3DMatrix(&owner.matrix);
}

void SetBoundObj3D(BoundObj3D& owner, CZL_ZPlacedObj* bound, bool on) {
  if (bound != nullptr) bound->Set3D(on);
  // Recorded with or without a bound object.
  owner.is3D = on;
}
