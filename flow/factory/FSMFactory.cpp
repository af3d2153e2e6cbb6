/*
 * Reads XML files into descriptors and builds menu machines, states, labels and behaviours from
 * them. Loading runs from the list to each named file, through ReadFSM and ReadState into the
 * descriptor set, and LinkDescriptors then resolves the templates over the whole set. Creation
 * looks up a registered creator by the descriptor's type and passes the properties to the
 * properties register, so creators and property classes have to be registered first. The Find
 * functions that return text compare loaded descriptors with those same tables, without creating
 * anything, and describe the first mismatch.
 */
#include "flow/factory/FSMFactory.h"

#include <cstring>

#include "flow/menu/MenuFSM.h"
#include "flow/states/State.h"
#include "flow/states/StateBehaviour.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/descriptors/PropertyData.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"
#include "xmllib/ZL_XmlDoc.h"

const KIV::LogContext& MenuFSMLog() {
  static const KIV::LogContext log("/FSM/Menu");
  return log;
}

// Calls the accessor during start-up, so the log context exists before the first message; being a
// function static, it is also built in time for an earlier caller.
[[maybe_unused]] static const KIV::LogContext* const g_pMenuFSMLogAtStartup = &MenuFSMLog();

using FSMAttribute64 = KIV::TString<char, KIV::FixedArray<char, 64>>;
using FSMAttribute128 = KIV::TString<char, KIV::FixedArray<char, 128>>;
using FSMAttribute32 = KIV::TString<char, KIV::FixedArray<char, 32>>;

// An attribute's text, narrowed and cut to the width of out; empty when absent.
template <class Text>
static void FSMFactoryReadAttribute(CZL_XmlElement* element, const char16_t* name, Text& out) {
  out.AssignWide(element->GetAttributeW(name));
}

static bool FSMFactoryNameIs(CZL_XmlElement* element, const char16_t* name) {
  const char16_t* own = element->GetNameW();
  if (own == nullptr) return false;
  for (;; ++own, ++name) {
    // Exact and case-sensitive. The difference is tested before the end, so true means both names
    // ended together: "State" against "States" fails at the sixth character.
    if (*own != *name) return false;
    if (*own == 0) return true;
  }
}

// The type identifier of an FSM or State element: a template supplies it when both are given.
static CObjectId FSMFactoryTypeId(const FSMAttribute64& type, const FSMAttribute64& templateText) {
  // A Type written beside a Template is set aside here.
  if (!templateText.IsEmpty() && !type.IsEmpty()) return CObjectId();
  return CObjectId(type.c_str());
}

// State properties nest no deeper than this: deeper elements are a broken file.
static constexpr int kFSMFactoryMaxPropertyDepth = 64;

CFSMFactory::CFSMFactory() {
  DescriptorFactoryManager* manager = DescriptorFactoryManager::GetInstance();
  // Without a manager nothing is registered; ReadFSM and ReadState test their factory pointer and
  // then return null.
  if (manager == nullptr) return;
  manager->Register(TDescriptorFactory<FSMDescriptor>::New(FSMDescriptor::s_Kind));
  manager->Register(TDescriptorFactory<LabelDescriptor>::New(LabelDescriptor::s_Kind));
  manager->Register(TDescriptorFactory<StateDescriptor>::New(StateDescriptor::s_Kind));
  m_pStateFactory = manager->Find(StateDescriptor::s_Kind);
  m_pFSMFactory = manager->Find(FSMDescriptor::s_Kind);
  m_pLabelFactory = manager->Find(LabelDescriptor::s_Kind);
}

CFSMFactory::~CFSMFactory() {
  m_MenuFSMCreators.Free();
  m_StateCreators.Free();
  m_StateBehaviourCreators.Free();
  m_ViewControllerCreators.Free();
  m_DialogHandlerCreators.Free();
  // The map only borrows descriptors that the set holds, so it is emptied before the set lets them
  // go.
  m_FSMs.Free();
  m_DescriptorSet.ReleaseAll();
}

// --- registration

