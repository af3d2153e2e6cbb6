#pragma once
// DescriptorSet: the top-level descriptors read from a group of descriptor files, by the identifier
// of their names, and the merging of templates.
//
// A descriptor names templates (other descriptors of the set) whose properties and children it
// inherits. Once all files of a group are loaded, ResolveTemplates resolves each descriptor once:
// children first, then every template in the order written (a template's own templates before it),
// each merged in by the merge actions of the property entries:
//   - a property the descriptor has itself (same name identifier and path) keeps the descriptor's
//     entry, unless either side says Add (then both are kept, the descriptor's first) or the
//     descriptor's side says Remove (then neither is kept);
//   - a property only the template has is inherited unless its name is in the exclusion list;
//   - a template's child is merged into the descriptor's child of exactly the same name, or copied.
// A template cycle is harmless: a descriptor met again while it is being resolved is used as it is.
//
// The set owns its descriptors and destroys them through their factories. Game thread only.
#include "genericlib/CObjectId.h"
#include "genericlib/descriptors/Descriptor.h"
#include "kiv/core/GrowableArray.h"

class DescriptorSet {
 public:
  struct Entry {
    CObjectId key;
    Descriptor* descriptor;
  };

  DescriptorSet() = default;
  DescriptorSet(const DescriptorSet&) = delete;
  DescriptorSet& operator=(const DescriptorSet&) = delete;
  // Releases every descriptor.
  virtual ~DescriptorSet();

  // Stores the descriptor under the identifier of its name (null is ignored). A descriptor stored
  // under the same key before leaves the set and is not destroyed: its creator may still hold it.
  Descriptor* Add(Descriptor* descriptor);

  // Resolves the templates of the descriptors of the list, or of every descriptor of the set in key
  // order when the list is null or empty. Template properties whose name identifier is in exclusions
  // (may be null) are not passed on. Trims the entry storage afterwards. Answers true.
  bool ResolveTemplates(const KIV::CGrowableArray<CObjectId>* exclusions,
                        const KIV::CGrowableArray<Descriptor*>* descriptors);

  // With removeFromSet: destroys the descriptor through its factory and takes it out of the set.
  // Its descendants are only stripped of their template lists beforehand (they die with it).
  void Remove(Descriptor* descriptor, bool removeFromSet);

  // Destroys every descriptor through its factory, in key order, and empties the set.
  void ReleaseAll();

  // The descriptor stored under key (the identifier of its name), or null.
  Descriptor* Find(const CObjectId& key) const;
  int GetCount() const { return m_Entries.Count(); }
  const Entry& GetEntry(int index) const { return m_Entries[index]; }
  int GetCapacity() const { return m_Entries.Capacity(); }

  void ResolveDescriptor(Descriptor* descriptor, const KIV::CGrowableArray<CObjectId>* exclusions);
  void MergeTemplate(Descriptor* target, const Descriptor* source, const KIV::CGrowableArray<CObjectId>* exclusions);

 private:
  int LowerBound(const CObjectId& key) const;
  void ShrinkEntries();

  KIV::CGrowableArray<Entry> m_Entries;
  Descriptor m_Scratch;  // work space of MergeTemplate
};
