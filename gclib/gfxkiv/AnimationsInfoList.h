#pragma once
// AnimationsInfoList: the reflected list of a graphic definition's animations (name, tag and whether
// it is a delta animation played on top of the others), read from the definition files.
//
//   <AnimationsInfoList>
//     <m_oAnimationInfoList m_szName="Idle" m_szAnimationTag="Rider" m_bDeltaAnimation="false"/>
//   </AnimationsInfoList>
#include "gclib/SmallRecord.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace AnimationsInfoList {

struct Entry : GCLib::SmallRecord {
  static KIV::Metadata::Class* GetMetadata();
  KIV::TString<char> m_szName;
  KIV::TString<char> m_szAnimationTag;
  bool m_bDeltaAnimation = false;
};

struct EntryList : GCLib::SmallRecord {
  static KIV::Metadata::Class* GetMetadata();
  KIV::CGrowableArray<Entry> m_oAnimationInfoList;
};

}  // namespace AnimationsInfoList