void CFSMFactory::RegisterMenuFSM(MenuFSMCreator creator, const CObjectId& classId) {
  // Registering an identifier again replaces its earlier creator; the four functions below follow
  // the same rule.
  m_MenuFSMCreators.InsertOrAssign(classId, creator);
}
void CFSMFactory::RegisterState(StateCreator creator, const CObjectId& classId) {
  m_StateCreators.InsertOrAssign(classId, creator);
}
void CFSMFactory::RegisterStateBehaviour(StateBehaviourCreator creator, const CObjectId& classId) {
  m_StateBehaviourCreators.InsertOrAssign(classId, creator);
}
void CFSMFactory::RegisterViewController(ViewControllerCreator creator, const CObjectId& classId) {
  m_ViewControllerCreators.InsertOrAssign(classId, creator);
}
void CFSMFactory::RegisterDialogHandler(DialogHandlerCreator creator, const CObjectId& nameId) {
  m_DialogHandlerCreators.InsertOrAssign(nameId, creator);
}

// These three are called in order: Begin drops the targets of an earlier round, AddPropertyClass
// adds one class per call, and End applies the collected list.
void CFSMFactory::BeginPropertyClasses() { m_PropertiesRegister.ClearTargets(); }
void CFSMFactory::AddPropertyClass(const ClassID& classId) { m_PropertiesRegister.AddTarget(classId); }
void CFSMFactory::EndPropertyClasses() { m_PropertiesRegister.ApplyTargets(); }

// --- reading

bool CFSMFactory::LoadDescriptorList(const char* path) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr || path == nullptr) return false;
  CZL_XmlDoc* document = manager->OpenDocument(path, true);
  if (document == nullptr) return false;
  if (!manager->ReadOrWrite(document, false) || document->GetRoot() == nullptr) {
    MenuFSMLog().Info("CFSMFactory::LoadDescriptorList: %s does not open", path);
    manager->Close(document);
    return false;
  }
  // The names are copied out first, so the list document can be closed before the descriptor files
  // are opened.
  KIV::CGrowableArray<FSMAttribute64> files;
  for (CZL_XmlElement* child = document->GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement() || !FSMFactoryNameIs(child, u"Descriptor")) continue;
    FSMAttribute64 file;
    FSMFactoryReadAttribute(child, u"file", file);
    files.PushBack(file);
  }
  manager->Close(document);
  m_szUnloadedFile.clear();
  for (const FSMAttribute64& file : files) {
    // The load stands left of the &&, so each file is tried even after another has failed, while
    // only the first failing name that is not empty is kept.
    if (!LoadDescriptorFile(file.c_str()) && m_szUnloadedFile.empty()) m_szUnloadedFile = file.c_str();
  }
  // Runs once after all the files, so a template may stand in a later file than the descriptor
  // that uses it. The true below tells that the list was read, not that each file loaded.
  LinkDescriptors();
  return true;
}

// Only reads and registers; templates stay unresolved until LinkDescriptors runs.
bool CFSMFactory::LoadDescriptorFile(const char* path) {
  CZL_XmlMng* manager = CZL_XmlMng::GetInstance();
  if (manager == nullptr || path == nullptr || path[0] == '\0') return false;
  CZL_XmlDoc* document = manager->OpenDocument(path, true);
  if (document == nullptr) return false;
  if (!manager->ReadOrWrite(document, false) || document->GetRoot() == nullptr) {
    MenuFSMLog().Info("CFSMFactory::LoadDescriptorFile: %s does not open", path);
    manager->Close(document);
    return false;
  }
  // Register records this name for each machine it adds, so it has to be set before the elements
  // are read.
  m_szLoadingFile = path;
  for (CZL_XmlElement* child = document->GetRoot()->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (FSMFactoryNameIs(child, u"FSM")) {
      // A null parent marks a top-level element, which is registered under its own name instead of
      // being added to a machine.
      ReadFSM(child, nullptr);
    } else if (FSMFactoryNameIs(child, u"State")) {
      ReadState(child, nullptr);
    }
  }
  manager->Close(document);
  m_szLoadingFile.clear();
  return true;
}

void CFSMFactory::LinkDescriptors() {
  KIV::CGrowableArray<CObjectId> exclusions;
  // Register and FindUnheldName read "IsOnlyATemplate" and "NoEntryPoint" as facts about one
  // particular machine.
  exclusions.PushBack(CObjectId("NoEntryPoint"));
  exclusions.PushBack(CObjectId("ExitTransitionOnlyBack"));
  exclusions.PushBack(CObjectId("IsOnlyATemplate"));
  m_DescriptorSet.ResolveTemplates(&exclusions, nullptr);
}

