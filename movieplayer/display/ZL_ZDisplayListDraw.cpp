// Drawing a display list's tree into the 2D manager's current renderer.
#include "genericlib/math/GColor.h"
#include "movieplayer/characters/ZL_ZCharacter.h"
#include "movieplayer/display/IZL_ZInterfaceD.h"
#include "movieplayer/display/ZL_ZDisplayList.h"
#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"
#include "movieplayer/player/ZL_Z2dManager.h"
#include "movieplayer/player/ZL_ZPlayerLog.h"
#include "ui/render/MT_Renderer.h"
#include "ui/render/Renderer.h"

// Asks the hook before its children and stops at the first refusal, so later hooks may not be
// asked at all. DrawTree calls PostDrawTree even then, so PostDraw can reach a hook whose PreDraw
// did not run.
bool IZL_ZInterfaceD::PreDrawTree(float dt) {
  if (!PreDraw(dt)) return false;
  if (Children* children = GetChildren()) {
    for (IZL_ZInterfaceD* child : *children) {
      if (child != nullptr && !child->PreDrawTree(dt)) return false;
    }
  }
  return true;
}

void IZL_ZInterfaceD::PostDrawTree(float dt) {
  PostDraw(dt);
  if (Children* children = GetChildren()) {
    for (IZL_ZInterfaceD* child : *children) {
      if (child != nullptr) child->PostDrawTree(dt);
    }
  }
}

namespace {

// Tests the object's own flags. That is enough among siblings of an object the walk has reached,
// since their common parent is then enabled and visible.
bool Shown(const CZL_ZPlacedObj* o) { return o->IsOwnEnabled() && o->IsOwnVisible(); }

// Where drawing ends a mask's range of siblings: its first shown following sibling, else the
// object the walk reaches after the mask's last sibling.
CZL_ZPlacedObj* RangeEnd(const CZL_ZPlacedObj* mask) {
  for (CZL_ZPlacedObj* s = mask->GetNextSibling(); s != nullptr; s = s->GetNextSibling()) {
    if (Shown(s)) return s;
  }
  // No later sibling is shown, so the walk leaves the parent's subtree; for a root mask that is
  // the end of the tree, null.
  const CZL_ZPlacedObj* parent = mask->GetParent();
  return parent != nullptr ? parent->GetNext(false) : nullptr;
}

CZL_ZPlacedObj* FirstShownSibling(const CZL_ZPlacedObj* mask) {
  for (CZL_ZPlacedObj* s = mask->GetNextSibling(); s != nullptr; s = s->GetNextSibling()) {
    if (Shown(s)) return s;
  }
  return nullptr;
}

// Whether the object lies in the mask's range: the mask limits its later siblings of depths up to
// its clip depth, with their subtrees. An object outside the mask's parent ends the range.
bool InRange(const CZL_ZPlacedObj* object, const CZL_ZPlacedObj* mask) {
  // Climbs to the ancestor that is a sibling of the mask, so a deeply nested object is judged by
  // the depth of the branch it sits in.
  const CZL_ZPlacedObj* sibling = object;
  while (sibling != nullptr && sibling->GetParent() != mask->GetParent()) sibling = sibling->GetParent();
  if (sibling == nullptr) return false;
  const KIV::uint16 d = sibling->GetOwnDepth();
  // A mask of depth 3 with clip depth 7 covers depths 3 to 6. The lower bound matters because
  // sorting by layer can put a sibling of smaller depth after the mask.
  return d < mask->GetClipDepth() && d >= mask->GetOwnDepth();
}

// One mask in progress. It passes through three phases, and one of the three pointers is set in
// each: written while its shape goes into the stencil, active while it limits its siblings, erased
// while it is drawn again to remove the shape.
struct MaskLevel {
  CZL_ZPlacedObj* written = nullptr;
  CZL_ZPlacedObj* writeEnd = nullptr;
  CZL_ZPlacedObj* active = nullptr;
  CZL_ZPlacedObj* erased = nullptr;
  CZL_ZPlacedObj* eraseEnd = nullptr;
  CZL_ZPlacedObj* resume = nullptr;
};

void Enter3D(CZL_Z2dManager* world) {
  // The counter lets 3D sections nest: when DrawPlacedObjects has already entered 3D, a 3D run
  // inside the tree pushes nothing more.
  if (++world->Get3DCounter() == 1) world->PushTransform(world->Get3DViewMatrix());
}

void Leave3D(CZL_Z2dManager* world) {
  if (--world->Get3DCounter() == 0) world->PopTransform();
}

}  // namespace

