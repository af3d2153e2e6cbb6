#include "genericlib/descriptors/Descriptor.h"

#include <cstddef>

#include "genericlib/StringTokenizer.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"

namespace {

bool DescriptorValueEqualsNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (KIV::ToLowerLatin1(*a) != KIV::ToLowerLatin1(*b)) return false;
    if (*a == '\0') return true;
  }
}

}  // namespace

Descriptor::~Descriptor() {
  for (Descriptor* child : m_Children) Delete(child);
  m_Children.Free();
  m_TemplateNames.Free();
}

void Descriptor::Delete(Descriptor* descriptor) {
  if (descriptor == nullptr) return;
  void* block = dynamic_cast<void*>(descriptor);
  descriptor->~Descriptor();
  KIV::IAllocator::Instance()->Free(block, "", 0, "", KIV::kAllocObject);
}

void Descriptor::AddChild(Descriptor* child) {
  if (child == nullptr) return;
  // A child that cannot be stored is still ours: destroy it rather than lose it.
  if (!m_Children.PushBack(child)) Delete(child);
}

Descriptor* Descriptor::GetChild(int index) const {
  return index >= 0 && index < m_Children.Count() ? m_Children[index] : nullptr;
}

void Descriptor::Create(const CObjectId& elementId, const char* name, const char* templateText) {
  m_oElementId = elementId;
  m_szName = name;
  m_eResolveState = kNotResolved;
  m_TemplateNames.Clear();
  if (templateText == nullptr || templateText[0] == '\0') return;
  CStringTokenizer tokens(templateText, ",");
  int count = 0;
  for (; !tokens.atEnd; tokens.Next()) ++count;
  if (!m_TemplateNames.Reserve(count)) return;
  for (tokens.Reset(); !tokens.atEnd; tokens.Next()) m_TemplateNames.PushBack(CObjectId(tokens.token));
}

void Descriptor::CopyConstruct(const Descriptor& source) {
  if (m_Properties.Reserve(m_Properties.Count() + source.m_Properties.Count())) {
    for (PropertyData* entry : source.m_Properties) m_Properties.PushBack(entry);
  }
  m_szName = source.m_szName;
  m_eResolveState = source.m_eResolveState;
  m_TemplateNames = source.m_TemplateNames;
  m_oElementId = source.m_oElementId;
  for (const Descriptor* child : source.m_Children) AddChild(child->Clone());
}

bool Descriptor::HasPropertyValue(const char* name, const char* text) const {
  if (text == nullptr) return false;
  {
    KIV::CGrowableArray<const char*> values;
    GetValues(name, values);
    for (const char* value : values) {
      if (value != nullptr && DescriptorValueEqualsNoCase(value, text)) return true;
    }
  }
  for (const Descriptor* child : m_Children) {
    if (child->HasPropertyValue(name, text)) return true;
  }
  return false;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* Descriptor::GetMetadata() {
  return DescribeClass<Descriptor, 3, kNotCreatable>({"Descriptor"}, [](ClassProperties& p) {
    p.Add<GString>("m_szName", offsetof(Descriptor, m_szName), sizeof(GString));
    p.AddArray<CObjectId>("m_TemplateNames", offsetof(Descriptor, m_TemplateNames),
                          sizeof(KIV::CGrowableArray<CObjectId>), false);
    // The children are descriptors by pointer: their structure class is this one, already built.
    p.AddArray<Descriptor*>("m_Children", offsetof(Descriptor, m_Children), sizeof(KIV::CGrowableArray<Descriptor*>),
                            false);
  });
}
#pragma GCC diagnostic pop

// Start-up objects: both reflected classes are built before main, so that no frame pays for them.
KIV::Metadata::Class* g_pDescriptorMetadata = Descriptor::GetMetadata();
KIV::Metadata::Class* g_pPropertyDataMetadata = PropertyData::GetMetadata();