Descriptor* CFSMFactory::ReadFSM(CZL_XmlElement* element, Descriptor* parent) {
  if (m_pFSMFactory == nullptr) return nullptr;
  FSMAttribute64 type, name, templateText;
  FSMFactoryReadAttribute(element, u"Type", type);
  FSMFactoryReadAttribute(element, u"Name", name);
  FSMFactoryReadAttribute(element, u"Template", templateText);
  Descriptor* descriptor = m_pFSMFactory->Create(FSMFactoryTypeId(type, templateText), name.c_str(), templateText.c_str());
  if (descriptor == nullptr) {
    MenuFSMLog().Error("CFSMFactory: out of memory reading FSM %s", name.c_str());
    return nullptr;
  }
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    if (FSMFactoryNameIs(child, u"State")) {
      // A state read with a parent becomes a child of this machine and does not enter the
      // descriptor set by itself.
      ReadState(child, descriptor);
    } else if (FSMFactoryNameIs(child, u"Label")) {
      if (m_pLabelFactory == nullptr) continue;
      FSMAttribute64 labelName, stateName;
      FSMFactoryReadAttribute(child, u"Name", labelName);
      FSMFactoryReadAttribute(child, u"StateName", stateName);
      Descriptor* label = m_pLabelFactory->Create(CObjectId("Label"), labelName.c_str(), "");
      if (label == nullptr) continue;
      // CreateLabel takes the label's name from the descriptor and reads only "StateName" back
      // from the properties.
      label->AddProperty("Name", labelName.c_str(), "", MergeAction::None);
      label->AddProperty("StateName", stateName.c_str(), "", MergeAction::None);
      descriptor->AddChild(label);
    } else if (FSMFactoryNameIs(child, u"Property")) {
      FSMAttribute64 propertyName, value;
      FSMAttribute128 path;
      FSMAttribute32 mergeAction;
      FSMFactoryReadAttribute(child, u"Name", propertyName);
      FSMFactoryReadAttribute(child, u"Value", value);
      FSMFactoryReadAttribute(child, u"Path", path);
      FSMFactoryReadAttribute(child, u"MergeAction", mergeAction);
      descriptor->AddPropertyText(propertyName.c_str(), value.c_str(), path.c_str(), mergeAction.c_str());
    }
  }
  // Done after the children are read: Register looks at the "IsOnlyATemplate" property, which has
  // to be in place by then.
  if (parent != nullptr) {
    parent->AddChild(descriptor);
  } else {
    Register(descriptor);
  }
  return descriptor;
}

Descriptor* CFSMFactory::ReadState(CZL_XmlElement* element, Descriptor* parent) {
  if (m_pStateFactory == nullptr) return nullptr;
  FSMAttribute64 type, name, templateText;
  FSMFactoryReadAttribute(element, u"Type", type);
  FSMFactoryReadAttribute(element, u"Name", name);
  FSMFactoryReadAttribute(element, u"Template", templateText);
  Descriptor* descriptor =
      m_pStateFactory->Create(FSMFactoryTypeId(type, templateText), name.c_str(), templateText.c_str());
  if (descriptor == nullptr) {
    MenuFSMLog().Error("CFSMFactory: out of memory reading state %s", name.c_str());
    return nullptr;
  }
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    // Each child element of a state is a property, whatever its name: an element called Transition
    // with a Value becomes the property "Transition".
    if (child->IsElement()) ReadStateProperty(descriptor, child, 0);
  }
  if (parent != nullptr) {
    parent->AddChild(descriptor);
  } else {
    Register(descriptor);
  }
  return descriptor;
}

