#pragma once
// CFSMFactory: the singleton that knows every menu machine of the game.
//
// At start-up the game director registers the creators of menu machines, menu states, state
// behaviours and view controllers (by class identifier), frames the property classes, and loads the
// FSM descriptor list ("Data\FSM\FSMDescriptorList.xml"): every file the list names is read into one
// descriptor set, later files overriding earlier descriptors of the same name, and the templates are
// resolved ("NoEntryPoint", "ExitTransitionOnlyBack" and "IsOnlyATemplate" are never inherited).
// A game-flow state then builds its menu machine from the FSM descriptor of its name.
//
// Descriptor files:
//   <FSM Type Name Template> with <State>, <Label Name StateName> and <Property Name Value Path
//   MergeAction> children; top-level <State Type Name Template> elements serve as templates. Each
//   child element of a State is a property of it (a <Property> one under its "Name" attribute).
// A file that does not open is skipped. A type that has no creator fails the creation, with an error.
#include <map>
#include <string>

#include "flow/factory/FSMDescriptors.h"
#include "genericlib/ClassID.h"
#include "genericlib/CObjectId.h"
#include "genericlib/descriptors/DescriptorFactory.h"
#include "genericlib/descriptors/DescriptorSet.h"
#include "genericlib/properties/PropertiesRegister.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Singleton.h"

namespace KIV {
class LogContext;
class MetadataRegistryContext;
}  // namespace KIV

class CFSMMachine;
class CMacroController;
class CZL_XmlElement;
class IDataRequester;
class IFSMTransitionHandler;
class MenuFSM;
class PropertyData;
class State;
class StateBehaviour;
class ViewController;
struct FSMLabel;

// What a view controller is created with: its page's data requester (none for a main controller),
// the registry context it publishes its data in, the state's action receiver and the macro controller.
struct ViewControllerCreationArgs {
  IDataRequester* pageRequester = nullptr;
  KIV::MetadataRegistryContext* registryContext = nullptr;
  IFSMTransitionHandler* actionSink = nullptr;
  CMacroController* macroController = nullptr;
};

class CFSMFactory : public KIV::TSingleton<CFSMFactory> {
 public:
  using MenuFSMCreator = MenuFSM* (*)(const char* name, CMacroController* controller, CFSMMachine* owner);
  using StateCreator = State* (*)(MenuFSM* machine, const char* name, CMacroController* controller);
  using StateBehaviourCreator = StateBehaviour* (*)();
  using ViewControllerCreator = ViewController* (*)(const CObjectId& classId, const ViewControllerCreationArgs& args);
  using DialogHandlerCreator = void* (*)(KIV::MetadataRegistryContext* context, void* object, void* owner);

  ~CFSMFactory();

  // Null only when the factory could not be allocated.
  static CFSMFactory* GetInstance() { return KIV::TSingleton<CFSMFactory>::GetInstance(); }

  // Each inserts or replaces the creator under the class identifier.
  void RegisterMenuFSM(MenuFSMCreator creator, const CObjectId& classId);
  void RegisterState(StateCreator creator, const CObjectId& classId);
  void RegisterStateBehaviour(StateBehaviourCreator creator, const CObjectId& classId);
  void RegisterViewController(ViewControllerCreator creator, const CObjectId& classId);
  void RegisterDialogHandler(DialogHandlerCreator creator, const CObjectId& nameId);

  // The property classes of a registration: the setters registered for each class's ancestors are
  // copied into it when the frame ends.
  void BeginPropertyClasses();
  void AddPropertyClass(const ClassID& classId);
  void EndPropertyClasses();
  CPropertiesRegister& GetPropertiesRegister() { return m_PropertiesRegister; }

  // Loads every file the list names, then resolves the templates. False when the list does not
  // open (nothing is loaded then).
  bool LoadDescriptorList(const char* path);
  // The first file the last list named that did not load ("" when none).
  const char* GetUnloadedFile() const { return m_szUnloadedFile.c_str(); }
  // One descriptor file (no template resolution); false when it does not open.
  bool LoadDescriptorFile(const char* path);
  // Resolves the templates of every descriptor read so far.
  void LinkDescriptors();

