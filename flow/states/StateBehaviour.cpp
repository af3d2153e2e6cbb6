/*
 * Links a behaviour to its state: results go out as posted labels, settings come in from the
 * descriptor.
 */
#include "flow/states/StateBehaviour.h"

#include "flow/menu/MenuInterfaces.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/descriptors/Descriptor.h"

const ClassID StateBehaviour::s_ClassID("StateBehaviour", nullptr);

void StateBehaviour::AddChild(StateBehaviour* child) { Destroy(child); }

void StateBehaviour::SignalResult(const char* label) {
  if (m_pListener != nullptr) m_pListener->PostLabel(label);
}

// On false, out keeps its value, so a caller can preset a default. Later values of the property
// are ignored.
bool StateBehaviour::GetDescriptorValue(const char* name, const char** out) const {
  if (m_pDescriptor == nullptr || out == nullptr) return false;
  KIV::CGrowableArray<const char*> values;
  m_pDescriptor->GetValues(name, values);
  if (values.IsEmpty() || values[0] == nullptr) return false;
  *out = values[0];
  return true;
}

void StateBehaviour::Destroy(StateBehaviour* behaviour) { MemDelete(behaviour); }
