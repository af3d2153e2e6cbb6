/*
 * Moves a numeric model value along curves, one step of a list at a time. AddStep builds the
 * steps, PLAY_INTERPOLATION makes one current, and each Update(dt) lets the current step write to
 * the target until it is finished. Advance then goes to the next step, or stops and reports the
 * end after the last. The value does not move until SetTarget has given a model, and the caller
 * supplies the time.
 */
#include "widgets/behaviours/Interpolation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Widgets {

namespace InterpolationFunctions {

namespace {
float Pow(float base, float exponent) { return std::pow(base, exponent); }
}  // namespace

// With p above 1 the rise is fast at first: p 5 and x 0.5 give 1 - 0.5^5, about 0.969.
float EaseOutInterpolation::Evaluate(float x) const { return 1.0f - Pow(1.0f - x, m_p); }
// The inverse exponent bends the curve the other way: p 5 and x 0.5 give about 0.129.
float EaseInInterpolation::Evaluate(float x) const { return 1.0f - Pow(1.0f - x, 1.0f / m_p); }
float ExpInInterpolation::Evaluate(float x) const { return Pow(x, m_p); }
float ExpOutInterpolation::Evaluate(float x) const { return Pow(x, 1.0f / m_p); }
// Symmetric about the middle, where a equals b and the result is 0.5. With p 2, x 0.25 gives
// 0.0625 / 0.625 = 0.1 and x 0.75 gives 0.9.
float EaseInOutInterpolation::Evaluate(float x) const {
  const float a = Pow(x, m_p);
  const float b = Pow(1.0f - x, m_p);
  // Both ends vanish only for a parameter that is no curve at all: stay at the start.
  return a + b > 0.0f ? a / (a + b) : 0.0f;
}

std::unique_ptr<IInterpolation> Create(const char* name, float p) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name, "linear") == 0) return std::make_unique<LinearInterpolation>(p);
  if (std::strcmp(name, "easeOut") == 0) return std::make_unique<EaseOutInterpolation>(p);
  if (std::strcmp(name, "easeIn") == 0) return std::make_unique<EaseInInterpolation>(p);
  if (std::strcmp(name, "easeInOut") == 0) return std::make_unique<EaseInOutInterpolation>(p);
  if (std::strcmp(name, "expIn") == 0) return std::make_unique<ExpInInterpolation>(p);
  if (std::strcmp(name, "expOut") == 0) return std::make_unique<ExpOutInterpolation>(p);
  return nullptr;
}

}  // namespace InterpolationFunctions