  // A new machine built from the descriptor: its properties applied, its states and labels made.
  // Null (with an error) for a null descriptor or a type without creator.
  MenuFSM* CreateMenuFSM(const Descriptor* descriptor, CMacroController* controller, CFSMMachine* owner);
  // A new state of the descriptor's type with the descriptor's properties applied; null (with an
  // error) for a type without creator.
  State* CreateState(const Descriptor* descriptor, MenuFSM* machine, CMacroController* controller);
  // A new label (engine allocator) with the descriptor's name and "StateName"; null when out of memory.
  FSMLabel* CreateLabel(const Descriptor* descriptor);
  // The behaviour named by the entry's text with its nested behaviours; null without a creator.
  StateBehaviour* CreateStateBehaviour(const PropertyData* entry);
  // Null without a creator.
  ViewController* CreateViewController(const CObjectId& classId, const ViewControllerCreationArgs& args);
  void* CreateDialogHandler(const CObjectId& nameId, KIV::MetadataRegistryContext* context, void* object, void* owner);

  // The FSM descriptor registered under the identifier of its name, or null.
  const Descriptor* FindFSM(const CObjectId& id) const;
  const Descriptor* FindFSM(const char* name) const { return FindFSM(CObjectId(name)); }
  bool HasFSM(const CObjectId& id) const { return FindFSM(id) != nullptr; }
  bool FSMHasState(const CObjectId& id, const char* stateName) const;
  // Whether the state's descriptor has a "Transition" whose text before the first comma is the label.
  bool StateHasTransition(const CObjectId& id, const char* stateName, const char* label) const;

  // What of a machine names what it does not hold: its entry point or one of its labels a state it
  // lacks, or one of its states a property no state of its type has a setter for (an image damaged
  // in a name still reads back, and the machine would then wait for good, or go on without a
  // transition). "" when every machine holds what it names.
  std::string FindUnheldName() const;
  // Why the machine of that name cannot be made whole: it or one of its states has no "Type", or a
  // type nothing is registered to make, or one of its properties a name its type has no setter for
  // (it would start in no state, wait for good where a state is missing, or take an exit it never
  // declared). "" when it can be, or when no machine has the name.
  std::string FindUnmadeMachine(const char* name) const;
  // The descriptor file the machine of that name was read from ("" when none).
  std::string GetFSMFile(const char* name) const;

  DescriptorSet& GetDescriptorSet() { return m_DescriptorSet; }
  int GetFSMCount() const { return m_FSMs.Count(); }


 private:
  friend class KIV::TSingleton<CFSMFactory>;
  CFSMFactory();
  CFSMFactory(const CFSMFactory&) = delete;
  CFSMFactory& operator=(const CFSMFactory&) = delete;

  Descriptor* ReadFSM(CZL_XmlElement* element, Descriptor* parent);
  Descriptor* ReadState(CZL_XmlElement* element, Descriptor* parent);
  void ReadStateProperty(Descriptor* owner, CZL_XmlElement* element, int depth);
  void Register(Descriptor* descriptor);
  // The state descriptor child of that name of the FSM, or null.
  const Descriptor* FindStateOfFSM(const CObjectId& id, const char* stateName) const;

  DescriptorFactory* m_pStateFactory = nullptr;
  DescriptorFactory* m_pFSMFactory = nullptr;
  DescriptorFactory* m_pLabelFactory = nullptr;
  DescriptorSet m_DescriptorSet;
  std::string m_szUnloadedFile;
  // The file being read, and the file each machine came from (by its name's identifier).
  std::string m_szLoadingFile;
  std::map<CObjectId, std::string, CObjectIdLess> m_FSMFiles;
  KIV::MapArray<CObjectId, Descriptor*, CObjectIdLess> m_FSMs;
  CPropertiesRegister m_PropertiesRegister;
  KIV::MapArray<CObjectId, MenuFSMCreator, CObjectIdLess> m_MenuFSMCreators;
  KIV::MapArray<CObjectId, StateCreator, CObjectIdLess> m_StateCreators;
  KIV::MapArray<CObjectId, StateBehaviourCreator, CObjectIdLess> m_StateBehaviourCreators;
  KIV::MapArray<CObjectId, ViewControllerCreator, CObjectIdLess> m_ViewControllerCreators;
  KIV::MapArray<CObjectId, DialogHandlerCreator, CObjectIdLess> m_DialogHandlerCreators;
};

// "/FSM/Menu": the log of the menu machines and their factory.
const KIV::LogContext& MenuFSMLog();
