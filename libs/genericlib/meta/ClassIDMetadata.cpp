#include "genericlib/meta/ClassIDMetadata.h"

#include <cstddef>

#include "genericlib/ClassID.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"

KIV::Metadata::Class* ClassID::GetMetadata() {
  return DescribeClass<ClassID, 2, kNotCreatable>({"ClassID"}, [](ClassProperties& p) {
    p.Add<CObjectId>("id", offsetof(ClassID, m_id), sizeof(CObjectId));
    // The parents are ClassIDs held by pointer; their structure class is this very class, which
    // exists already while it is being filled.
    p.AddArray<ClassID*, const ClassID*>("Base", offsetof(ClassID, m_Base), sizeof(KIV::CGrowableArray<const ClassID*>),
                                         false);
  });
}

// Start-up object: the class is built before main, so data binding never pays for its first build.
KIV::Metadata::Class* g_pClassIDMetadata = ClassID::GetMetadata();
