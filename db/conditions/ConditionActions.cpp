/*
 * Turns XML elements into condition-action sets, contexts and overprint configurations, and runs a
 * set against a variant value. The list constructors give ContentList an element name, a reader
 * and a key function; the readers fill one record and allocate its nested entries, which the
 * record's destructor frees. At run time a set is found through the database, then
 * ApplyConditionActions passes a value from action to action: condition first, then ApplyModifier,
 * which picks the Arithmetic instance for the value's type. SelectEventAction walks the same sets
 * but yields an event text instead of a number.
 */
#include "db/conditions/ConditionActions.h"

#include <climits>
#include <type_traits>

#include "db/DataBaseMng.h"
#include "db/XmlColumns.h"
#include "db/conditions/Condition.h"
#include "kiv/meta/GVariant.h"
#include "xmllib/ZL_XmlDoc.h"

namespace DB {

namespace {

// Value records have no key field, yet the table format needs a key function. The id is a function
// static because a reference to it is returned.
const CObjectId& NoKey(const ValueRecord&) {
  static const CObjectId s_none("");
  return s_none;
}
template <class T>
const CObjectId& KeyOf(const T& record) {
  return record.m_Key;
}

// The text of the element's first child, narrowed.
KIV::TString<char> ElementText(CZL_XmlElement* element) {
  // An element may have no text; the null is replaced before FromWide sees it.
  const char16_t* text = element->GetStringW();
  return KIV::TString<char>::FromWide(text != nullptr ? text : u"");
}

void ReadProperty(PropertyRecord& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"Key");
  ReadStringAttribute(record.m_Value, element, u"Value");
}

// The first "Value" and the first "Type" win, and the two flags make repeats fall through unread.
// Children Value 3, Value 4, Type int give the pair 3 and int.
void ReadValue(ValueRecord& record, CZL_XmlElement* element) {
  bool haveValue = false;
  bool haveType = false;
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (!haveValue && TagIsNoCase(child, u"Value")) {
      record.m_Value = ElementText(child);
      haveValue = true;
    } else if (!haveType && TagIsNoCase(child, u"Type")) {
      record.m_Type = ElementText(child);
      haveType = true;
    }
  });
}

// "Action" and "Properties" are tested before the condition, so neither name is ever offered to
// CreateCondition. A child that makes no condition leaves the pointer null, and the next unknown
// child is tried.
void ReadAction(ConditionAction& action, CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (TagIs(child, u"Action")) {
      ReadKeyAttribute(action.m_Modifier.m_Operation, child, u"Modifier");
      ReadStringAttribute(action.m_Modifier.m_Operand, child, u"Value");
    } else if (TagIs(child, u"Properties")) {
      action.m_Properties.LoadElement(child, NestedListPackageId());
    } else if (action.m_pCondition == nullptr) {
      // The first element that names a condition kind is the condition; later ones are not read.
      action.m_pCondition = dblib::CreateCondition(child);
    }
  });
}

void ReadSet(ConditionActionSet& set, CZL_XmlElement* element) {
  ReadKeyAttribute(set.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (TagIs(child, u"Item")) {
      ConditionAction* action = MemNew<ConditionAction>();
      if (action == nullptr) return;
      ReadAction(*action, child);
      // The set owns the action only once PushBack has accepted it; a refused one must be freed
      // here or it would leak. ReadContext and ReadOverprintList follow the same pattern.
      if (!set.m_Actions.PushBack(action)) MemDelete(action);
    } else if (TagIs(child, u"Properties")) {
      set.m_Properties.LoadElement(child, NestedListPackageId());
    }
  });
}

void ReadContext(ConditionActionContext& context, CZL_XmlElement* element) {
  ReadKeyAttribute(context.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (TagIs(child, u"ConditionAction")) {
      ConditionActionContextItem* item = MemNew<ConditionActionContextItem>();
      if (item == nullptr) return;
      ReadKeyAttribute(item->m_Key, child, u"Key");
      ForEachChild(child, [&](CZL_XmlElement* part) {
        if (TagIs(part, u"Properties")) item->m_Properties.LoadElement(part, NestedListPackageId());
      });
      if (!context.m_Items.PushBack(item)) MemDelete(item);
    } else if (TagIs(child, u"Properties")) {
      context.m_Properties.LoadElement(child, NestedListPackageId());
    }
  });
}

void ReadOverprintList(OverprintConfigurationList& list, CZL_XmlElement* element) {
  ReadKeyAttribute(list.m_Key, element, u"Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (!TagIs(child, u"OverprintConfiguration")) return;
    OverprintConfiguration* configuration = MemNew<OverprintConfiguration>();
    if (configuration == nullptr) return;
    ForEachChild(child, [&](CZL_XmlElement* part) {
      if (TagIsNoCase(part, u"ViewName")) {
        configuration->m_ViewName = CObjectId(ElementText(part));
      } else if (TagIsNoCase(part, u"Action")) {
        configuration->m_Action = CObjectId(ElementText(part));
      } else if (TagIsNoCase(part, u"LayerGroup")) {
        configuration->m_LayerGroup = CObjectId(ElementText(part));
      } else if (TagIs(part, u"ValueList")) {
        configuration->m_Values.LoadElement(part, NestedListPackageId());
      }
    });
    if (!list.m_Configurations.PushBack(configuration)) MemDelete(configuration);
  });
}

