/*
 * Steps the timeline of one placed sprite and answers hit tests and middle points through the
 * children of the placed object. The playback state comes from that object, not from the
 * character, so instances of one sprite run independently. Frame passes it to StepPlayback, which
 * counts the timer down and has the movie's parser run the tags when a frame is due. The geometric
 * queries walk the sibling list and hand each child's character its own placed object, so nested
 * sprites recurse.
 */
#include "movieplayer/characters/ZL_ZSprite.h"

#include "movieplayer/display/ZL_ZPlacedObj.h"
#include "movieplayer/parser/ZL_ZBinParser.h"
#include "movieplayer/parser/ZL_ZCharacterMng.h"
#include "movieplayer/parser/ZL_ZFlashFile.h"

void SpritePlayback::Rewind() {
  stopped = 0;
  currentFrame = kBeforeFirstFrame;
  timer = -0.01f;
  position = definition != nullptr ? definition->tags : nullptr;
}

void CZL_ZSprite::Frame(CZL_ZPlacedObj* object, float dt) {
  if (object == nullptr) return;
  if (SpritePlayback* s = object->GetPlayback()) StepPlayback(*s, dt);
}

// The timer keeps its remainder from step to step, so the average rate holds: at 30 frames a
// second, -0.01 with dt 0.016 gives -0.026, runs a frame and leaves about 0.007.
void CZL_ZSprite::StepPlayback(SpritePlayback& s, float dt) {
  if (s.stopped != 0) return;
  float timer = s.timer - dt;
  if (timer >= 0.0f) {
    s.timer = timer;
    return;
  }
  CZL_ZFlashFile* file = m_pManager != nullptr ? m_pManager->GetFlashFile() : nullptr;
  const float rate = file != nullptr && file->GetFrameRate() > 0.0f ? file->GetFrameRate() : 30.0f;
  timer += 1.0f / rate;
  CZL_ZBinParser* parser = file != nullptr ? file->GetParser() : nullptr;
  if (parser != nullptr && parser->Parse(&s) == -1) {
    if (s.owner != nullptr) s.owner->RemoveChildrenPlacedAfter(0);
    s.currentFrame = SpritePlayback::kBeforeFirstFrame;
    s.position = s.definition != nullptr ? s.definition->tags : nullptr;
    s.stopped = 0;
    // Parsing again at once shows the first frame in this same step; otherwise the loop would
    // spend one step with the later children already removed.
    parser->Parse(&s);
  }
  if (s.definition != nullptr && s.definition->frameCount == 1) s.stopped = 1;
  s.timer = timer;
}

bool CZL_ZSprite::Intersection(CZL_ZPlacedObj* object, const KIV::GVector3& origin, const KIV::GVector3& direction,
                               KIV::GVector3* out) {
  if (object == nullptr) return false;
  bool hit = false;
  float best = 0.0f;
  for (CZL_ZPlacedObj* child = object->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    CZL_ZCharacter* character = child->GetCharacter();
    if (character == nullptr) continue;
    KIV::GVector3 point;
    if (!character->Intersection(child, origin, direction, out != nullptr ? &point : nullptr)) continue;
    // Without out any hit will do; with it every child is tried, and the earlier child wins a tie.
    if (out == nullptr) return true;
    const float d = point.x * point.x + point.y * point.y;
    if (!hit || d < best) {
      best = d;
      *out = point;
    }
    hit = true;
  }
  return hit;
}

bool CZL_ZSprite::IsPointInside(CZL_ZPlacedObj* object, const KIV::GVector2& point) {
  if (object == nullptr) return false;
  for (CZL_ZPlacedObj* child = object->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    CZL_ZCharacter* character = child->GetCharacter();
    if (character != nullptr && character->IsPointInside(child, point)) return true;
  }
  return false;
}

// A sprite without children keeps the output as it was.
void CZL_ZSprite::GetMiddlePoint(CZL_ZPlacedObj* object, KIV::GVector3* out) {
  if (object == nullptr || out == nullptr) return;
  KIV::GVector3 sum;
  int used = 0;
  for (CZL_ZPlacedObj* child = object->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    CZL_ZCharacter* character = child->GetCharacter();
    if (character == nullptr) continue;
    KIV::GVector3 p;
    character->GetMiddlePoint(child, &p);
    sum.x += p.x;
    sum.y += p.y;
    sum.z += p.z;
    ++used;
  }
  if (used == 0) return;
  out->x = sum.x / static_cast<float>(used);
  out->y = sum.y / static_cast<float>(used);
  out->z = sum.z / static_cast<float>(used);
}

void CZL_ZSprite::GetBounds(CZL_ZPlacedObj* object, ZRect* out, const KIV::GMatrix* extra) {
  CommonBounds(object, ZRect(), out, extra);
}
