/*
 * Holds the per-update input handed to behaviours and the base that stores a behaviour's items and
 * text parameters. The input class registers its factory during static initialisation, so
 * CreateBehaviourInput can build one from a class identifier and a view count. Parameters are
 * gathered first, and Attach then stores the component, reads the execution flags and closes the
 * parameter list. Lookups by name fall back to one shared empty text, which the number reader
 * treats as a missing value.
 */
#include "gclib/behaviours/GraphicBehaviour.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "kiv/render/Camera.h"

namespace GCLib {

namespace {
BehaviourInput* NewBehaviourInput(int viewCount) { return new BehaviourInput(viewCount); }

const bool g_inputRegistered = [] {
  BehaviourInputRegistry::Instance().Register(BehaviourInput::kClassId, &NewBehaviourInput);
  return true;
}();

// Keeps the count within the fixed per-view arrays: -1 gives 0 and 5 gives 2.
int ClampViews(int count) { return count < 0 ? 0 : (count > BehaviourInput::kMaxViews ? BehaviourInput::kMaxViews : count); }
}  // namespace

// ---- input ------------------------------------------------------------------------------------------

BehaviourInput::BehaviourInput(int viewCount) : m_iViewCount(ClampViews(viewCount)) { (void)g_inputRegistered; }

BehaviourInput::~BehaviourInput() {
  // Goes over all slots, not just m_iViewCount: going from two views to one in SetViews leaves the
  // second slot's reference held until here.
  for (int i = 0; i < kMaxViews; ++i) {
    if (m_pViews[i] != nullptr) m_pViews[i]->Release();
    m_pViews[i] = nullptr;
  }
}

void BehaviourInput::SetPhysicsMatrix(const KIV::GMatrix& matrix, int priority) {
  // The range check keeps the shift defined for a 32-bit word. A priority must lie above the
  // highest set lock bit: with lock word 4, priority 2 is refused (4 >> 2 is 1) and priority 3 is
  // stored.
  if (priority < 0 || priority > 31) return;
  if ((m_uiMatrixLock >> priority) == 0) m_PhysicsMatrix = matrix;
}

bool BehaviourInput::IsHiddenInAllViews() const {
  for (int i = 0; i < m_iViewCount; ++i) {
    if (!m_bHide[i]) return false;
  }
  // With no views the loop finds nothing shown, so the answer is hidden.
  return true;
}

KIV::int32 BehaviourInput::GetFinestLod() const {
  KIV::uint32 finest = 0xFFFFFFFFu;
  for (int i = 0; i < m_iViewCount; ++i) {
    // As unsigned, -1 becomes 0xFFFFFFFF, so levels -1 and 2 give 2. With no views, or only
    // automatic ones, the result is -1 again.
    const auto level = static_cast<KIV::uint32>(m_iRequestedLod[i]);
    if (level < finest) finest = level;
  }
  return static_cast<KIV::int32>(finest);
}

void BehaviourInput::SetViews(KIV::CCamera* const* views, int count) {
  if (views == nullptr) count = 0;
  // Growing from a count that is not zero drops every held view first, so the loop below takes new
  // references for all slots in use.
  if (count > m_iViewCount && m_iViewCount != 0) {
    for (int i = 0; i < kMaxViews; ++i) {
      if (m_pViews[i] != nullptr) m_pViews[i]->Release();
      m_pViews[i] = nullptr;
    }
  }
  m_iViewCount = ClampViews(count);
  for (int i = 0; i < m_iViewCount; ++i) {
    // A view already in its slot keeps the one reference it has.
    if (m_pViews[i] == views[i]) continue;
    if (views[i] != nullptr) views[i]->AddRef();
    if (m_pViews[i] != nullptr) m_pViews[i]->Release();
    m_pViews[i] = views[i];
  }
}

BehaviourInput* CreateBehaviourInput(KIV::uint64 classId, int viewCount) {
  return BehaviourInputRegistry::Instance().Create(classId, viewCount);
}

// ---- behaviour base ---------------------------------------------------------------------------------

GraphicBehaviourInterface::GraphicBehaviourInterface() = default;

GraphicBehaviourInterface::~GraphicBehaviourInterface() {
  m_Parameters.Free();
  m_GraphicItems.Free();
}

const KIV::TString<char>& GraphicBehaviourInterface::EmptyText() {
  static const KIV::TString<char> empty;
  return empty;
}

// Kept out of the header, where the component is only forward declared. SetActive checks the owner
// for null before calling.
void GraphicBehaviourInterface::TellGroupsOwner() { m_pGroupsOwner->OnBehaviourActivityChanged(this); }

bool GraphicBehaviourInterface::Attach(GraphicComponentInterface* component) {
  if (m_bAttached) return true;
  if (component == nullptr) return false;
  m_pComponent = component;
  // The flags are found as substrings, so one text can name several of them with any separator.
  const char* flags = GetParameter(kExecutionFlagParam).c_str();
  if (std::strstr(flags, "IF_VISIBLE") != nullptr) m_uiExecutionFlags |= IF_VISIBLE;
  if (std::strstr(flags, "IF_INSIDE_HORIZ_FOV") != nullptr) m_uiExecutionFlags |= IF_INSIDE_HORIZ_FOV;
  if (std::strstr(flags, "IF_BEHAVIOUR_INPUT_EXISTS") != nullptr) m_uiExecutionFlags |= IF_BEHAVIOUR_INPUT_EXISTS;
  m_bAttached = true;
  return true;
}

GraphicItem* GraphicBehaviourInterface::GetGraphicItem(int index) const {
  return index >= 0 && index < m_GraphicItems.Count() ? m_GraphicItems[index] : nullptr;
}

GraphicItem* GraphicBehaviourInterface::FindGraphicItem(KIV::uint64 itemId) const {
  for (GraphicItem* item : m_GraphicItems) {
    if (item->GetId() == itemId) return item;
  }
  return nullptr;
}

bool GraphicBehaviourInterface::AddGraphicItem(GraphicItem* item) {
  if (item == nullptr) return false;
  for (GraphicItem* held : m_GraphicItems) {
    if (held == item) return false;
  }
  if (!m_GraphicItems.PushBack(item)) return false;
  m_bItemsChanged = true;
  return true;
}

// Duplicate names are accepted, but GetParameter returns the first one. A null value is stored as
// empty text.
bool GraphicBehaviourInterface::AddParameter(KIV::uint64 nameId, const char* value) {
  if (m_bAttached) return false;
  BehaviourParameter parameter;
  parameter.m_Id = nameId;
  parameter.m_Value = value != nullptr ? value : "";
  return m_Parameters.PushBack(parameter);
}

const KIV::TString<char>& GraphicBehaviourInterface::GetParameter(KIV::uint64 nameId) const {
  for (const BehaviourParameter& parameter : m_Parameters) {
    if (parameter.m_Id == nameId) return parameter.m_Value;
  }
  return EmptyText();
}

float GraphicBehaviourInterface::GetFloatParam(KIV::uint64 nameId, float fallback) const {
  const char* text = GetParameter(nameId).c_str();
  if (text[0] == '\0') return fallback;
  char* end = nullptr;
  const float value = std::strtof(text, &end);
  // Text after the number is ignored, so "2.5x" gives 2.5. "abc" leaves end at the start, and
  // "inf", "nan" or an overflowing number is not finite; these give the fallback.
  if (end == text || !std::isfinite(value)) return fallback;
  return value;
}

void GraphicBehaviourInterface::ApplyParameters() {
  for (int i = 0; i < m_Parameters.Count(); ++i) SetParameter(m_Parameters[i]);
}

}  // namespace GCLib
