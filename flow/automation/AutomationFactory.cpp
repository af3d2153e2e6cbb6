/*
 * Turns the automation files into descriptor trees and the trees into live objects. Creators and
 * properties have to be registered before loading, because an element without a template is
 * dropped when its class has no creator. Loading reads the list, then each file through the
 * recursive ReadElement, and finally resolves the templates over the whole set; BuildAll
 * afterwards walks the automation map and builds each tree from the top down. The descriptor set
 * holds the top-level descriptors, while the automation map only points at those of them that are
 * automations, so the two must change together.
 */
#include "flow/automation/AutomationFactory.h"

#include "flow/automation/Automation.h"
#include "flow/automation/AutomationInputAction.h"
#include "flow/automation/AutomationManager.h"
#include "flow/properties/SetPropertyFunctor.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/descriptors/PropertyData.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"
#include "xmllib/ZL_XmlDoc.h"

using AutomationAttribute32 = KIV::TString<char, KIV::FixedArray<char, 32>>;
using AutomationAttribute64 = KIV::TString<char, KIV::FixedArray<char, 64>>;
using AutomationAttribute128 = KIV::TString<char, KIV::FixedArray<char, 128>>;

// Element names of the automation files match whatever the case of their ASCII letters.
static bool AutomationElementIs(CZL_XmlElement* element, const char16_t* name) {
  // Both letters are folded before they are compared, so the end is reached only when everything
  // before it matched. "EVENT" equals "Event", while "Events" fails where its "s" meets the
  // terminator.
  const char16_t* own = element->GetNameW();
  if (own == nullptr) return false;
  for (;; ++own, ++name) {
    char16_t a = *own;
    char16_t b = *name;
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
    if (a == 0) return true;
  }
}

template <class Text>
static void AutomationReadAttribute(CZL_XmlElement* element, const char16_t* name, Text& out) {
  out.AssignWide(element->GetAttributeW(name));
}

// Creators of the framework's own classes, in the engine allocator.
template <class T, class Base>
static Base* AutomationCreate(const char* name) {
  // The object is returned as a pointer to its family's base class. This gives all creators of a
  // kind one signature, and it is the pointer that ApplyProperties later receives as untyped
  // memory.
  return MemNew<T>(name);
}

// The child kind that objects of a kind hold (none for actions).
static CObjectId AutomationChildKind(const CObjectId& kind) {
  if (kind == AutomationKind::kAutomation) return AutomationKind::kEvent;
  if (kind == AutomationKind::kEvent) return AutomationKind::kSequence;
  if (kind == AutomationKind::kSequence) return AutomationKind::kAction;
  // For an action the empty identifier leads AutomationKindName to an empty name, which
  // ReadElement takes as "no child elements but properties".
  return CObjectId();
}

static const char16_t* AutomationKindName(const CObjectId& kind) {
  if (kind == AutomationKind::kAutomation) return u"Automation";
  if (kind == AutomationKind::kEvent) return u"Event";
  if (kind == AutomationKind::kSequence) return u"Sequence";
  if (kind == AutomationKind::kAction) return u"Action";
  return u"";
}

AutomationFactory::AutomationFactory() {
  DescriptorFactoryManager* manager = DescriptorFactoryManager::GetInstance();
  // Without the manager the four factory pointers stay null, and ReadElement then drops each
  // element it is given.
  if (manager == nullptr) return;
  manager->Register(TDescriptorFactory<AutomationDescriptor>::New(AutomationKind::kAutomation));
  manager->Register(TDescriptorFactory<AutomationEventDescriptor>::New(AutomationKind::kEvent));
  manager->Register(TDescriptorFactory<AutomationSequenceDescriptor>::New(AutomationKind::kSequence));
  manager->Register(TDescriptorFactory<AutomationActionDescriptor>::New(AutomationKind::kAction));
  // Each pointer is fetched under the same identifier that the matching descriptor class answers
  // from GetFactoryId.
  m_pAutomationFactory = manager->Find(AutomationKind::kAutomation);
  m_pActionFactory = manager->Find(AutomationKind::kAction);
  m_pEventFactory = manager->Find(AutomationKind::kEvent);
  m_pSequenceFactory = manager->Find(AutomationKind::kSequence);
}