void CFSMFactory::ReadStateProperty(Descriptor* owner, CZL_XmlElement* element, int depth) {
  // ReadState starts at 0, so depths 0 to 63 are read and an element at depth 64 is dropped with
  // all below it. The limit bounds the recursion.
  if (depth >= kFSMFactoryMaxPropertyDepth) {
    MenuFSMLog().Error("CFSMFactory: state properties nested too deep, the rest is skipped");
    return;
  }
  FSMAttribute128 name;
  name.AssignWide(element->GetNameW());
  // Two spellings lead to the same kind of entry: the element's own name is the property name,
  // except for an element called Property, whose Name attribute supplies it.
  if (FSMFactoryNameIs(element, u"Property")) {
    FSMAttribute64 propertyName;
    FSMFactoryReadAttribute(element, u"Name", propertyName);
    name.Assign(propertyName.c_str());
  }
  FSMAttribute128 value, path;
  FSMAttribute32 mergeAction;
  FSMFactoryReadAttribute(element, u"Value", value);
  FSMFactoryReadAttribute(element, u"Path", path);
  FSMFactoryReadAttribute(element, u"MergeAction", mergeAction);
  PropertyData* entry = owner->AddPropertyText(name.c_str(), value.c_str(), path.c_str(), mergeAction.c_str());
  // Without an entry there is nothing to hang the child elements on, so they are skipped as well.
  if (entry == nullptr) return;

  Descriptor* sub = nullptr;
  for (CZL_XmlElement* child = element->GetFirstChild(); child != nullptr; child = child->GetNext()) {
    if (!child->IsElement()) continue;
    // Made at the first child element only, so an element without any adds nothing to the
    // sub-descriptor table.
    if (sub == nullptr) {
      sub = m_pStateFactory != nullptr ? m_pStateFactory->Create(CObjectId(), name.c_str(), "") : nullptr;
      if (sub == nullptr) return;
    }
    ReadStateProperty(sub, child, depth + 1);
  }
  // From here on the table owns the sub-descriptor, even when the call fails, so it is not used
  // again.
  if (sub != nullptr) SetPropertySubDescriptor(entry, sub);
}

void CFSMFactory::Register(Descriptor* descriptor) {
  const CObjectId key(descriptor->GetName().c_str());
  // Fetched before Add, while the set still answers with the earlier descriptor of this name.
  Descriptor* previous = m_DescriptorSet.Find(key);
  m_DescriptorSet.Add(descriptor);
  if (previous != nullptr && previous != descriptor) {
    // A later file redefines the descriptor: the earlier one is out of the set and of the FSM map.
    if (Descriptor** mapped = m_FSMs.Find(key); mapped != nullptr && *mapped == previous) m_FSMs.Erase(key);
    // Comes after the map entry is gone; otherwise FindFSM could hand out a destroyed descriptor.
    // If the new one is only a template, the name stays out of the map.
    DestroyDescriptorThroughFactory(previous);
  }
  // Checked while the file is being read, before templates are resolved, so it sees the
  // descriptor's own properties. A top-level state goes into the set but not into this map.
  if (descriptor->GetFactoryId() == FSMDescriptor::s_Kind && !descriptor->HasPropertyValue("IsOnlyATemplate", "true")) {
    m_FSMs.InsertOrAssign(key, descriptor);
    // A redefinition overwrites the file name too, so GetFSMFile names the file whose definition
    // is in use.
    m_FSMFiles[key] = m_szLoadingFile;
  }
}

// --- creation

MenuFSM* CFSMFactory::CreateMenuFSM(const Descriptor* descriptor, CMacroController* controller, CFSMMachine* owner) {
  if (descriptor == nullptr) {
    MenuFSMLog().Error("CFSMFactory::CreateMenuFSM: no descriptor");
    return nullptr;
  }
  const CObjectId& type = descriptor->GetElementId();
  const MenuFSMCreator* creator = m_MenuFSMCreators.Find(type);
  // A creator registered as null counts as missing, here and in the other creation functions.
  if (creator == nullptr || *creator == nullptr) {
    MenuFSMLog().Error("CFSMFactory::CreateMenuFSM: %s has a type without creator", descriptor->GetName().c_str());
    return nullptr;
  }
  MenuFSM* machine = (*creator)(descriptor->GetName().c_str(), controller, owner);
  if (machine == nullptr) return nullptr;
  // The machine's properties are set before its states are made, so a state's creator receives a
  // machine that is already configured.
  for (int i = 0; i < descriptor->GetPropertyCount(); ++i) {
    const PropertyData* property = descriptor->GetProperty(i);
    // The machine goes in as a bare pointer and the type identifier selects the setters, so the
    // creator and the property class registered under one identifier have to belong together.
    m_PropertiesRegister.SetProperty(type, static_cast<void*>(machine), property->GetName(), property->GetValue());
  }
  for (int i = 0; i < descriptor->GetChildCount(); ++i) {
    const Descriptor* child = descriptor->GetChild(i);
    if (child == nullptr) continue;
    if (child->GetFactoryId() == StateDescriptor::s_Kind) {
      // A state that cannot be made is left out and the machine is completed with the others; a
      // non-null machine is therefore no proof that all its states exist.
      if (State* state = CreateState(child, machine, controller)) machine->AddState(state);
    } else if (child->GetFactoryId() == LabelDescriptor::s_Kind) {
      machine->AddLabel(CreateLabel(child));
    }
  }
  return machine;
}

