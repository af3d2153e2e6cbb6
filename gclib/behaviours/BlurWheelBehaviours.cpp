/*
 * Turns wheel spin speeds into a blur amount from 0 to 1 and passes it on to the wheels.
 * BlurWheelBehaviour matches its own wheel table to the input by item id and queues the amount for
 * each entry's materials. BlurWheelBikeBehaviour reads its speed range in Attach, collects up to
 * two BlurredWheel items there and sets their blur in Update. It holds plain pointers to these
 * items, so Reset and Update collect them again, before using them, once the items have changed.
 */
#include "gclib/behaviours/BlurWheelBehaviours.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/BlurredWheel.h"
#include "gclib/component/MaterialSynchronizer.h"
#include "genericlib/CObjectId.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"

namespace GCLib {

namespace {

const KIV::uint64 kStartBlurSpeed = KIV::Hash64("StartBlurSpeed");
const KIV::uint64 kEndBlurSpeed = KIV::Hash64("EndBlurSpeed");
const KIV::uint64 kLodLimit = KIV::Hash64("LodLimit");

const KIV::Metadata::Class* const g_speedRangeMetadata = BlurWheelBikeBehaviour::SpeedRange::GetMetadata();

// km/h of a wheel of the reference radius to its spin speed.
float SpinSpeedOfKmh(float kmh) { return kmh * 1000.0f / 3600.0f / BlurWheelBikeBehaviour::kReferenceRadius; }

bool IsBlurVehicleInput(const BehaviourInput* input) {
  return input != nullptr && input->GetClassId() == BehaviourInputVehicle::kClassId;
}

}  // namespace

float ClampBlur(float blur) {
  if (1.0f - blur < 0.0f) return 1.0f;
  // The test is negated so that NaN, which fails every comparison, also ends up as 0.
  if (!(blur >= 0.0f)) return 0.0f;
  return blur;
}

// ---- four-wheelers ----------------------------------------------------------------------------------

BlurWheelBehaviour::~BlurWheelBehaviour() {
  for (WheelEntry* entry : m_Wheels) delete entry;
  m_Wheels.Free();
}

// Each entry is allocated on its own, so the returned reference stays valid when the array grows.
// The behaviour owns the entry and deletes it in its destructor.
BlurWheelBehaviour::WheelEntry& BlurWheelBehaviour::AddWheel(KIV::uint64 id) {
  auto* entry = new WheelEntry();
  entry->id = id;
  m_Wheels.PushBack(entry);
  return *entry;
}

void BlurWheelBehaviour::Update(BehaviourInput* input) {
  if (!IsBlurVehicleInput(input) || input->m_iViewCount <= 0 || input->IsHiddenInAllViews()) return;
  const auto& wheels = static_cast<BehaviourInputVehicle*>(input)->m_Wheels;
  for (int j = 0; j < m_Wheels.Count() && j < wheels.Count(); ++j) {
    const WheelEntry& entry = *m_Wheels[j];
    const VehicleWheelInput* wheel = nullptr;
    // The table and the input need not list the wheels in the same order: the id decides, and the
    // first match is taken.
    for (const VehicleWheelInput& candidate : wheels) {
      if (candidate.m_uiGraphicItemId == entry.id) {
        wheel = &candidate;
        break;
      }
    }
    if (wheel == nullptr) continue;
    const float blur = Evaluate(wheel->m_fRotationSpeed);
    QueueEach(entry.materials, blur, QueueMaterialFloat);
  }
}

// ---- bikes ------------------------------------------------------------------------------------------

KIV::Metadata::Class* BlurWheelBikeBehaviour::SpeedRange::GetMetadata() {
  using R = BlurWheelBikeBehaviour::SpeedRange;
  return DescribeClass<R, 2>({"BlurWheelBikeBehaviour::SpeedRange", nullptr,
                              CObjectId::ValueOfName("BlurWheelBikeBehaviour::SpeedRange"), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GReal>("Min", offsetof(R, Min), sizeof(float));
                               p.Add<GReal>("Max", offsetof(R, Max), sizeof(float));
                             });
}

void BlurWheelBikeBehaviour::SpeedRange::Set(KIV::uint32 lodLimit, float min, float max) {
  m_uiLodLimit = lodLimit;
  Min = min;
  Max = max;
  const float span = max - min;
  if (span > 0.0f && std::isfinite(span)) {
    // Evaluate computes speed * scale - offset, which equals (speed - min) / span. For 20 to 40
    // the scale is 0.05 and the offset 1, so a speed of 30 gives 0.5.
    m_fScale = 1.0f / span;
    m_fOffset = min / span;
  } else {
    // Equal ends (or a reversed range) would scale by infinity: the blur steps to 1 at the end speed.
    m_fScale = 0.0f;
    m_fOffset = 0.0f;
  }
}

float BlurWheelBikeBehaviour::SpeedRange::Evaluate(KIV::int32 lod, float speed) const {
  // Level -1 passes whatever the limit is. Other negative levels become huge unsigned numbers and
  // give no blur, like any level at or past the limit; a limit of 1 lets only level 0 and -1
  // through.
  if (lod != -1 && static_cast<KIV::uint32>(lod) >= m_uiLodLimit) return 0.0f;
  // A scale of 0 is how Set marks a range without a usable width.
  if (m_fScale == 0.0f) return speed >= Max ? 1.0f : 0.0f;
  return ClampBlur(speed * m_fScale - m_fOffset);
}

BlurWheelBikeBehaviour::BlurWheelBikeBehaviour() {
  (void)g_speedRangeMetadata;
  m_uiExecutionFlags = IF_BEHAVIOUR_INPUT_EXISTS | IF_INSIDE_HORIZ_FOV;
  m_Range.Set(1, 20.0f, 40.0f);
}

BlurWheelBikeBehaviour::~BlurWheelBikeBehaviour() = default;

bool BlurWheelBikeBehaviour::Attach(GraphicComponentInterface* component) {
  if (!GraphicBehaviourInterface::Attach(component)) return false;
  const float start = GetFloatParam(kStartBlurSpeed, 0.0f);
  const float end = GetFloatParam(kEndBlurSpeed, 1.0f);
  KIV::uint32 limit = m_Range.m_uiLodLimit;
  const char* text = GetParameter(kLodLimit).c_str();
  if (text[0] != '\0') {
    char* rest = nullptr;
    const long value = std::strtol(text, &rest, 10);
    // Text that does not start with a number, or gives a negative one, keeps the limit set so far.
    // Text after the digits is ignored: "2x" reads as 2.
    if (rest != text && value >= 0 && value <= 0x7FFFFFFF) limit = static_cast<KIV::uint32>(value);
  }
  // At the reference radius of 0.342 m, 20 km/h is 5.56 m/s and so about 16.2 rad/s.
  m_Range.Set(limit, SpinSpeedOfKmh(start), SpinSpeedOfKmh(end));
  SetItemsChanged(false);  // collected now: the first update need not collect again
  return FindBlurredWheels();
}

bool BlurWheelBikeBehaviour::FindBlurredWheels() {
  // Both arrays are cleared before the search, as they may point to items that have since been
  // freed; the index cache would otherwise go on handing them out.
  m_pWheels[0] = m_pWheels[1] = nullptr;
  m_pByWheelIndex[0] = m_pByWheelIndex[1] = nullptr;
  int held = 0;
  for (GraphicItem* item : m_GraphicItems) {
    if (held == 2) break;
    if (item == nullptr || item->GetClassId() != BlurredWheel::kClassId) continue;
    auto* wheel = static_cast<BlurredWheel*>(item);
    wheel->Setup();
    m_pWheels[held++] = wheel;
  }
  return true;
}

void BlurWheelBikeBehaviour::Reset() {
  // The component resets every behaviour, also one its updates skip: a removed object is let go first.
  if (TakeItemsChanged()) FindBlurredWheels();
  for (BlurredWheel* wheel : m_pWheels) {
    if (wheel != nullptr) wheel->Reset();
  }
}

void BlurWheelBikeBehaviour::Update(BehaviourInput* input) {
  if (input == nullptr) return;
  // A wheel keeps its objects uncounted: one removed from the component is freed with it.
  if (TakeItemsChanged()) FindBlurredWheels();
  // This comes before the check of the input's class, so the wheels are hidden for any kind of
  // input.
  if (input->IsHiddenInAllViews()) {
    for (BlurredWheel* wheel : m_pWheels) {
      if (wheel != nullptr) wheel->HideAll();
    }
    return;
  }
  if (!IsBlurVehicleInput(input)) return;
  const auto& wheels = static_cast<BehaviourInputVehicle*>(input)->m_Wheels;
  const KIV::int32 lod = input->GetFinestLod();
  for (int i = 0; i < wheels.Count() && i < 2; ++i) {
    // The match by item id is made once per wheel index and kept until FindBlurredWheels clears
    // it. An index without a match is searched for again at the next update.
    BlurredWheel* wheel = m_pByWheelIndex[i];
    if (wheel == nullptr) {
      for (BlurredWheel* candidate : m_pWheels) {
        if (candidate != nullptr && candidate->GetId() == wheels[i].m_uiGraphicItemId) {
          wheel = candidate;
          break;
        }
      }
      if (wheel == nullptr) continue;
      m_pByWheelIndex[i] = wheel;
    }
    wheel->SetBlur(m_Range.Evaluate(lod, wheels[i].m_fRotationSpeed));
  }
}

}  // namespace GCLib