namespace {

// A number from a step text; false for text that is none (bindings, garbage, not finite).
bool ParseNumber(const char* text, float* out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const float v = std::strtof(text, &end);
  // A number followed by other text still counts, so 12px gives 12. On false the caller's value is
  // untouched.
  if (end == text || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace

const ClassID& InterpolationClassId() {
  static const ClassID s_id("Interpolation", &BehaviourClassId());
  return s_id;
}
const ClassID& Interpolation::GetClassID() const { return InterpolationClassId(); }

Interpolation::InterpolationStep::InterpolationStep(const char* name, const char* start, const char* end,
                                                    std::unique_ptr<InterpolationFunctions::IInterpolation> curve)
    : Plugin(name, nullptr), m_start(start), m_end(end), m_curve(std::move(curve)) {}

void Interpolation::InterpolationStep::Update(float dt, DataView::IModel* target) {
  using namespace DataView;
  if (m_finished || target == nullptr) return;
  float start = 0.0f, end = 0.0f;
  // Returns before the time moves on, so a step whose texts are not numbers does not finish and
  // the steps after it wait.
  if (!ParseNumber(m_start.c_str(), &start) || !ParseNumber(m_end.c_str(), &end)) return;
  // The casts below are unchecked, so the type id must first have named the matching property
  // type.
  const CObjectId& type = target->GetValueTypeId();
  const bool real = type == ValueTraits<float>::TypeId();
  const bool integer = type == ValueTraits<int>::TypeId();
  const bool unsignedInteger = type == ValueTraits<unsigned int>::TypeId();
  if (!real && !integer && !unsignedInteger) return;
  // An infinite or NaN dt would stay in m_elapsed until Reset, so it is left out.
  if (std::isfinite(dt)) m_elapsed += dt;
  // Decided before the write, so the last update still writes, with t clamped to 1. A duration of
  // 0 with dt 0.016 gives t 16000, so the end value is written at once.
  m_finished = m_duration <= m_elapsed;
  float t = m_elapsed / (m_duration < 0.000001f ? 0.000001f : m_duration);
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  // A step without a curve writes nothing; its time still runs so the steps after it play.
  if (m_curve == nullptr) return;
  float y = m_curve->Evaluate(t);
  if (!std::isfinite(y)) y = 0.0f;
  if (real) {
    static_cast<WrappedProperty<float>*>(target)->SetValue(start + (end - start) * y);
  } else if (integer) {
    static_cast<WrappedProperty<int>*>(target)->SetValue(static_cast<int>((end - start) * y + start));
  } else {
    const float v = start + (end - start) * y;
    // Negative values become 0, as C++ does not define the conversion to unsigned for values of -1
    // and below.
    static_cast<WrappedProperty<unsigned int>*>(target)->SetValue(v > 0.0f ? static_cast<unsigned int>(v) : 0u);
  }
  target->Commit();
}

Interpolation::Interpolation(const char* name, View* ownerView) : TBehaviour(name, ownerView) {}

Interpolation::~Interpolation() {
  for (InterpolationStep* step : m_steps) delete step;
}

void Interpolation::AddStep(const DataView::StringArray<64>& items) {
  if (items.Count() < 4) return;
  // Used when the fifth item is missing or no number; further items are not read.
  float p = 5.0f;
  if (items.Count() > 4) {
    float given = 0.0f;
    if (ParseNumber(items[4].c_str(), &given)) p = given;
  }
  char name[32];
  std::snprintf(name, sizeof(name), "InterpolationStep_%d", static_cast<int>(m_steps.size()) + 1);
  auto* step = new InterpolationStep(name, items[0].c_str(), items[1].c_str(),
                                     InterpolationFunctions::Create(items[3].c_str(), p));
  float duration = 0.0f;
  if (ParseNumber(items[2].c_str(), &duration)) step->SetDuration(duration);
  m_steps.push_back(step);
}

void Interpolation::ResetSteps() {
  for (InterpolationStep* step : m_steps) step->Reset();
}

// m_next is the index after the current step. With two steps the calls leave it at 1, then 2, and
// the third resets it to 0 and stops. The state is set before the event goes out, so a listener
// can ask for another play.
void Interpolation::Advance() {
  if (m_next >= 0 && m_next < static_cast<int>(m_steps.size())) {
    m_pCurrent = m_steps[static_cast<size_t>(m_next)];
    ++m_next;
    return;
  }
  m_next = 0;
  m_pCurrent = nullptr;
  m_state = kStopped;
  Tell("INTERPOLATION_FINISHED");
}

bool Interpolation::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  static const CObjectId s_play("PLAY_INTERPOLATION"), s_pause("PAUSE_INTERPOLATION"), s_stop("STOP_INTERPOLATION");
  if (action == s_play) {
    // After a pause the steps keep their elapsed time, and the current one goes on from there.
    if (m_state == kStopped) ResetSteps();
    // Must come before Advance, which sets kStopped when there are no steps.
    m_state = kPlaying;
    if (m_pCurrent == nullptr) Advance();
    Tell("INTERPOLATION_STARTED");
  } else if (action == s_pause) {
    m_state = kPaused;
    Tell("INTERPOLATION_PAUSED");
  } else if (action == s_stop) {
    ResetSteps();
    m_pCurrent = nullptr;
    m_next = 0;
    m_state = kStopped;
    Tell("INTERPOLATION_STOPPED");
  }
  return false;
}

void Interpolation::Update(float dt) {
  if (m_state != kPlaying || m_pTarget == nullptr || m_pCurrent == nullptr) return;
  m_pCurrent->Update(dt, m_pTarget);
  // At most one step ends per call and surplus time is dropped: at 0.9 of a one-second step, a dt
  // of 0.3 loses 0.2.
  if (m_pCurrent->IsFinished()) Advance();
}

namespace {
[[maybe_unused]] const bool g_interpolationIdsBuilt = (InterpolationClassId(), true);
}

}  // namespace Widgets
