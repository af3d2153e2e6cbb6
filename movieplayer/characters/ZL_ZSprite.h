#pragma once
// CZL_ZSprite: a character with a timeline of its own; SpriteDefinition is its frame count and tags
// (inside the movie buffer), SpritePlayback the timeline of one placed instance.
#include "movieplayer/characters/ZL_ZCharacter.h"

struct SpriteDefinition {
  KIV::uint16 frameCount = 0;
  // The sprite's own tag stream, up to and including its End tag (inside the movie buffer).
  const KIV::uint8* tags = nullptr;
  const KIV::uint8* tagsEnd = nullptr;
};

struct SpritePlayback {
  static constexpr KIV::uint16 kBeforeFirstFrame = 0xFFFF;

  KIV::uint8 stopped = 0;
  KIV::uint16 currentFrame = kBeforeFirstFrame;
  float timer = -0.01f;
  SpriteDefinition* definition = nullptr;
  const char* name = nullptr;
  CZL_ZPlacedObj* owner = nullptr;
  const KIV::uint8* position = nullptr;

  // Before the first frame, at the first tag, not stopped.
  void Rewind();
};

class CZL_ZSprite : public CZL_ZCharacter {
 public:
  CZL_ZSprite(CZL_ZCharacterMng* manager, KIV::uint32 id) : CZL_ZCharacter(manager, id, kSprite) {}
  ~CZL_ZSprite() override = default;

  void SetSpriteDefinition(const SpriteDefinition& definition) { m_definition = definition; }
  SpriteDefinition* GetSpriteDefinition() override { return &m_definition; }

  bool NeedsFrame() override { return true; }
  bool IsDrawable() override { return false; }
  // The instance's timeline (through the placed object) one step on.
  void Frame(CZL_ZPlacedObj* object, float dt) override;
  void Draw(CZL_ZPlacedObj*) override {}
  bool NeedsPostFrame() override { return false; }
  void PostFrame(CZL_ZPlacedObj*) override {}
  bool Intersection(const KIV::GMatrix&, const KIV::GVector3&, const KIV::GVector3&, KIV::GVector3*) override {
    return false;
  }
  bool Intersection(CZL_ZPlacedObj* object, const KIV::GVector3& origin, const KIV::GVector3& direction,
                    KIV::GVector3* out) override;
  bool IsPointInside(CZL_ZPlacedObj* object, const KIV::GVector2& point) override;
  void GetMiddlePoint(const KIV::GMatrix&, KIV::GVector3*) override {}
  void GetMiddlePoint(CZL_ZPlacedObj* object, KIV::GVector3* out) override;
  void GetBounds(CZL_ZPlacedObj* object, ZRect* out, const KIV::GMatrix* extra) override;

  // The frame step of a timeline s over dt seconds: at most one frame, when its timer ran out; at
  // the end of the tags the timeline starts again (children placed after frame 0 removed); a
  // one-frame sprite stops after its frame.
  void StepPlayback(SpritePlayback& s, float dt);

 private:
  SpriteDefinition m_definition;
};