// For arrays that own entries made with MemNew. Free releases only the pointer storage, so the
// entries have to be deleted first.
template <class T>
void DeleteAll(KIV::CGrowableArray<T*>& entries) {
  for (T* entry : entries) MemDelete(entry);
  entries.Free();
}

// Computes input op operand in the type T. False means that nothing was written to out: the
// operation is not one of the four, or the integer division has no valid result.
template <class T>
bool Arithmetic(const CObjectId& operation, T input, T operand, T* out) {
  static const CObjectId kAdd("Add"), kMul("Mul"), kSub("Sub"), kDiv("Div");
  if constexpr (std::is_integral_v<T>) {
    using U = std::make_unsigned_t<T>;
    // Wrapping like the registers they model, without undefined overflow.
    if (operation == kAdd) return *out = static_cast<T>(static_cast<U>(input) + static_cast<U>(operand)), true;
    if (operation == kMul) return *out = static_cast<T>(static_cast<U>(input) * static_cast<U>(operand)), true;
    if (operation == kSub) return *out = static_cast<T>(static_cast<U>(input) - static_cast<U>(operand)), true;
    if (operation == kDiv) {
      if (operand == 0) return false;
      if constexpr (std::is_signed_v<T>) {
        // -2147483648 / -1 would be 2147483648, one more than a 32-bit signed integer holds, and
        // the division itself would be undefined behaviour.
        if (input == INT_MIN && operand == -1) return false;
      }
      *out = input / operand;
      return true;
    }
  } else {
    // Reals need no wrapping and no zero check: with IEEE floats a division by 0 gives an infinity
    // or NaN and still counts as a result.
    if (operation == kAdd) return *out = input + operand, true;
    if (operation == kMul) return *out = input * operand, true;
    if (operation == kSub) return *out = input - operand, true;
    if (operation == kDiv) return *out = input / operand, true;
  }
  return false;
}

const CObjectId& EventOperation() {
  static const CObjectId s_id("Event");
  return s_id;
}

}  // namespace

// The readers load nested property and value lists under this one id. As a function static it is
// built on first use, whatever the order of static initialisation.
const CObjectId& NestedListPackageId() {
  static const CObjectId s_id("DEFAULT_PACKAGE_ID");
  return s_id;
}

// The format ties the element name to the reader that fills a record and to the function that
// returns its key; the lists below differ only in these three.
PropertyList::PropertyList()
    : ContentList(MakeTableFormat<PropertyRecord, PropertyRecord, &ReadProperty, &KeyOf<PropertyRecord>>(
          u"Property", RepeatRule::kAppend)) {}
ValueListGroup::ValueListGroup()
    : ContentList(MakeTableFormat<ValueRecord, ValueRecord, &ReadValue, &NoKey>(u"Value", RepeatRule::kAppend)) {}
ConditionActionList::ConditionActionList()
    : ContentList(MakeTableFormat<ConditionActionSet, ConditionActionSet, &ReadSet, &KeyOf<ConditionActionSet>>(
          u"Set", RepeatRule::kAppend)) {}
ConditionActionContextList::ConditionActionContextList()
    : ContentList(MakeTableFormat<ConditionActionContext, ConditionActionContext, &ReadContext,
                                  &KeyOf<ConditionActionContext>>(u"Context", RepeatRule::kAppend)) {}
OverprintConfigurationListGroup::OverprintConfigurationListGroup()
    : ContentList(MakeTableFormat<OverprintConfigurationList, OverprintConfigurationList, &ReadOverprintList,
                                  &KeyOf<OverprintConfigurationList>>(u"OverprintConfigurationList",
                                                                      RepeatRule::kAppend)) {}

// Defined here because the header only forward-declares Condition, and delete needs the complete
// type to run its destructor.
ConditionAction::~ConditionAction() { delete m_pCondition; }
ConditionActionSet::~ConditionActionSet() { DeleteAll(m_Actions); }
ConditionActionContext::~ConditionActionContext() { DeleteAll(m_Items); }
OverprintConfigurationList::~OverprintConfigurationList() { DeleteAll(m_Configurations); }

const ConditionActionSet* FindConditionActionSet(const ConditionActionList* list, const CObjectId& key) {
  return list != nullptr ? list->Find(key) : nullptr;
}

