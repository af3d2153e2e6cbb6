#include "gclib/gfxkiv/AnimationsInfoList.h"

#include <cstddef>

#include "genericlib/CObjectId.h"
#include "genericlib/meta/DescribeClass.h"

// The records derive from the small-object base; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace AnimationsInfoList {

namespace {

// Registered with the other records at start-up, so that documents can name them.
const bool g_animationsInfoListForced = [] {
  Entry::GetMetadata();
  EntryList::GetMetadata();
  return true;
}();

}  // namespace

KIV::Metadata::Class* Entry::GetMetadata() {
  (void)g_animationsInfoListForced;
  return DescribeClass<Entry, 3>(
      {"AnimationsInfoList::Entry", nullptr, CObjectId::ValueOfName("AnimationsInfoList::Entry"), "ClassID"},
      [](ClassProperties& p) {
        p.Add<GString>("m_szName", offsetof(Entry, m_szName), sizeof(KIV::TString<char>));
        p.Add<GString>("m_szAnimationTag", offsetof(Entry, m_szAnimationTag), sizeof(KIV::TString<char>));
        p.Add<GBool>("m_bDeltaAnimation", offsetof(Entry, m_bDeltaAnimation), sizeof(bool));
      });
}

KIV::Metadata::Class* EntryList::GetMetadata() {
  return DescribeClass<EntryList, 1>(
      {"AnimationsInfoList::EntryList", nullptr, CObjectId::ValueOfName("AnimationsInfoList::EntryList"), "ClassID"},
      [](ClassProperties& p) {
        p.AddArray<Entry>("m_oAnimationInfoList", offsetof(EntryList, m_oAnimationInfoList),
                          sizeof(EntryList::m_oAnimationInfoList));
      });
}

}  // namespace AnimationsInfoList