State* CFSMFactory::CreateState(const Descriptor* descriptor, MenuFSM* machine, CMacroController* controller) {
  if (descriptor == nullptr) return nullptr;
  const CObjectId& type = descriptor->GetElementId();
  const StateCreator* creator = m_StateCreators.Find(type);
  if (creator == nullptr || *creator == nullptr) {
    MenuFSMLog().Error("CFSMFactory::CreateState: state %s has a type without creator", descriptor->GetName().c_str());
    return nullptr;
  }
  State* state = (*creator)(machine, descriptor->GetName().c_str(), controller);
  if (state == nullptr) return nullptr;
  // The order counts: the descriptor, then the properties, then OnCreated, which can rely on both.
  state->SetDescriptor(descriptor);
  for (int i = 0; i < descriptor->GetPropertyCount(); ++i) {
    const PropertyData* property = descriptor->GetProperty(i);
    m_PropertiesRegister.SetProperty(type, static_cast<void*>(state), property->GetName(), property->GetValue());
  }
  state->OnCreated();
  return state;
}

FSMLabel* CFSMFactory::CreateLabel(const Descriptor* descriptor) {
  if (descriptor == nullptr) return nullptr;
  FSMLabel* label = MemNew<FSMLabel>();
  if (label == nullptr) return nullptr;
  label->m_szName.Assign(descriptor->GetName().c_str());
  KIV::CGrowableArray<const char*> values;
  descriptor->GetValues("StateName", values);
  // Only the first value is used; without one the label keeps the state name it was constructed
  // with.
  if (!values.IsEmpty()) label->m_szStateName.Assign(values[0]);
  return label;
}

StateBehaviour* CFSMFactory::CreateStateBehaviour(const PropertyData* entry) {
  if (entry == nullptr) return nullptr;
  // The value of the entry, not its name, is the class identifier of the behaviour to make.
  const StateBehaviourCreator* creator = m_StateBehaviourCreators.Find(CObjectId(entry->GetValue()));
  if (creator == nullptr || *creator == nullptr) return nullptr;
  StateBehaviour* behaviour = (*creator)();
  if (behaviour == nullptr) return nullptr;
  const Descriptor* sub = GetPropertySubDescriptor(entry);
  if (sub != nullptr) {
    const CObjectId& behaviourId = StateBehaviour::s_ClassID.GetId();
    for (int i = 0; i < sub->GetPropertyCount(); ++i) {
      const PropertyData* child = sub->GetProperty(i);
      // Only sub-entries named with the StateBehaviour class identifier are nested behaviours,
      // made by the same function. The others are the behaviour's own settings, which it can read
      // from the descriptor it receives below.
      if (child == nullptr || child->GetName() != behaviourId) continue;
      // A nested behaviour without a creator is passed over, and its parent is still made.
      if (StateBehaviour* nested = CreateStateBehaviour(child)) behaviour->AddChild(nested);
    }
  }
  // The pointer is null when the entry has no sub-descriptor, so a behaviour must accept that.
  behaviour->SetDescriptor(sub);
  return behaviour;
}

ViewController* CFSMFactory::CreateViewController(const CObjectId& classId, const ViewControllerCreationArgs& args) {
  const ViewControllerCreator* creator = m_ViewControllerCreators.Find(classId);
  if (creator == nullptr || *creator == nullptr) return nullptr;
  // The identifier is passed on, so one creator can serve several view controller classes.
  return (*creator)(classId, args);
}

