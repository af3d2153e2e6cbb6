#include "genericlib/meta/ClassIDMetadata.h"

#include <cstddef>

#include "genericlib/ClassID.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"

KIV::Metadata::Class* ClassID::GetMetadata() {
  static KIV::Metadata::ActionContainer<ClassID> s_actions;
  static KIV::Metadata::Class s_class(sizeof(ClassID), nullptr, 0, "ClassID", nullptr, 0, nullptr, nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<CObjectId>(s_properties[0], "id", offsetof(ClassID, m_id), sizeof(CObjectId), false);
    // The parents are ClassIDs held by pointer; their structure class is this very class, which
    // exists already while it is being filled.
    MakeArrayProperty<ClassID*, const ClassID*>(s_properties[1], "Base", offsetof(ClassID, m_Base),
                                                sizeof(KIV::CGrowableArray<const ClassID*>), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

// Start-up object: the class is built before main, so data binding never pays for its first build.
KIV::Metadata::Class* g_pClassIDMetadata = ClassID::GetMetadata();
