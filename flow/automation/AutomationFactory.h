#pragma once
// AutomationFactory: reads the automation files into descriptors and builds the automations from
// them, by class name.
//
// The creatable classes are registered by identifier (KIV::Hash64 of the class name) in one creator
// map per element kind; a later registration under an identifier replaces the earlier one. Their
// properties live in the factory's property register.
//
// Files. The list file holds <Descriptor file="..."/> elements, each naming an automation file; an
// automation file holds top-level <Automation> and <Sequence> elements:
//   <Automation Type Name Template>  with <Event> and <Property> children
//   <Event Type Name Template>       with <Sequence> and <Property> children
//   <Sequence Type Name Template>    with <Action> and <Property> children
//   <Action Type Name Template>      with <Property> children
//   <Property Name Value Path [MergeAction]>
// Element names are compared ignoring case; other elements are ignored. An element whose "Type" has
// no creator is dropped with its children, unless it names a "Template" (it then takes its type from
// the template, a top-level descriptor). A file that does not open is skipped. An automation is
// known by the identifier of its Name (the name of the menu machine it drives); a later automation
// of the same name replaces the earlier one.
#include <string>

#include "flow/automation/AutomationDescriptors.h"
#include "genericlib/CObjectId.h"
#include "genericlib/descriptors/DescriptorFactory.h"
#include "genericlib/descriptors/DescriptorSet.h"
#include "genericlib/properties/PropertiesRegister.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/Singleton.h"

class Automation;
class AutomationAction;
class AutomationEvent;
class AutomationSequence;
class CZL_XmlElement;

class AutomationFactory : public KIV::TSingleton<AutomationFactory> {
 public:
  using AutomationCreator = Automation* (*)(const char* name);
  using EventCreator = AutomationEvent* (*)(const char* name);
  using SequenceCreator = AutomationSequence* (*)(const char* name);
  using ActionCreator = AutomationAction* (*)(const char* name);
  using AutomationMap = KIV::MapArray<CObjectId, Automation*, CObjectIdLess>;

  ~AutomationFactory();

  // Null only when the factory could not be allocated.
  static AutomationFactory* GetInstance() { return KIV::TSingleton<AutomationFactory>::GetInstance(); }

  // The creators of the automation framework's own classes and their properties.
  void RegisterProperties();
  // Insert or replace the creator under the class identifier.
  void RegisterAutomation(AutomationCreator creator, const CObjectId& classId);
  void RegisterEvent(EventCreator creator, const CObjectId& classId);
  void RegisterSequence(SequenceCreator creator, const CObjectId& classId);
  void RegisterAction(ActionCreator creator, const CObjectId& classId);
  CPropertiesRegister& GetPropertiesRegister() { return m_PropertiesRegister; }

  // Reads the list and every file it names, then resolves the templates. False when the list does
  // not open (nothing is read then).
  bool LoadDescriptorList(const char* path);
  // The first file the last list named that did not load (it is skipped), empty when none.
  const char* GetUnloadedFile() const { return m_szUnloadedFile.c_str(); }

  // Builds every automation of the automation map, in identifier order, into the map given, under
  // the identifier of each automation's name; an automation already there under it is destroyed.
  void BuildAll(AutomationMap& automations);

  // Each builds one object from a descriptor of its kind, with its properties and children; null
  // without a creator for the descriptor's type.
  Automation* BuildAutomation(const Descriptor* descriptor);
  AutomationEvent* BuildEvent(const Descriptor* descriptor);
  AutomationSequence* BuildSequence(const Descriptor* descriptor);
  AutomationAction* BuildAction(const Descriptor* descriptor);

  // The automation descriptor of that name identifier, or null.
  const Descriptor* FindAutomation(const CObjectId& id) const;
  int GetAutomationCount() const { return m_AutomationDescriptors.Count(); }
  DescriptorSet& GetDescriptorSet() { return m_DescriptorSet; }


 private:
  friend class KIV::TSingleton<AutomationFactory>;
  AutomationFactory();
  AutomationFactory(const AutomationFactory&) = delete;
  AutomationFactory& operator=(const AutomationFactory&) = delete;

  // One automation file; false when it does not open.
  bool LoadDescriptorFile(const char* path);
  // Reads an element of the kind (its children too) into a new descriptor; null when it is dropped.
  Descriptor* ReadElement(CZL_XmlElement* element, const CObjectId& kind, Descriptor* parent);
  bool HasCreator(const CObjectId& kind, const CObjectId& typeId) const;
  DescriptorFactory* FactoryOf(const CObjectId& kind) const;
  // Applies the descriptor's properties to the object (its pointer as the class family's root).
  void ApplyProperties(const Descriptor* descriptor, void* object);
  // A top-level descriptor joins the set (and the automation map when it is an automation).
  void AddTopLevel(Descriptor* descriptor);

  DescriptorFactory* m_pAutomationFactory = nullptr;
  DescriptorFactory* m_pActionFactory = nullptr;
  DescriptorFactory* m_pEventFactory = nullptr;
  DescriptorFactory* m_pSequenceFactory = nullptr;
  DescriptorSet m_DescriptorSet;
  std::string m_szUnloadedFile;
  KIV::MapArray<CObjectId, Descriptor*, CObjectIdLess> m_AutomationDescriptors;
  CPropertiesRegister m_PropertiesRegister;
  KIV::MapArray<CObjectId, AutomationCreator, CObjectIdLess> m_AutomationCreators;
  KIV::MapArray<CObjectId, EventCreator, CObjectIdLess> m_EventCreators;
  KIV::MapArray<CObjectId, SequenceCreator, CObjectIdLess> m_SequenceCreators;
  KIV::MapArray<CObjectId, ActionCreator, CObjectIdLess> m_ActionCreators;
};