void* CFSMFactory::CreateDialogHandler(const CObjectId& nameId, KIV::MetadataRegistryContext* context, void* object,
                                       void* owner) {
  const DialogHandlerCreator* creator = m_DialogHandlerCreators.Find(nameId);
  if (creator == nullptr || *creator == nullptr) return nullptr;
  // The result is untyped; the caller has to know from the name which type it asked for.
  return (*creator)(context, object, owner);
}

// --- queries

const Descriptor* CFSMFactory::FindFSM(const CObjectId& id) const {
  // Machines that are only templates and top-level states are not in this map, so their names give
  // null.
  Descriptor* const* found = m_FSMs.Find(id);
  return found != nullptr ? *found : nullptr;
}

const Descriptor* CFSMFactory::FindStateOfFSM(const CObjectId& id, const char* stateName) const {
  const Descriptor* fsm = FindFSM(id);
  if (fsm == nullptr || stateName == nullptr) return nullptr;
  for (int i = 0; i < fsm->GetChildCount(); ++i) {
    const Descriptor* child = fsm->GetChild(i);
    if (child != nullptr && child->GetName().Equals(stateName)) return child;
  }
  return nullptr;
}

std::string CFSMFactory::FindUnmadeMachine(const char* name) const {
  const Descriptor* fsm = name != nullptr ? FindFSM(name) : nullptr;
  // An unknown name gives the same empty text as a machine without problems; a caller that has to
  // tell them apart asks FindFSM.
  if (fsm == nullptr) return std::string();
  const CObjectId& type = fsm->GetElementId();
  if (type.IsEmpty()) return "it has no \"Type\"";
  // The same test as in CreateMenuFSM, so a problem can be told before a machine is made.
  if (const MenuFSMCreator* creator = m_MenuFSMCreators.Find(type); creator == nullptr || *creator == nullptr) {
    return "its \"Type\" names no kind of menu machine";
  }
  // A machine property whose name was lost leaves an exit undeclared: the state taking it waits.
  const CPropertiesRegister::PropertyMap* setters = m_PropertiesRegister.FindMap(type);
  // A type without a setter map ends the loop at once, and the check goes on with the states. Find
  // gives an index, so a negative result means an unknown name.
  for (int p = 0; setters != nullptr && p < fsm->GetPropertyCount(); ++p) {
    const PropertyData* property = fsm->GetProperty(p);
    if (property == nullptr || setters->Find(property->GetName()) >= 0) continue;
    const char* value = property->GetValue();
    // The null test is needed because a std::string must not be built from a null pointer.
    return std::string("its property of the value \"") + (value != nullptr ? value : "") +
           "\" has a \"Name\" no menu machine knows";
  }
  for (int i = 0; i < fsm->GetChildCount(); ++i) {
    const Descriptor* state = fsm->GetChild(i);
    if (state == nullptr || state->GetFactoryId() != StateDescriptor::s_Kind) continue;
    const std::string named = std::string("its state \"") + state->GetName().c_str() + "\"";
    // The state's type is tested in two steps so that the text can tell a missing type from an
    // unknown one.
    if (state->GetElementId().IsEmpty()) return named + " has no \"Type\"";
    if (const StateCreator* creator = m_StateCreators.Find(state->GetElementId()); creator == nullptr || *creator == nullptr) {
      return named + "'s \"Type\" names no kind of state";
    }
  }
  return std::string();
}

std::string CFSMFactory::GetFSMFile(const char* name) const {
  if (name == nullptr) return std::string();
  // Only names that Register put into the FSM map have a file; for any other name the text is
  // empty.
  const auto found = m_FSMFiles.find(CObjectId(name));
  return found != m_FSMFiles.end() ? found->second : std::string();
}