// The operand stays text and is parsed on each call, since its type depends on the input: Div by 2
// turns the integer 7 into 3 but the real 7 into 3.5. Each case computes into a local and sets
// output only on success, which is how a refused operation leaves output alone.
void ApplyModifier(const Modifier& modifier, const KIV::GVariant& input, KIV::GVariant& output) {
  KIV::GVariant operand;
  operand.FromString(modifier.m_Operand.c_str(), input.GetType());
  switch (input.GetType()) {
    case KIV::kVariantInt: {
      KIV::int32 result = 0;
      if (Arithmetic<KIV::int32>(modifier.m_Operation, input.GetInt(), operand.GetInt(), &result)) output.SetInt(result);
      break;
    }
    case KIV::kVariantUInt: {
      KIV::uint32 result = 0;
      if (Arithmetic<KIV::uint32>(modifier.m_Operation, input.GetUInt(), operand.GetUInt(), &result)) {
        output.SetUInt(result);
      }
      break;
    }
    case KIV::kVariantReal: {
      float result = 0.0f;
      if (Arithmetic<float>(modifier.m_Operation, input.GetReal(), operand.GetReal(), &result)) output.SetReal(result);
      break;
    }
    default: break;
  }
}

// True says that the condition let the action through, not that output was written, since
// ApplyModifier may leave it unchanged.
bool ApplyConditionAction(const ConditionAction* action, const KIV::GVariant& input, KIV::GVariant& output) {
  if (action == nullptr) return false;
  if (action->m_pCondition != nullptr && !action->m_pCondition->Evaluate(nullptr)) return false;
  ApplyModifier(action->m_Modifier, input, output);
  return true;
}

// The running value is a copy, so the caller's input is untouched. With input 100 and the actions
// Add 10 and Mul 2, output becomes 110, then 220. An action whose condition is false is passed
// over, and the next one starts from the same running value.
void ApplyConditionActions(const ConditionActionSet* set, const KIV::GVariant& input, KIV::GVariant& output) {
  if (set == nullptr) return;
  KIV::GVariant current(input);
  for (const ConditionAction* action : set->m_Actions) {
    if (ApplyConditionAction(action, current, output)) current = output;
  }
}

// Without the property the flag stays false. For three holding "Event" actions A, B and C the
// default gives A, while a true "CheckAllEvents" gives C. If no "Event" action is reached, output
// keeps what the caller put in.
void SelectEventAction(const ConditionActionSet* set, KIV::GVariant& output) {
  if (set == nullptr) return;
  bool checkAll = false;
  static const CObjectId s_checkAll("CheckAllEvents");
  if (const PropertyRecord* property = set->m_Properties.FindProperty(s_checkAll)) {
    KIV::GVariant flag;
    flag.FromString(property->m_Value.c_str(), KIV::kVariantBool);
    checkAll = flag.GetBool();
  }
  for (const ConditionAction* action : set->m_Actions) {
    // A false condition moves on to the next action and does not end the search; only a holding
    // action gets as far as the return below.
    if (action->m_pCondition != nullptr && !action->m_pCondition->Evaluate(nullptr)) continue;
    if (action->m_Modifier.m_Operation == EventOperation()) output.SetString(action->m_Modifier.m_Operand.c_str());
    if (!checkAll) return;
  }
}

// Only the database is checked here; FindConditionActionSet accepts a null list. The context and
// overprint lookups call Find on the list directly and so test both pointers.
const ConditionActionSet* FindXPConditionAction(const CObjectId& key) {
  DataBaseMng* database = GetDataBase();
  return database != nullptr ? FindConditionActionSet(database->m_pXPConditionActionList, key) : nullptr;
}

// Output starts as the real 0, which is what comes back when no action applies, be it for an
// unknown key or for a set whose conditions are all false. An amount of 50 with one Mul 1.5 action
// gives 75.
float EvaluateXPConditionAction(const CObjectId& key, float amount) {
  KIV::GVariant input;
  input.SetReal(amount);
  KIV::GVariant output;
  output.SetReal(0.0f);
  ApplyConditionActions(FindXPConditionAction(key), input, output);
  return output.GetReal();
}

const ConditionActionSet* FindCutSceneQueryCondition(const CObjectId& key) {
  DataBaseMng* database = GetDataBase();
  return database != nullptr ? FindConditionActionSet(database->m_pCutSceneQueryConditionList, key) : nullptr;
}

const ConditionActionContext* FindConditionActionContext(const CObjectId& key) {
  DataBaseMng* database = GetDataBase();
  return database != nullptr && database->m_pConditionActionContextList != nullptr
             ? database->m_pConditionActionContextList->Find(key)
             : nullptr;
}

const OverprintConfigurationList* FindOverprintConfiguration(const CObjectId& key) {
  DataBaseMng* database = GetDataBase();
  return database != nullptr && database->m_pOverprintConfigurationListGroup != nullptr
             ? database->m_pOverprintConfigurationListGroup->Find(key)
             : nullptr;
}

}  // namespace DB
