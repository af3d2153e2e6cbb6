#include "flow/menu/MenuInterfaces.h"

#include <cstddef>

#include "genericlib/meta/MakeProperty.h"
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

FSMParameter* FSMParameterList::Find(const char* name) {
  if (name == nullptr) return nullptr;
  for (FSMParameter& parameter : Parameters) {
    if (parameter.Name.Equals(name)) return &parameter;
  }
  return nullptr;
}

const FSMParameter* FSMParameterList::Find(const char* name) const {
  return const_cast<FSMParameterList*>(this)->Find(name);
}

KIV::Metadata::Class* FSMParameter::GetMetadata() {
  static KIV::Metadata::ActionContainer<FSMParameter> s_actions;
  static KIV::Metadata::Class s_class(sizeof(FSMParameter), nullptr, 0, "FSMParameter", nullptr, 0, nullptr, nullptr,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GString>(s_properties[0], "Name", offsetof(FSMParameter, Name), sizeof(GString), false);
    MakeProperty<GBool>(s_properties[1], "Value", offsetof(FSMParameter, Value), sizeof(GBool), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* FSMParameterList::GetMetadata() {
  static KIV::Metadata::ActionContainer<FSMParameterList> s_actions;
  static KIV::Metadata::Class s_class(sizeof(FSMParameterList), nullptr, 0, "FSMParameterList", nullptr, 0, nullptr,
                                      nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[1];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeArrayProperty<FSMParameter>(s_properties[0], "Parameters", offsetof(FSMParameterList, Parameters),
                                    sizeof(KIV::CGrowableArray<FSMParameter>), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

// Start-up object: the class exists before main.
[[maybe_unused]] static KIV::Metadata::Class* const g_pFSMParameterListMetadata = FSMParameterList::GetMetadata();