std::string CFSMFactory::FindUnheldName() const {
  // Covers all machines in the map and returns at the first problem, so after one is mended the
  // next may appear. An empty result means that none was found.
  for (const auto& entry : m_FSMs) {
    const Descriptor* fsm = entry.value;
    if (fsm == nullptr) continue;
    const auto holds = [fsm](const char* stateName) {
      for (int i = 0; i < fsm->GetChildCount(); ++i) {
        const Descriptor* child = fsm->GetChild(i);
        // The kind is compared too, so a label with the same name does not pass for a state.
        if (child != nullptr && child->GetFactoryId() == StateDescriptor::s_Kind && child->GetName().Equals(stateName)) {
          return true;
        }
      }
      return false;
    };
    const std::string machine = std::string("the menu machine \"") + fsm->GetName().c_str() + "\"";
    KIV::CGrowableArray<const char*> values;
    fsm->GetValues("EntryPoint", values);
    bool entered = false;
    for (const char* value : values) {
      // An empty value is passed over here and does not count as an entry below: with "" as the
      // single value, entered stays false and the machine is reported unless it has
      // "NoEntryPoint".
      if (value != nullptr && value[0] != '\0' && !holds(value)) {
        return machine + " enters by the state \"" + value + "\", which it does not hold";
      }
      entered = entered || (value != nullptr && value[0] != '\0');
    }
    // Without one the machine starts in no state: the game would sit on an empty page for good.
    KIV::CGrowableArray<const char*> none;
    fsm->GetValues("NoEntryPoint", none);
    // Any "NoEntryPoint" property excuses the machine, whatever its value.
    if (!entered && none.Count() == 0) return machine + " has no entry state (no \"EntryPoint\")";
    for (int i = 0; i < fsm->GetChildCount(); ++i) {
      const Descriptor* state = fsm->GetChild(i);
      if (state == nullptr || state->GetFactoryId() != StateDescriptor::s_Kind) continue;
      // A state whose type has no setter map is passed over here; FindUnmadeMachine reports a type
      // without a creator.
      const CPropertiesRegister::PropertyMap* setters = m_PropertiesRegister.FindMap(state->GetElementId());
      for (int p = 0; setters != nullptr && p < state->GetPropertyCount(); ++p) {
        const PropertyData* property = state->GetProperty(p);
        // A state's behaviours are made from their entries when it is entered, not through a setter.
        if (property != nullptr && property->GetName() == StateBehaviour::s_ClassID.GetId()) continue;
        // A negative index means that the type has no setter of this name.
        if (property != nullptr && setters->Find(property->GetName()) < 0) {
          return machine + "'s state \"" + state->GetName().c_str() + "\" has a property (or a transition) of a name " +
                 "no state of its type knows";
        }
      }
    }
    for (int i = 0; i < fsm->GetChildCount(); ++i) {
      const Descriptor* label = fsm->GetChild(i);
      if (label == nullptr || label->GetFactoryId() != LabelDescriptor::s_Kind) continue;
      KIV::CGrowableArray<const char*> states;
      label->GetValues("StateName", states);
      for (const char* state : states) {
        // Unlike an empty entry point, an empty "StateName" is looked up like any other; only a
        // null is passed over.
        if (state != nullptr && !holds(state)) {
          return machine + "'s label \"" + label->GetName().c_str() + "\" leads to the state \"" + state +
                 "\", which it does not hold";
        }
      }
    }
  }
  return {};
}

bool CFSMFactory::FSMHasState(const CObjectId& id, const char* stateName) const {
  return FindStateOfFSM(id, stateName) != nullptr;
}

bool CFSMFactory::StateHasTransition(const CObjectId& id, const char* stateName, const char* label) const {
  const Descriptor* state = FindStateOfFSM(id, stateName);
  if (state == nullptr || label == nullptr) return false;
  KIV::CGrowableArray<const char*> values;
  state->GetValues("Transition", values);
  for (const char* value : values) {
    if (value == nullptr) continue;
    const char* comma = std::strchr(value, ',');
    // The label is the text before the first comma, or the whole value without one. For
    // "Next,PageTwo" the length is 4, so the label "next" matches.
    const size_t length = comma != nullptr ? static_cast<size_t>(comma - value) : std::strlen(value);
    // Equal lengths keep k within both texts and stop "Nex" from matching "Next".
    if (std::strlen(label) != length) continue;
    bool equal = true;
    for (size_t k = 0; k < length && equal; ++k) {
      char a = value[k];
      char b = label[k];
      // Folds the letters A to Z only, independent of the locale; other characters have to be
      // identical.
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
      equal = a == b;
    }
    if (equal) return true;
  }
  return false;
}
