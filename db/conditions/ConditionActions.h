#pragma once
// The condition-action tables: sets of actions (an arithmetic modifier or an event name, each with
// an optional condition), the contexts that list actions by key, the overprint configurations of
// the race, and the two small nested lists of key/value and value/type pairs. Records are appended
// (no replacement by key); nested lists keep their records under "DEFAULT_PACKAGE_ID".
#include "db/ContentList.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

namespace KIV {
class GVariant;
}
namespace dblib {
class Condition;
}

namespace DB {

struct PropertyRecord {
  CObjectId m_Key{""};
  KIV::TString<char> m_Value;
};
struct ValueRecord {
  KIV::TString<char> m_Value;
  KIV::TString<char> m_Type;
};

// "Property" records (key, value).
class PropertyList : public ContentList<PropertyRecord> {
 public:
  PropertyList();
  // The first property with the key, or null.
  const PropertyRecord* FindProperty(const CObjectId& key) const { return Find(key); }
};
// "Value" records (value, type).
class ValueListGroup : public ContentList<ValueRecord> {
 public:
  ValueListGroup();
};

// The identifier of "DEFAULT_PACKAGE_ID", the package of the nested lists.
const CObjectId& NestedListPackageId();

struct Modifier {
  CObjectId m_Operation{""};  // "Add", "Mul", "Sub", "Div" or "Event"
  KIV::TString<char> m_Operand;
};

struct ConditionAction {
  ConditionAction() = default;
  ~ConditionAction();
  ConditionAction(const ConditionAction&) = delete;
  ConditionAction& operator=(const ConditionAction&) = delete;

  Modifier m_Modifier;
  PropertyList m_Properties;
  dblib::Condition* m_pCondition = nullptr;  // owned; null: always applicable
};

struct ConditionActionSet {
  ConditionActionSet() = default;
  ~ConditionActionSet();
  ConditionActionSet(const ConditionActionSet&) = delete;
  ConditionActionSet& operator=(const ConditionActionSet&) = delete;

  CObjectId m_Key{""};
  KIV::CGrowableArray<ConditionAction*> m_Actions;
  PropertyList m_Properties;
};

struct ConditionActionContextItem {
  CObjectId m_Key{""};
  PropertyList m_Properties;
};

struct ConditionActionContext {
  ConditionActionContext() = default;
  ~ConditionActionContext();
  ConditionActionContext(const ConditionActionContext&) = delete;
  ConditionActionContext& operator=(const ConditionActionContext&) = delete;

  CObjectId m_Key{""};
  KIV::CGrowableArray<ConditionActionContextItem*> m_Items;
  PropertyList m_Properties;
};

struct OverprintConfiguration {
  CObjectId m_ViewName{""};
  CObjectId m_Action{""};
  ValueListGroup m_Values;
  CObjectId m_LayerGroup{""};
};

struct OverprintConfigurationList {
  OverprintConfigurationList() = default;
  ~OverprintConfigurationList();
  OverprintConfigurationList(const OverprintConfigurationList&) = delete;
  OverprintConfigurationList& operator=(const OverprintConfigurationList&) = delete;

  CObjectId m_Key{""};
  KIV::CGrowableArray<OverprintConfiguration*> m_Configurations;
};

// "Set" records.
class ConditionActionList : public ContentList<ConditionActionSet> {
 public:
  ConditionActionList();
};
// "Context" records.
class ConditionActionContextList : public ContentList<ConditionActionContext> {
 public:
  ConditionActionContextList();
};
// "OverprintConfigurationList" records.
class OverprintConfigurationListGroup : public ContentList<OverprintConfigurationList> {
 public:
  OverprintConfigurationListGroup();
};

// The first set with the key (packages in key order), or null (also for a null list).
const ConditionActionSet* FindConditionActionSet(const ConditionActionList* list, const CObjectId& key);

// Applies "Add", "Mul", "Sub" or "Div" with the operand read in the input's type (32-bit signed or
// unsigned integer, or real) into output. Another operation or input type leaves output unchanged,
// and so does an integer division by 0 or of the smallest integer by -1.
void ApplyModifier(const Modifier& modifier, const KIV::GVariant& input, KIV::GVariant& output);
// False for a null action or one whose condition is false; otherwise the modifier is applied.
bool ApplyConditionAction(const ConditionAction* action, const KIV::GVariant& input, KIV::GVariant& output);
// Each applicable action works on the result of the previous one; output is the last result (left
// unchanged when no action applied).
void ApplyConditionActions(const ConditionActionSet* set, const KIV::GVariant& input, KIV::GVariant& output);
// The text of the first holding "Event" action into output; the first holding action of any kind
// ends the search, unless the set's property "CheckAllEvents" is true (then the last holding "Event"
// action wins).
void SelectEventAction(const ConditionActionSet* set, KIV::GVariant& output);

// The database's lookups over the tables (null / 0 without a database).
const ConditionActionSet* FindXPConditionAction(const CObjectId& key);
// The amount after the experience set's actions; 0 for an unknown set.
float EvaluateXPConditionAction(const CObjectId& key, float amount);
const ConditionActionSet* FindCutSceneQueryCondition(const CObjectId& key);
const ConditionActionContext* FindConditionActionContext(const CObjectId& key);
const OverprintConfigurationList* FindOverprintConfiguration(const CObjectId& key);

}  // namespace DB
