/*
 * Keeps descriptors in one array ordered by key and folds the templates they name into them. Find,
 * Add and Remove locate an entry through LowerBound, so an insert has to go exactly where that
 * search points. ResolveTemplates starts a depth-first walk in ResolveDescriptor, which looks
 * templates up in the set and hands each pair to MergeTemplate. The resolve state stored in a
 * descriptor keeps the walk from doing it twice. MergeTemplate builds its lists in the shared
 * m_Scratch member, so merges on one set cannot overlap.
 */
#include "genericlib/descriptors/DescriptorSet.h"

#include <utility>

#include "genericlib/descriptors/DescriptorFactory.h"
#include "kiv/core/LogContext.h"

namespace {

bool IsExcludedTemplateProperty(const KIV::CGrowableArray<CObjectId>* exclusions, const CObjectId& name) {
  // A null list excludes nothing; Find gives an index, so 0 already counts as a hit.
  return exclusions != nullptr && exclusions->Find(name) >= 0;
}

}  // namespace

DescriptorSet::~DescriptorSet() {
  // ReleaseAll walks the entries, so it has to run before their storage is freed.
  ReleaseAll();
  m_Entries.Free();
}

// The result is also the insert position and equals Count() when every stored key is smaller, so
// callers test the bound before they read the entry.
int DescriptorSet::LowerBound(const CObjectId& key) const {
  return LowerBoundById(m_Entries, key, [](const auto& e) -> const CObjectId& { return e.key; });
}

Descriptor* DescriptorSet::Find(const CObjectId& key) const {
  const int at = LowerBound(key);
  return at < m_Entries.Count() && m_Entries[at].key == key ? m_Entries[at].descriptor : nullptr;
}

Descriptor* DescriptorSet::Add(Descriptor* descriptor) {
  if (descriptor == nullptr) return nullptr;
  const CObjectId key(descriptor->GetName());
  const int at = LowerBound(key);
  if (at < m_Entries.Count() && m_Entries[at].key == key) {
    // Only the pointer changes: the key is equal, so the order of the array holds.
    m_Entries[at].descriptor = descriptor;
  } else if (!m_Entries.Insert(at, Entry{key, descriptor})) {
    DescriptorsLog().Error("no room for descriptor \"%s\" in its set", descriptor->GetName().c_str());
  }
  return descriptor;
}

bool DescriptorSet::ResolveTemplates(const KIV::CGrowableArray<CObjectId>* exclusions,
                                     const KIV::CGrowableArray<Descriptor*>* descriptors) {
  if (descriptors != nullptr && !descriptors->IsEmpty()) {
    // Listed descriptors need not be stored in the set themselves, but the templates they name are
    // looked up there.
    for (Descriptor* descriptor : *descriptors) ResolveDescriptor(descriptor, exclusions);
  } else {
    for (int i = 0; i < m_Entries.Count(); ++i) ResolveDescriptor(m_Entries[i].descriptor, exclusions);
  }
  ShrinkEntries();
  return true;
}

void DescriptorSet::ShrinkEntries() {
  const int count = m_Entries.Count();
  if (count == 0) {
    m_Entries.Free();
    return;
  }
  if (m_Entries.Capacity() == count) return;
  KIV::CGrowableArray<Entry> trimmed;
  // The entries are copied to a second array first, so a failed reservation leaves m_Entries as it
  // was.
  if (!trimmed.Reserve(count)) return;  // keeping the larger block is harmless
  for (const Entry& entry : m_Entries) trimmed.PushBack(entry);
  m_Entries = std::move(trimmed);
}

void DescriptorSet::ResolveDescriptor(Descriptor* descriptor, const KIV::CGrowableArray<CObjectId>* exclusions) {
  if (descriptor == nullptr || descriptor->m_eResolveState != Descriptor::kNotResolved) return;
  // Marked before any recursion, which is what ends a cycle. If A names B and B names A, resolving
  // A enters B, the nested call for A returns at once, B merges A as it stands, and then A merges
  // B.
  descriptor->m_eResolveState = Descriptor::kResolving;
  for (int i = 0; i < descriptor->m_Children.Count(); ++i) ResolveDescriptor(descriptor->m_Children[i], exclusions);
  for (int i = 0; i < descriptor->m_TemplateNames.Count(); ++i) {
    Descriptor* source = Find(descriptor->m_TemplateNames[i]);
    // A name that is not in the set is skipped without a message, and the remaining templates
    // still apply.
    if (source == nullptr) continue;
    ResolveDescriptor(source, exclusions);
    MergeTemplate(descriptor, source, exclusions);
  }
  descriptor->m_eResolveState = Descriptor::kResolved;
}

