/*
 * Setup sorts the item's tagged objects into sharp and blurred lists and gathers their materials
 * by semantic; SetBlur then turns one number into visibility, fade weights and texture offsets.
 * Visibility goes through the buffer controllers, so the objects take a change only after a later
 * synchronisation. Fading flags and offsets sit in arrays parallel to the materials, so they are
 * filled and emptied in step with them. The last amount is remembered to skip repeated work, with
 * -1 standing for unknown.
 */
#include "gclib/component/BlurredWheel.h"

#include "gclib/component/BufferController.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "kiv/core/Hash.h"
#include "kiv/render/RenderObjects.h"

namespace GCLib {

namespace {
const KIV::uint64 kSharp = KIV::Hash64("SHARP");
const KIV::uint64 kBlurred = KIV::Hash64("BLURRED");
const KIV::uint64 kFading = KIV::Hash64("FADING");
const KIV::uint64 kUvShifted = KIV::Hash64("UV_SHIFTED");
const KIV::uint64 kRadialBlurred = KIV::Hash64("RADIAL_BLURRED");
const KIV::uint64 kStartUv = KIV::Hash64("StartUv");
const KIV::uint64 kEndUv = KIV::Hash64("EndUv");

bool EntryHasTag(const GraphicItem::ObjectEntry& entry, KIV::uint64 tag) {
  for (KIV::uint64 held : entry.tags) {
    if (held == tag) return true;
  }
  return false;
}
}  // namespace

BlurredWheel::BlurredWheel() = default;

BlurredWheel::~BlurredWheel() {
  ClearCollected();
  m_Sharp.Free();
  m_SharpFading.Free();
  m_Blurred.Free();
}

// The flags and offsets are found by material position: one left behind here would shift the
// values of everything collected next.
void BlurredWheel::ClearCollected() {
  m_Sharp.Clear();
  m_SharpFading.Clear();
  m_Blurred.Clear();
  m_SharpMaterials.Clear();
  m_BlurredMaterials.Clear();
  m_RadialMaterials.Clear();
  for (UvShiftSet& set : m_UvShift) {
    set.materials.Clear();
    set.start.Clear();
    set.end.Clear();
  }
}

bool BlurredWheel::Setup() {
  // Set-up may run again (the bike blur behaviour initialises its wheels at attach): collect anew.
  ClearCollected();
  m_fBlur = -1.0f;
  for (int i = 0; i < m_Objects.Count(); ++i) {
    ObjectEntry& entry = m_Objects[i];
    if (entry.object == nullptr) continue;
    // The tag tests are independent, so an object with several tags joins several lists.
    if (EntryHasTag(entry, kSharp)) {
      m_Sharp.PushBack(entry);
      const int added = m_SharpMaterials.Collect(entry.object);
      const bool fading = EntryHasTag(entry, kFading);
      // One object may bring several materials: if Collect adds 3, three equal flags follow, so
      // flag k still belongs to sharp material k.
      for (int k = 0; k < added; ++k) m_SharpFading.PushBack(fading);
    }
    if (EntryHasTag(entry, kBlurred)) {
      m_Blurred.PushBack(entry);
      m_BlurredMaterials.Collect(entry.object);
    }
    if (EntryHasTag(entry, kUvShifted)) {
      const KIV::GVector3 start = GetEntryParam(i, kStartUv);
      const KIV::GVector3 end = GetEntryParam(i, kEndUv);
      for (int s = 0; s < 3; ++s) {
        UvShiftSet& set = m_UvShift[s];
        // Each set has its own semantic, so the number added may differ between sets and the
        // offsets are pushed by this set's count.
        const int added = set.materials.Collect(entry.object);
        for (int k = 0; k < added; ++k) {
          set.start.PushBack(start.x);
          set.start.PushBack(start.y);
          set.end.PushBack(end.x);
          set.end.PushBack(end.y);
        }
      }
    }
    if (EntryHasTag(entry, kRadialBlurred)) m_RadialMaterials.Collect(entry.object);
  }
  return true;
}

void BlurredWheel::Reset() {
  SetBlur(0.0f);
  m_fBlur = -1.0f;
}

void BlurredWheel::Show(const KIV::CGrowableArray<Shown>& objects, bool shown) {
  // Both views: a split screen draws the same wheel in each.
  const BufferLock held;
  for (const Shown& s : objects) {
    BufferController* controller = s.Controller();
    for (int view = 0; view < 2; ++view) SetHiddenDeferred(held, controller, s.object, shown ? 0 : 1, view);
  }
}

void BlurredWheel::HideAll() {
  Show(m_Sharp, false);
  Show(m_Blurred, false);
  // Shown again, the wheel must show its blur even when the amount has not changed meanwhile.
  m_fBlur = -1.0f;
}

void BlurredWheel::SetBlur(float amount) {
  if (amount == m_fBlur) return;
  m_fBlur = amount;
  float weight;
  // An amount of 0.005 shows only the sharp objects with weight 0, 0.4 shows both with weight 0.4,
  // and 1.2 shows only the blurred ones with weight 1.
  if (amount <= 0.01f) {
    Show(m_Sharp, true);
    Show(m_Blurred, false);
    weight = 0.0f;
  } else if (amount >= 1.0f) {
    Show(m_Sharp, false);
    Show(m_Blurred, true);
    weight = 1.0f;
  } else {
    Show(m_Sharp, true);
    Show(m_Blurred, true);
    weight = amount;
  }
  m_SharpMaterials.ApplyInverted(weight, m_SharpFading);
  m_BlurredMaterials.Apply(weight);
  m_RadialMaterials.Apply(weight);
  UpdateUvShift(amount);
}

void BlurredWheel::UpdateUvShift(float amount) {
  // The offsets are not blended: they switch at once from start to end above 0.5, and exactly 0.5
  // still gives start.
  const bool blurred = amount > 0.5f;
  for (UvShiftSet& set : m_UvShift) {
    for (int i = 0; i < set.materials.GetCount(); ++i) {
      const KIV::CGrowableArray<float>& uv = blurred ? set.end : set.start;
      // Material 3 reads its pair from uv[6] and uv[7].
      const float value[4] = {1.0f, 1.0f, uv[2 * i], uv[2 * i + 1]};
      QueueMaterialVector4(set.materials.GetMaterial(i), set.materials.GetIndex(i), value);
    }
  }
}

}  // namespace GCLib
