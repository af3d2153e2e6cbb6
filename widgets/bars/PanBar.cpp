/*
 * Fills four picture slots with names drawn without repeats from a bounded list. The list grows
 * through the property setter; each refresh looks the slots up again and then draws, and a slot
 * missing from the movie is null and skipped. The draw rejects indexes already taken, which ends
 * only because lists shorter than the slots are handled before it, and the cap on the list keeps
 * its indexes inside the table of used names.
 */
#include "widgets/bars/PanBar.h"

#include <cstdio>

#include "flow/properties/SetPropertyFunctor.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/SeedClock.h"
#include "widgets/controls/Image.h"

namespace Widgets {

const ClassID& PanBarClassId() {
  static const ClassID s_id("PanBar", &PluginClassId());
  return s_id;
}
const ClassID& PanBar::StaticClassId() { return PanBarClassId(); }

namespace {

const KIV::LogContext& PanBarLog() {
  static const KIV::LogContext s_log("/UI/WIDGETS/PANBAR");
  return s_log;
}

// The minimal-standard generator, its seed kept XOR a mask between draws.
class PanBarRandom {
 public:
  static constexpr KIV::int32 kMask = 123459876;
  explicit PanBarRandom(KIV::uint32 seed) : m_seed(static_cast<KIV::int32>(seed & 0x7FFFFFFFu)) {
    // A seed of the mask would start the generator at 0, where it stays.
    if (m_seed == kMask) m_seed = kMask - 1;
  }
  // Schrage's split of 16807 * state mod 2147483647 keeps the products within 32 bits: state
  // 127774 gives k = 1 and 16807 * 1 - 2836 = 13971, the same as the remainder of the full
  // product.
  double Next() {
    m_seed ^= kMask;
    const KIV::int32 k = m_seed / 127773;
    m_seed = 16807 * (m_seed - k * 127773) - 2836 * k;
    if (m_seed < 0) m_seed += 2147483647;
    const double r = m_seed * (1.0 / 2147483648.0);
    m_seed ^= kMask;
    // A state of 2147483647 steps to 0, since k is 16807 and the rest 2836, which makes both
    // products equal; stored, that 0 reads as the mask, and it would repeat for ever.
    if (m_seed == kMask) m_seed = kMask - 1;
    return r;
  }

 private:
  KIV::int32 m_seed;
};

}  // namespace

PanBar::PanBar(const char* name, View* ownerView) : Plugin(name, ownerView) {}
PanBar::~PanBar() = default;

void PanBar::AddPanImage(const KIV::TString<char>& name) {
  if (m_names.size() >= kMaxImages) {
    PanBarLog().Warning("Pan bar \"%s\": more than %zu \"PanImages\", \"%s\" dropped", GetName(), kMaxImages, name.c_str());
    return;
  }
  std::string kept(name.c_str());
  if (kept.size() > kMaxNameLength) kept.resize(kMaxNameLength);
  m_names.push_back(kept);
}

void PanBar::Refresh() {
  const KIV::uint32 seed = static_cast<KIV::uint32>(KIV::SeedTimeMicroseconds());
  for (int i = 0; i < kPictureCount; ++i) {
    char name[24];  // room for any int
    std::snprintf(name, sizeof(name), "IMG_pan%d", i + 1);
    UIElement* found = FindChildOfClass(name, BitmapClassId(), true);
    m_pictures[i] = found != nullptr ? static_cast<Bitmap*>(found) : nullptr;
  }
  AssignPictures(seed);
  Plugin::Refresh();
}

void PanBar::AssignPictures(KIV::uint32 seed) {
  const size_t count = m_names.size();
  if (count == 0) return;
  if (count < static_cast<size_t>(kPictureCount)) {
    // Too few to pick four different ones: the names go to the first pictures in their order.
    for (size_t i = 0; i < count; ++i) {
      if (m_pictures[i] != nullptr) m_pictures[i]->SetImageByName(m_names[i].c_str());
    }
    return;
  }
  bool used[kMaxImages] = {};
  PanBarRandom random(seed);
  int assigned = 0;
  while (assigned < kPictureCount) {
    // A draw near 1 may round to 1.0f; the factor pulls it back, so 20 names give at most 19.998,
    // index 19.
    const float r = static_cast<float>(random.Next()) * 0.9999f;
    size_t index = static_cast<size_t>(static_cast<float>(count) * r);
    if (index >= count) index = count - 1;
    if (used[index]) continue;
    used[index] = true;
    // An absent picture still uses up its name.
    if (m_pictures[assigned] != nullptr) m_pictures[assigned]->SetImageByName(m_names[index].c_str());
    ++assigned;
  }
}

void PanBar::RegisterProperties(CPropertiesRegister& r) {
  r.RegisterProperty<PanBar, KIV::TString<char>>("PanImages", &PanBar::AddPanImage, CPropertiesRegister::kNullValue);
}

namespace {
[[maybe_unused]] const bool g_panBarIdBuilt = (PanBarClassId(), true);
}

}  // namespace Widgets