void DescriptorSet::MergeTemplate(Descriptor* target, const Descriptor* source,
                                  const KIV::CGrowableArray<CObjectId>* exclusions) {
  if (target == nullptr || source == nullptr) return;
  // The element id is overwritten by each template merged, so the last one found decides it, while
  // the name is only filled in when empty.
  if (target != source) target->m_oElementId = source->m_oElementId;
  if (target->m_szName.IsEmpty()) target->m_szName = source->m_szName;

  // The merged list is built in the scratch set; the target's own list is read unchanged meanwhile
  // (it is also the source's list when a descriptor names itself).
  KIV::CGrowableArray<PropertyData*>& merged = m_Scratch.m_Properties;
  merged = target->m_Properties;
  const KIV::CGrowableArray<PropertyData*>& own = target->m_Properties;
  for (int p = 0; p < source->m_Properties.Count(); ++p) {
    PropertyData* inherited = source->m_Properties[p];
    bool matched = false;
    bool added = false;
    for (int q = 0; q < own.Count(); ++q) {
      PropertyData* mine = own[q];
      if (!(mine->m_oName == inherited->m_oName) || !DescriptorTextsEqual(mine->m_szPath, inherited->m_szPath)) {
        continue;
      }
      matched = true;
      if (mine->m_eMergeAction == MergeAction::Add || inherited->m_eMergeAction == MergeAction::Add) {
        // One template entry is added at most once, however many own entries match it: two own
        // entries with Add and one inherited entry give three in total.
        if (!added) {
          // This appends to the scratch set's list, which is merged itself. It creates a new
          // entry, whereas an unmatched property below is shared by pointer.
          m_Scratch.AddPropertyById(inherited->m_oName, inherited->m_szValue, inherited->m_szPath,
                                    inherited->m_eMergeAction);
          added = true;
        }
      } else if (mine->m_eMergeAction == MergeAction::Remove) {
        merged.Remove(mine);
      }
    }
    if (!matched && !added && !IsExcludedTemplateProperty(exclusions, inherited->m_oName)) merged.PushBack(inherited);
  }
  target->m_Properties.Clear();
  if (target->m_Properties.Reserve(merged.Count())) {
    for (PropertyData* entry : merged) target->m_Properties.PushBack(entry);
  }
  merged.Clear();

  // Children come after the property list has been written back, because the nested merge reuses
  // the same scratch list.
  for (int k = 0; k < source->m_Children.Count(); ++k) {
    const Descriptor* templateChild = source->m_Children[k];
    Descriptor* match = nullptr;
    for (Descriptor* child : target->m_Children) {
      if (child->m_szName.Equals(templateChild->m_szName)) {  // same length and characters, case counts
        match = child;
        break;
      }
    }
    if (match != nullptr) {
      MergeTemplate(match, templateChild, exclusions);
    } else {
      // The copy gives the target a child of its own, so later merges into it leave the template's
      // child alone.
      target->AddChild(templateChild->Clone());
    }
  }
}

void DescriptorSet::Remove(Descriptor* descriptor, bool removeFromSet) {
  if (descriptor == nullptr) return;
  // The descendants take the branch below that only clears template names; the destroy call is
  // reached for the outermost descriptor alone.
  for (int i = 0; i < descriptor->m_Children.Count(); ++i) Remove(descriptor->m_Children[i], false);
  if (!removeFromSet) {
    descriptor->m_TemplateNames.Clear();
    return;
  }
  const CObjectId key(descriptor->GetName());
  const int at = LowerBound(key);
  // Only the descriptor's own entry goes: a different descriptor stored under the same name stays.
  if (at < m_Entries.Count() && m_Entries[at].key == key && m_Entries[at].descriptor == descriptor) {
    m_Entries.EraseAt(at);
  } else {
    // Renamed since it was stored (a folded multiplied name): its entry is found by the pointer, so
    // that the set never keeps a destroyed descriptor.
    for (int i = 0; i < m_Entries.Count(); ++i) {
      if (m_Entries[i].descriptor == descriptor) {
        m_Entries.EraseAt(i);
        break;
      }
    }
  }
  DestroyDescriptorThroughFactory(descriptor);
}

void DescriptorSet::ReleaseAll() {
  for (int i = 0; i < m_Entries.Count(); ++i) {
    DestroyDescriptorThroughFactory(m_Entries[i].descriptor);
    m_Entries[i].descriptor = nullptr;
  }
  m_Entries.Clear();
}
