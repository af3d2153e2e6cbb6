/*
 * Gives both observer interfaces empty default handlers, so an observer overrides just the
 * notifications it wants. It also looks up menu parameters by name and describes the two parameter
 * types to the metadata system through field offsets. The list's description is built during
 * static initialisation by the object at the end, so it cannot rely on other units' dynamically
 * initialised globals.
 */
#include "flow/menu/MenuInterfaces.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Class.h"

void MenuFSMEventsObserver::OnStateChanged(const CObjectId&, const CObjectId&, const FSMTagList&, const FSMTagList&) {}
void MenuFSMEventsObserver::OnStateEntered(const CObjectId&, const FSMTagList&) {}
void MenuFSMEventsObserver::OnBackStateChanged(const CObjectId&, const CObjectId&, const FSMTagList&,
                                               const FSMTagList&) {}
void MenuFSMEventsObserver::OnTransitionRequested(const CObjectId&, const CObjectId&, const FSMTagList&,
                                                  const FSMTagList&) {}
void MenuFSMEventsObserver::OnStateExited(const CObjectId&, const FSMTagList&) {}
void MenuFSMEventsObserver::OnBackRequested(const CObjectId&, const CObjectId&, const FSMTagList&, const FSMTagList&) {}

void FSMMenuStateEventsObserver::OnMenuFSMEntered(const char*) {}
void FSMMenuStateEventsObserver::OnMenuFSMExited(const char*) {}
void FSMMenuStateEventsObserver::OnStateChanged(const FSMMenuStateEvent&) {}
void FSMMenuStateEventsObserver::OnStateEntered(const FSMMenuStateEvent&) {}
void FSMMenuStateEventsObserver::OnBackStateChanged(const FSMMenuStateEvent&) {}
void FSMMenuStateEventsObserver::OnTransitionRequested(const FSMMenuStateEvent&) {}
void FSMMenuStateEventsObserver::OnStateExited(const FSMMenuStateEvent&) {}
void FSMMenuStateEventsObserver::OnBackRequested(const FSMMenuStateEvent&) {}

// Linear search in which the first match wins, so a later duplicate name is never reached. The
// result points into the array: don't keep it across a change to the list.
FSMParameter* FSMParameterList::Find(const char* name) {
  if (name == nullptr) return nullptr;
  for (FSMParameter& parameter : Parameters) {
    if (parameter.Name.Equals(name)) return &parameter;
  }
  return nullptr;
}

const FSMParameter* FSMParameterList::Find(const char* name) const {
  // The cast lets both overloads share one search, which writes nothing to the list.
  return const_cast<FSMParameterList*>(this)->Find(name);
}

KIV::Metadata::Class* FSMParameter::GetMetadata() {
  // The 2 matches the two properties added below, as the 1 does in the list's description. Offsets
  // follow a moved field, but sizes come from GString and GBool, so a changed field type needs a
  // change here too.
  return DescribeClass<FSMParameter, 2, kNotCreatable>({"FSMParameter"}, [](ClassProperties& p) {
    p.Add<GString>("Name", offsetof(FSMParameter, Name), sizeof(GString));
    p.Add<GBool>("Value", offsetof(FSMParameter, Value), sizeof(GBool));
  });
}

KIV::Metadata::Class* FSMParameterList::GetMetadata() {
  return DescribeClass<FSMParameterList, 1, kNotCreatable>({"FSMParameterList"}, [](ClassProperties& p) {
    p.AddArray<FSMParameter>("Parameters", offsetof(FSMParameterList, Parameters),
                             sizeof(KIV::CGrowableArray<FSMParameter>), false);
  });
}

// Start-up object: the class exists before main.
[[maybe_unused]] static KIV::Metadata::Class* const g_pFSMParameterListMetadata = FSMParameterList::GetMetadata();
