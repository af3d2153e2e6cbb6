/*
 * Maps output ports to parameters of the blend setup and copies the instance's current values into
 * them. OnParametersChanged turns the names in the mask into parameter indices and then rebuilds
 * the ports from them; Update and Output later use the same index list through CopyValues. Without
 * a mask the list is ignored and port and parameter numbers are equal. Ports and list must stay in
 * step, which is why a mask edit seen by OnUpdateAttributes is reported without touching either.
 */
#include "animation/blend/BlendSetupParameterNode.h"

#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/mcore/Log.h"
#include "animation/motion/EventManager.h"

namespace AnimKit {
using namespace MCore;

namespace {
// Returns null for a node whose attribute values have not been created yet. The type check is what
// makes the static_cast valid.
const AttributeParameterMask* MaskOf(const BlendSetupObject* node) {
  const Attribute* a = node->GetNumAttributeValues() > 0 ? node->GetAttribute(0) : nullptr;
  return a && a->GetType() == AttributeParameterMask::TYPE_ID_VALUE ? static_cast<const AttributeParameterMask*>(a) : nullptr;
}
}  // namespace

void BlendSetupParameterNode::RegisterAttributes() {
  AttributeSettings* s = RegisterAttribute("Mask", "mask", "The visible and available of the node.", 21);
  // Registered first, so the mask gets index 0, the index MaskOf reads and ATTRIB_MASK names.
  s->SetDefaultValue(CreateAttributeParameterMask());
  s->SetFlag(0, true);
}

BlendSetupObject* BlendSetupParameterNode::CreateNew(BlendSetup* blendSetup) {
  auto* node = new BlendSetupParameterNode(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

bool BlendSetupParameterNode::HasMask() const {
  const AttributeParameterMask* mask = MaskOf(this);
  // Counts the names in the mask, not those that were found. A mask with one unknown name is still
  // a mask and gives no ports, rather than one for every parameter.
  return mask && mask->GetNumParameters() > 0;
}

int32_t BlendSetupParameterNode::GetParameterIndex(uint32_t portIndex) const {
  return ParameterIndexOf(portIndex, HasMask());
}

int32_t BlendSetupParameterNode::ParameterIndexOf(uint32_t portIndex, bool masked) const {
  if (!masked) {
    return static_cast<int32_t>(portIndex);
  }
  // With indices {4, 1}, port 0 gives parameter 4, port 1 gives parameter 1 and port 2 gives -1.
  // The unmasked branch above does no range check, so callers compare the result with the
  // parameter count.
  return portIndex < m_parameterIndices.GetLength() ? m_parameterIndices[portIndex] : -1;
}

int32_t BlendSetupParameterNode::FindPortIndex(int32_t parameterIndex) const {
  return HasMask() ? m_parameterIndices.Find(parameterIndex) : parameterIndex;
}

void BlendSetupParameterNode::InitAfterLoading(BlendSetup* blendSetup) {
  BlendSetup* setup = blendSetup ? blendSetup : m_blendSetup;
  const uint32_t numParameters = setup ? setup->GetNumParameters() : 0;
  // With a mask the count comes from the stored indices, so these must be up to date before this
  // runs.
  const uint32_t count = HasMask() ? m_parameterIndices.GetLength() : numParameters;
  SetNumOutputPorts(count);
  // The ports are made anew: their old ids must not count as taken.
  for (uint32_t j = 0; j < count; ++j) {
    GetOutputPort(j).portId = 0xFFFFFFFFu;
  }
  for (uint32_t j = 0; j < count; ++j) {
    const int32_t p = HasMask() ? m_parameterIndices[j] : static_cast<int32_t>(j);
    const AttributeSettings* settings = p >= 0 && static_cast<uint32_t>(p) < numParameters ? setup->GetParameter(p) : nullptr;
    const Attribute* def = settings ? settings->GetDefaultValue() : nullptr;
    if (!def) {
      // A skipped port keeps its place, so port j still belongs to entry j of the index list.
      continue;
    }
    SetOutputPort(settings->GetName(), j, def->GetType(), j);
    if (Attribute* value = GetOutputPort(j).value) {
      // Gives the port the parameter's default value until CopyValues first writes to it.
      value->InitFrom(def);
    }
  }
}

void BlendSetupParameterNode::OnParametersChanged() {
  m_parameterIndices.Clear(false);
  if (const AttributeParameterMask* mask = MaskOf(this)) {
    for (uint32_t i = 0; i < mask->GetNumParameters(); ++i) {
      // A name that names no parameter is left out.
      const int32_t index = m_blendSetup ? m_blendSetup->FindParameterIndex(mask->GetParameterName(i)) : -1;
      // Mask order decides port order. If the mask names A, X and B, where A is parameter 2, X is
      // unknown and B is parameter 0, the list becomes {2, 0} and the node gets two ports.
      if (index >= 0) {
        m_parameterIndices.Add(index);
      }
    }
  }
  InitAfterLoading(m_blendSetup);
}

void BlendSetupParameterNode::OnUpdateAttributes() {
  // Stops recursion when the mask-changed handler causes the attributes to be updated again.
  if (m_updatingMask) {
    return;
  }
  const AttributeParameterMask* mask = MaskOf(this);
  uint32_t known = 0;
  bool differs = false;
  for (uint32_t i = 0; mask && i < mask->GetNumParameters(); ++i) {
    const int32_t index = m_blendSetup ? m_blendSetup->FindParameterIndex(mask->GetParameterName(i)) : -1;
    if (index < 0) {
      continue;
    }
    // Unknown names are skipped just as in OnParametersChanged, so they don't count as a change.
    // The length test comes first and keeps the index in range.
    differs = differs || known >= m_parameterIndices.GetLength() || m_parameterIndices[known] != index;
    ++known;
  }
  // Catches a mask that got shorter: stored {2, 0} against a mask that now yields {2} matches in
  // the loop but ends with known at 1, not 2.
  differs = differs || known != m_parameterIndices.GetLength();
  if (!differs) {
    return;
  }
  m_updatingMask = true;
  if (EventManager* events = GetEventManager()) {
    events->OnParameterMaskChanged(this);
  }
  m_updatingMask = false;
  LogWarning("Please do not adjust the parameter mask at runtime! Only adjust the parameter mask inside AnimKit Studio.");
}

void BlendSetupParameterNode::CopyValues(BlendSetupInstance* instance) {
  // Copying into the ports leaves the mask as it is: looked up once, not once a port.
  const bool masked = HasMask();
  for (uint32_t j = 0; j < GetNumOutputPorts(); ++j) {
    const int32_t p = ParameterIndexOf(j, masked);
    Attribute* port = GetOutputPort(j).value;
    // Checked against the instance's own value count, so an index beyond it leaves the port as it
    // was.
    const Attribute* value = p >= 0 && static_cast<uint32_t>(p) < instance->GetNumParameterValues()
                                 ? instance->GetParameterValue(static_cast<uint32_t>(p))
                                 : nullptr;
    // A value of another type is left out by the port's own copy.
    if (port && value) {
      port->InitFrom(value);
    }
  }
}

void BlendSetupParameterNode::Update(BlendSetupInstance* instance, float) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  CopyValues(instance);
}

void BlendSetupParameterNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  // Updated in this pass, with no handler run since: the ports hold the current values already.
  if (instance->GetIsObjectFlagEnabled(this, FLAG_UPDATE) && instance->ParametersUnchangedSinceUpdate()) {
    return;
  }
  CopyValues(instance);
}

}  // namespace AnimKit