// Take a mask of depth 1 and clip depth 4, then A at depth 2 and B at depth 5. The mask opens
// level 1 and is written; reaching A switches the level to use, and A is drawn limited. B lies
// outside the range, so it is kept as the resume point and the mask is drawn again to erase. When
// the walk comes to A once more, the erase ends and B is drawn without the mask.
void CZL_ZDisplayList::DrawTree(float dt, bool) {
  CZL_Z2dManager* world = CZL_Z2dManager::GetInstance();
  if (world == nullptr || !world->IsDrawingEnabled()) return;
  UI::MT_Renderer* renderer = world->GetCurrentRenderer();
  MaskLevel levels[kMaskLevels];
  // Level 0 holds no mask, so 20 entries allow 19 nested ones.
  int level = 0;
  bool active3D = false;
  bool descend = false;
  bool overflowReported = false;
  CZL_ZPlacedObj* cur = m_pFirstRoot;
  for (;;) {
    // 1. Advance.
    if (descend && cur != nullptr) cur = cur->GetNext(true);
    // Branches that move cur themselves set this to false, so that the next round does not advance
    // twice.
    descend = true;
    bool skipSubtree = false;
    // 2. The end of an erase.
    MaskLevel* l = &levels[level];
    // A loop, because the object resumed after an inner erase may also be where the outer level's
    // erase ends.
    while (l->erased != nullptr && cur == l->eraseEnd) {
      if (renderer != nullptr) renderer->EndMask();
      cur = l->resume;
      *l = MaskLevel();
      if (level > 0) --level;
      l = &levels[level];
    }
    // 3, 4. The clip range of the level's mask.
    bool endRange = false;
    if (cur == nullptr) {
      // At the end of the tree a mask still in use must be erased before the walk may stop.
      if (level == 0 || l->active == nullptr) break;
      endRange = true;
    } else if (l->active != nullptr) {
      endRange = !InRange(cur, l->active);
    }
    // 5. The mask is drawn a second time, erasing what it wrote.
    if (endRange) {
      CZL_ZPlacedObj* mask = l->active;
      l->eraseEnd = RangeEnd(mask);
      l->erased = mask;
      l->resume = cur;
      l->active = nullptr;
      if (renderer != nullptr) renderer->BeginMaskErase();
      cur = mask;
    }
    // 6. The object.
    if (cur->IsEnabled() && cur->IsVisible()) {
      // Neighbouring 3D objects share one pushed transform; it changes only where the walk passes
      // between 2D and 3D.
      const bool is3D = cur->Is3D();
      if (is3D && !active3D) {
        Enter3D(world);
        active3D = true;
      } else if (!is3D && active3D) {
        Leave3D(world);
        active3D = false;
      }
      // The end of a mask's write comes first, so that a refused sibling still ends it.
      if (l->written != nullptr && cur == l->writeEnd) {
        if (renderer != nullptr) renderer->BeginMaskUse();
        l->active = l->written;
        l->written = nullptr;
        l->writeEnd = nullptr;
      }
      IZL_ZInterfaceD* draw = cur->GetDrawInterface();
      const bool drawn = draw == nullptr || draw->PreDrawTree(dt);
      if (!drawn) {
        // A refusal also keeps the object's children from being drawn.
        skipSubtree = true;
      } else {
        // During its erase the mask has to draw as an ordinary object; without the second test it
        // would open a new level again.
        if ((cur->GetFlags2() & CZL_ZPlacedObj::kMask) != 0 && cur != l->erased) {
          CZL_ZPlacedObj* end = FirstShownSibling(cur);
          if (end == nullptr) {
            // Nothing left for the mask to limit: neither it nor its children are drawn.
            cur = cur->GetNext(false);
            descend = false;
            continue;
          }
          if (level + 1 >= kMaskLevels) {
            if (!overflowReported) {
              ZPlayerLog().Error("%s: more than %d nested masks; the deeper ones draw unmasked",
                                 m_pFile != nullptr ? m_pFile->GetName() : "", kMaskLevels - 1);
              overflowReported = true;
            }
          } else {
            ++level;
            l = &levels[level];
            l->written = cur;
            l->writeEnd = end;
            if (renderer != nullptr) renderer->BeginMaskWrite();
          }
        }
        // The drawable flag is the character's own answer, taken when the character was set.
        if ((cur->GetFlags1() & CZL_ZPlacedObj::kDrawable) != 0) {
          // These return at once when PostFrame left the results clean. They matter for objects
          // changed since then.
          cur->ComputeWorldMatrix();
          cur->ComputeRenderMatrix();
          cur->ComputeColorTransform();
          // The character is not null here, since SetCharacter sets the drawable flag only for one
          // that exists.
          cur->GetCharacter()->Draw(cur);
        }
      }
      // Runs before the object's children in the tree are drawn, as the walk descends only in the
      // next round.
      if (draw != nullptr) draw->PostDrawTree(dt);
      if (skipSubtree) {
        cur = cur->GetNext(false);
        descend = false;
      }
    } else {
      cur = cur->GetNext(false);
      descend = false;
    }
    if (cur == nullptr && descend) break;
  }
  // Closes a 3D run that reached the end of the tree; otherwise the caller's PopTransform would
  // take the wrong matrix.
  if (active3D) Leave3D(world);
}