AutomationFactory::~AutomationFactory() {
  // The automation map holds borrowed pointers, so it is emptied before the set releases the
  // descriptors they point to.
  m_AutomationCreators.Free();
  m_EventCreators.Free();
  m_SequenceCreators.Free();
  m_ActionCreators.Free();
  m_AutomationDescriptors.Free();
  m_DescriptorSet.ReleaseAll();
}

// --- registration

void AutomationFactory::RegisterAutomation(AutomationCreator creator, const CObjectId& classId) {
  m_AutomationCreators.InsertOrAssign(classId, creator);
}
void AutomationFactory::RegisterEvent(EventCreator creator, const CObjectId& classId) {
  m_EventCreators.InsertOrAssign(classId, creator);
}
void AutomationFactory::RegisterSequence(SequenceCreator creator, const CObjectId& classId) {
  m_SequenceCreators.InsertOrAssign(classId, creator);
}
void AutomationFactory::RegisterAction(ActionCreator creator, const CObjectId& classId) {
  m_ActionCreators.InsertOrAssign(classId, creator);
}

// A class needs two entries to be usable from a file: a creator, so that its name is accepted as a
// "Type", and its properties, so that <Property> values reach its setters. The plain automation
// and the plain event have no properties here.
void AutomationFactory::RegisterProperties() {
  RegisterAutomation(&AutomationCreate<Automation, Automation>, Automation::s_ClassID.GetId());
  RegisterEvent(&AutomationCreate<AutomationEvent, AutomationEvent>, AutomationEvent::s_ClassID.GetId());
  RegisterSequence(&AutomationCreate<AutomationSequence, AutomationSequence>, AutomationSequence::s_ClassID.GetId());
  RegisterAction(&AutomationCreate<AutomationAction, AutomationAction>, AutomationAction::s_ClassID.GetId());
  RegisterAction(&AutomationCreate<AutomationInputAction, AutomationAction>, AutomationInputAction::s_ClassID.GetId());
  RegisterAction(&AutomationCreate<AutomationActionCreateMemoryContext, AutomationAction>,
                 AutomationActionCreateMemoryContext::s_ClassID.GetId());

  using Text = KIV::TString<char>;
  CPropertiesRegister& properties = m_PropertiesRegister;
  properties.RegisterProperty<AutomationSequence, Text>("NumExecutions", &AutomationSequence::SetNumExecutions, "");
  properties.RegisterProperty<AutomationAction, Text>("Delay", &AutomationAction::SetDelay, "");
  properties.RegisterProperty<AutomationAction, Text>("RepeatDelay", &AutomationAction::SetRepeatDelay, "");
  properties.RegisterProperty<AutomationAction, Text>("NumRepeats", &AutomationAction::SetNumRepeats, "");
  properties.RegisterProperty<AutomationInputAction, Text>("ActionMap", &AutomationInputAction::SetActionMap, "");
  properties.RegisterProperty<AutomationInputAction, Text>("Action", &AutomationInputAction::SetAction, "");
  properties.RegisterProperty<AutomationInputAction, Text>("InputType", &AutomationInputAction::SetInputType, "");
  properties.RegisterProperty<AutomationInputAction, int>("Device", &AutomationInputAction::SetDevice, "");
  properties.RegisterProperty<AutomationInputAction, Text>("ActionPressTime",
                                                           &AutomationInputAction::SetActionPressTime, "");
  properties.RegisterProperty<AutomationActionCreateMemoryContext, Text>(
      "ContextName", &AutomationActionCreateMemoryContext::SetContextName, "");
  // After the base's own properties, so that the copies hold all of them.
  properties.Inherit(AutomationInputAction::s_ClassID, AutomationAction::s_ClassID);
  // Without this step "Delay", "RepeatDelay" and "NumRepeats" would be registered for the plain
  // action only, as SetProperty is called with the identifier of the object's own class.
  properties.Inherit(AutomationActionCreateMemoryContext::s_ClassID, AutomationAction::s_ClassID);
}

// --- reading

bool AutomationFactory::LoadDescriptorList(const char* path) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  // Cleared ahead of the first return, so that a failed call does not leave the name from an
  // earlier list behind.
  m_szUnloadedFile.clear();
  if (manager == nullptr || path == nullptr) return false;
  CZL_XmlDoc* document = manager->OpenDocument(path, true);
  if (document == nullptr) return false;
  if (!manager->ReadOrWrite(document, true) || document->GetRoot() == nullptr) {
    AutomationLog().Info("AutomationFactory::LoadDescriptorList: %s does not open", path);
    manager->Close(document);
    return false;
  }
  // The file names are copied out and the list document is closed before the first automation file
  // is opened, so the names must not point into the document.
  KIV::CGrowableArray<AutomationAttribute64> files;
  for (CZL_XmlElement* child = document->GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement() || !AutomationElementIs(child, u"Descriptor")) continue;
    AutomationAttribute64 file;
    AutomationReadAttribute(child, u"file", file);
    files.PushBack(file);
  }
  manager->Close(document);
  // Templates wait until all files are read, so an element may name a template that stands in a
  // later file. A failing file does not end the loop, and only the first failing name is kept.
  for (const AutomationAttribute64& file : files) {
    if (!LoadDescriptorFile(file.c_str()) && m_szUnloadedFile.empty()) m_szUnloadedFile = file.c_str();
  }
  // Resolving also trims the set's storage to its count.
  m_DescriptorSet.ResolveTemplates(nullptr, nullptr);
  // True says that the list itself was read; skipped files do not change the result.
  return true;
}

bool AutomationFactory::LoadDescriptorFile(const char* path) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr || path == nullptr || path[0] == '\0') return false;
  CZL_XmlDoc* document = manager->OpenDocument(path, true);
  if (document == nullptr) return false;
  if (!manager->ReadOrWrite(document, true) || document->GetRoot() == nullptr) {
    AutomationLog().Info("AutomationFactory: %s does not open", path);
    manager->Close(document);
    return false;
  }
  // Only automations and sequences count at the top level; an <Event> or <Action> standing here is
  // ignored. The null parent makes ReadElement hand the result to AddTopLevel. A top-level
  // sequence is not built by BuildAll, which starts from automations, but it can serve as a
  // template.
  for (CZL_XmlElement* child = document->GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (AutomationElementIs(child, u"Automation")) {
      ReadElement(child, AutomationKind::kAutomation, nullptr);
    } else if (AutomationElementIs(child, u"Sequence")) {
      ReadElement(child, AutomationKind::kSequence, nullptr);
    }
  }
  manager->Close(document);
  return true;
}

// An unknown or empty kind gives null, which ReadElement treats as an element to drop.
DescriptorFactory* AutomationFactory::FactoryOf(const CObjectId& kind) const {
  if (kind == AutomationKind::kAutomation) return m_pAutomationFactory;
  if (kind == AutomationKind::kEvent) return m_pEventFactory;
  if (kind == AutomationKind::kSequence) return m_pSequenceFactory;
  if (kind == AutomationKind::kAction) return m_pActionFactory;
  return nullptr;
}

bool AutomationFactory::HasCreator(const CObjectId& kind, const CObjectId& typeId) const {
  if (kind == AutomationKind::kAutomation) return m_AutomationCreators.Find(typeId) != nullptr;
  if (kind == AutomationKind::kEvent) return m_EventCreators.Find(typeId) != nullptr;
  if (kind == AutomationKind::kSequence) return m_SequenceCreators.Find(typeId) != nullptr;
  if (kind == AutomationKind::kAction) return m_ActionCreators.Find(typeId) != nullptr;
  return false;
}