void CZL_ZDisplayList::DrawPlacedObjects(float dt, bool in3D, const KIV::GMatrix& matrix) {
  CZL_Z2dManager* world = CZL_Z2dManager::GetInstance();
  if (world == nullptr) return;
  // Must precede Enter3D, which pushes this matrix.
  world->Get3DViewMatrix() = m_view3D;
  if (in3D) Enter3D(world);
  world->PushTransform(matrix);
  DrawTree(dt, in3D);
  world->PopTransform();
  if (in3D) Leave3D(world);
  m_bDrawn = 1;
}

void CZL_ZDisplayList::Render(float dt, const KIV::GMatrix& view) {
  if (m_bVisible == 0) return;
  CZL_Z2dManager* world = CZL_Z2dManager::GetInstance();
  UI::MT_Renderer* renderer = world != nullptr ? world->GetCurrentRenderer() : nullptr;
  if (renderer == nullptr) return;
  KIV::ITexture* target = m_pRenderTargets[0];
  if (target != nullptr) renderer->BeginRenderToTexture(target, world->GetRenderTargetCamera(target), nullptr);
  if (m_bBackgroundFill != 0 && world->AreBackgroundsDrawn()) {
    bool any = false;
    // The top byte is alpha: 0x00FFFFFF gives 0. The background is skipped only when all four
    // corners are fully transparent.
    for (KIV::uint32 c : m_uCornerColors) any = any || (c >> 24) != 0;
    if (any) {
      float corners[8];
      KIV::GColor colours[4];
      for (int i = 0; i < 4; ++i) {
        corners[2 * i] = m_corners[i].x;
        corners[2 * i + 1] = m_corners[i].y;
        colours[i] = KIV::GColor::FromArgb(m_uCornerColors[i]);
      }
      // The background gets the view alone; the root matrix reaches the objects through their
      // render matrices.
      world->PushTransform(view);
      renderer->DrawPrimitivesColored(UI::kDrawTriangleStrip, corners, nullptr, colours, 4, nullptr, nullptr, 255);
      world->PopTransform();
    }
  }
  // A paused movie still shows its background.
  if (m_bPaused == 0) DrawPlacedObjects(dt, false, view);
  if (target != nullptr) renderer->EndRenderToTexture();
}