// Calls itself for the children, at most four levels deep: automation, event, sequence, action.
// The finished descriptor goes to its parent or to the top-level set, so callers may ignore the
// returned pointer and must not destroy it.
Descriptor* AutomationFactory::ReadElement(CZL_XmlElement* element, const CObjectId& kind, Descriptor* parent) {
  DescriptorFactory* factory = FactoryOf(kind);
  if (factory == nullptr) return nullptr;
  AutomationAttribute64 type, name, templateText;
  AutomationReadAttribute(element, u"Type", type);
  AutomationReadAttribute(element, u"Name", name);
  AutomationReadAttribute(element, u"Template", templateText);
  CObjectId typeId;
  // A named template wins over a "Type" given beside it: the type identifier stays empty until the
  // templates are resolved, and no creator is looked for yet.
  if (templateText.IsEmpty()) {
    typeId = CObjectId(type.c_str());
    // Leaving before the descriptor is created means there is nothing to release, and the children
    // are not visited.
    if (!HasCreator(kind, typeId)) return nullptr;
  }
  Descriptor* descriptor = factory->Create(typeId, name.c_str(), templateText.c_str());
  if (descriptor == nullptr) {
    AutomationLog().Error("AutomationFactory: out of memory reading %s", name.c_str());
    return nullptr;
  }
  const CObjectId childKind = AutomationChildKind(kind);
  const char16_t* childName = AutomationKindName(childKind);
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    // Only the next kind down is accepted. In a <Sequence>, an <Action> is read as a child, while
    // an <Event> matches neither branch and is ignored. The test for an empty name keeps actions
    // from having children.
    if (childName[0] != 0 && AutomationElementIs(child, childName)) {
      ReadElement(child, childKind, descriptor);
    } else if (AutomationElementIs(child, u"Property")) {
      AutomationAttribute64 propertyName;
      AutomationAttribute128 path;
      AutomationReadAttribute(child, u"Name", propertyName);
      AutomationReadAttribute(child, u"Path", path);
      // Values directly under an automation are shorter.
      AutomationAttribute128 value;
      if (kind == AutomationKind::kAutomation) {
        AutomationAttribute64 shortValue;
        AutomationReadAttribute(child, u"Value", shortValue);
        value.Assign(shortValue.c_str());
      } else {
        AutomationReadAttribute(child, u"Value", value);
      }
      // The presence of the attribute decides, not its content: with it the merge action is passed
      // on as text, without it the property gets MergeAction::None.
      if (child->HasAttribute(u"MergeAction")) {
        AutomationAttribute32 mergeAction;
        AutomationReadAttribute(child, u"MergeAction", mergeAction);
        descriptor->AddPropertyText(propertyName.c_str(), value.c_str(), path.c_str(), mergeAction.c_str());
      } else {
        descriptor->AddProperty(propertyName.c_str(), value.c_str(), path.c_str(), MergeAction::None);
      }
    }
  }
  // The descriptor is attached only now, when its properties and children are complete, so
  // AddTopLevel never files a half-read one.
  if (parent != nullptr) {
    parent->AddChild(descriptor);
  } else {
    AddTopLevel(descriptor);
  }
  return descriptor;
}

void AutomationFactory::AddTopLevel(Descriptor* descriptor) {
  const CObjectId key(descriptor->GetName().c_str());
  // The lookup has to come before Add, because afterwards the key leads to the new descriptor and
  // the old one could no longer be found for destruction.
  Descriptor* previous = m_DescriptorSet.Find(key);
  m_DescriptorSet.Add(descriptor);
  if (previous != nullptr && previous != descriptor) {
    // The set let go of the earlier descriptor of that name: nothing else may keep it.
    if (Descriptor** mapped = m_AutomationDescriptors.Find(key); mapped != nullptr && *mapped == previous) {
      // The assignment at the end replaces the entry only when the new descriptor is an
      // automation. If a sequence named "Main" follows an automation named "Main", this erase is
      // what keeps the map from pointing at a destroyed descriptor.
      m_AutomationDescriptors.Erase(key);
    }
    DestroyDescriptorThroughFactory(previous);
  }
  if (descriptor->GetFactoryId() == AutomationKind::kAutomation) m_AutomationDescriptors.InsertOrAssign(key, descriptor);
}

// --- building

void AutomationFactory::ApplyProperties(const Descriptor* descriptor, void* object) {
  // The descriptor's type selects the property table, so it must be the class the object was
  // created as; the setters are called through an untyped pointer.
  const CObjectId& type = descriptor->GetElementId();
  for (int i = 0; i < descriptor->GetPropertyCount(); ++i) {
    const PropertyData* property = descriptor->GetProperty(i);
    if (property == nullptr) continue;
    m_PropertiesRegister.SetProperty(type, object, property->GetName(), property->GetValue());
  }
}

// Works from the top down: create the object, apply its properties, then build and add its
// children in descriptor order. The descriptor is only read, so it can be built from again.
Automation* AutomationFactory::BuildAutomation(const Descriptor* descriptor) {
  if (descriptor == nullptr) return nullptr;
  const AutomationCreator* creator = m_AutomationCreators.Find(descriptor->GetElementId());
  Automation* automation = creator != nullptr && *creator != nullptr ? (*creator)(descriptor->GetName().c_str()) : nullptr;
  ApplyProperties(descriptor, static_cast<void*>(automation));
  if (automation == nullptr) return nullptr;
  for (int i = 0; i < descriptor->GetChildCount(); ++i) {
    const Descriptor* child = descriptor->GetChild(i);
    // Children of another kind are passed over, and an event that cannot be built is left out
    // without failing the automation.
    if (child == nullptr || child->GetFactoryId() != AutomationKind::kEvent) continue;
    if (AutomationEvent* event = BuildEvent(child)) automation->AddEvent(event);
  }
  return automation;
}

AutomationEvent* AutomationFactory::BuildEvent(const Descriptor* descriptor) {
  if (descriptor == nullptr) return nullptr;
  const EventCreator* creator = m_EventCreators.Find(descriptor->GetElementId());
  AutomationEvent* event = creator != nullptr && *creator != nullptr ? (*creator)(descriptor->GetName().c_str()) : nullptr;
  ApplyProperties(descriptor, static_cast<void*>(event));
  if (event == nullptr) return nullptr;
  // AddSequence appends, so the order of the children becomes the order in which successive
  // triggers play them.
  for (int i = 0; i < descriptor->GetChildCount(); ++i) {
    const Descriptor* child = descriptor->GetChild(i);
    if (child == nullptr || child->GetFactoryId() != AutomationKind::kSequence) continue;
    // The event owns the sequence from this call on and destroys it itself when its list cannot
    // grow, so a failed add needs no cleanup here.
    if (AutomationSequence* sequence = BuildSequence(child)) event->AddSequence(sequence);
  }
  return event;
}

AutomationSequence* AutomationFactory::BuildSequence(const Descriptor* descriptor) {
  if (descriptor == nullptr) return nullptr;
  const SequenceCreator* creator = m_SequenceCreators.Find(descriptor->GetElementId());
  AutomationSequence* sequence =
      creator != nullptr && *creator != nullptr ? (*creator)(descriptor->GetName().c_str()) : nullptr;
  ApplyProperties(descriptor, static_cast<void*>(sequence));
  if (sequence == nullptr) return nullptr;
  // The sequence's own properties, such as "NumExecutions", are already set when its first action
  // is added.
  for (int i = 0; i < descriptor->GetChildCount(); ++i) {
    const Descriptor* child = descriptor->GetChild(i);
    if (child == nullptr || child->GetFactoryId() != AutomationKind::kAction) continue;
    if (AutomationAction* action = BuildAction(child)) sequence->AddAction(action);
  }
  return sequence;
}

// Ends the descent: an action has no children, so its properties are all there is to apply.
AutomationAction* AutomationFactory::BuildAction(const Descriptor* descriptor) {
  if (descriptor == nullptr) return nullptr;
  const ActionCreator* creator = m_ActionCreators.Find(descriptor->GetElementId());
  AutomationAction* action = creator != nullptr && *creator != nullptr ? (*creator)(descriptor->GetName().c_str()) : nullptr;
  ApplyProperties(descriptor, static_cast<void*>(action));
  return action;
}

void AutomationFactory::BuildAll(AutomationMap& automations) {
  for (auto& entry : m_AutomationDescriptors) {
    Automation* automation = BuildAutomation(entry.value);
    // An automation that cannot be built is skipped, and the remaining ones are still built.
    if (automation == nullptr) continue;
    Automation** slot = automations.GetOrInsert(automation->GetId());
    if (slot == nullptr) {
      AutomationLog().Error("AutomationFactory: no room for automation %s", automation->GetName());
      // No map entry refers to this automation yet, so it has to be destroyed here or it would
      // leak.
      MemDelete(automation);
      continue;
    }
    // Building again into the same map lands here: the earlier automation is destroyed before its
    // slot is overwritten, so pointers to it kept elsewhere become invalid.
    if (*slot != nullptr && *slot != automation) MemDelete(*slot);
    *slot = automation;
  }
}

const Descriptor* AutomationFactory::FindAutomation(const CObjectId& id) const {
  // The map yields the address of its entry, hence the second step to the descriptor. The
  // descriptor still belongs to the set, and the pointer ends its life when a later load brings in
  // a top-level element of the same name.
  Descriptor* const* found = m_AutomationDescriptors.Find(id);
  return found != nullptr ? *found : nullptr;
}
