#pragma once
// dblib::Condition: a small object read from an XML element that answers true or false about the
// game's state. Six kinds, created by the name of their element (dblib::CreateCondition):
// "QueryCondition" (a metadata query over the registered game data, folded and compared with an
// operand), "AndCondition", "OrCondition", "NotCondition" (over their child conditions),
// "EventCondition" (always true; names an event) and "UnlockableUnlockedCondition" (another
// unlockable of the same manager is unlocked).
//
// The caller owns a created condition and deletes it; a composite deletes its children.
#include "genericlib/CObjectId.h"
#include "genericlib/descriptors/PropertyData.h"
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Registry.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"

class CZL_XmlElement;

namespace KIV {
class GVariant;
}

namespace dblib {

class UnlockableMng;

using ConditionInfo = KIV::CGrowableArray<KIV::GVariant>;
using QueryText = KIV::TString<char, KIV::FixedArray<char, 32>>;

class Condition {
 public:
  Condition() = default;
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  // info: null, or a list to which conditions with FillInfo append a description of their test.
  virtual bool Evaluate(ConditionInfo* info) = 0;
  // Appends the queries that decide the condition (operand text, condition, results); their count.
  virtual unsigned int CollectQueries(KIV::CGrowableArray<QueryText>& texts, KIV::CGrowableArray<Condition*>& conditions,
                                      KIV::CGrowableArray<KIV::MetadataQueryResult>& results);
  virtual void Load(CZL_XmlElement* element) = 0;
  virtual ~Condition();
  virtual void Notify(void* argument);
  // The manager that owns the unlockable this condition guards.
  virtual void SetUnlockableMng(UnlockableMng* manager);
  // Drops cached query state (the data a query reads may have been replaced).
  virtual void ResetQuery();
};

// The attribute's text narrowed, or "" when absent (at most 1023 characters).
KIV::TString<char> AttributeText(CZL_XmlElement* element, const char16_t* name);

using ConditionRegistry = KIV::TRegistry<Condition, unsigned int>;
// Creators keyed by KIV::Hash32 of the element name; the six kinds are registered at start-up.
ConditionRegistry& GetConditionRegistry();
// A new, loaded condition for the element, or null for a null element or an unregistered name.
Condition* CreateCondition(CZL_XmlElement* element);

class EventCondition : public Condition {
 public:
  bool Evaluate(ConditionInfo* info) override;
  void Load(CZL_XmlElement* element) override;
  CObjectId m_Event{""};
};

class UnlockableUnlockedCondition : public Condition {
 public:
  // False without a manager or when the manager holds no such unlockable.
  bool Evaluate(ConditionInfo* info) override;
  void Load(CZL_XmlElement* element) override;
  void SetUnlockableMng(UnlockableMng* manager) override;
  CObjectId m_TargetUnlockable{""};
  UnlockableMng* m_pManager = nullptr;
};

// The children of the composites, in element order, owned.
class CompositeCondition {
 public:
  void LoadChildren(CZL_XmlElement* element);
  void DeleteChildren();
  void SetChildrenManager(UnlockableMng* manager);
  void ResetChildren();
  KIV::CGrowableArray<Condition*> m_Children;
};

template <class Derived>
class CompositeConditionOf : public Condition, public CompositeCondition {
 public:
  ~CompositeConditionOf() override { DeleteChildren(); }
  void Load(CZL_XmlElement* element) override { LoadChildren(element); }
  void SetUnlockableMng(UnlockableMng* manager) override { SetChildrenManager(manager); }
  void ResetQuery() override { ResetChildren(); }
};

// False at the first false child; true otherwise (also without children).
class AndCondition : public CompositeConditionOf<AndCondition> {
 public:
  bool Evaluate(ConditionInfo* info) override;
  unsigned int CollectQueries(KIV::CGrowableArray<QueryText>& texts, KIV::CGrowableArray<Condition*>& conditions,
                              KIV::CGrowableArray<KIV::MetadataQueryResult>& results) override;
};

// True at the first true child; false otherwise (also without children).
class OrCondition : public CompositeConditionOf<OrCondition> {
 public:
  bool Evaluate(ConditionInfo* info) override;
  unsigned int CollectQueries(KIV::CGrowableArray<QueryText>& texts, KIV::CGrowableArray<Condition*>& conditions,
                              KIV::CGrowableArray<KIV::MetadataQueryResult>& results) override;
};

// True without children; otherwise the first child negated.
class NotCondition : public CompositeConditionOf<NotCondition> {
 public:
  bool Evaluate(ConditionInfo* info) override;
  unsigned int CollectQueries(KIV::CGrowableArray<QueryText>& texts, KIV::CGrowableArray<Condition*>& conditions,
                              KIV::CGrowableArray<KIV::MetadataQueryResult>& results) override;
};

class QueryCondition : public Condition {
 public:
  enum Aggregation : KIV::int32 { kLast = 0, kSum = 1, kMax = 2, kMin = 3, kCount = 4 };
  enum Comparison : KIV::int32 {
    kNone = 0,
    kGreater = 1,
    kGreaterOrEqual = 2,
    kLess = 3,
    kLessOrEqual = 4,
    kEquals = 5,
    kNotEquals = 6,
  };

  // An empty query holds; a query whose placeholders cannot be resolved does not.
  bool Evaluate(ConditionInfo* info) override;
  unsigned int CollectQueries(KIV::CGrowableArray<QueryText>& texts, KIV::CGrowableArray<Condition*>& conditions,
                              KIV::CGrowableArray<KIV::MetadataQueryResult>& results) override;
  void Load(CZL_XmlElement* element) override;
  void ResetQuery() override;

  // The text with its "%name%" placeholders replaced by the values of the "Property" entries: the
  // member itself when nothing was replaced, out after a replacement, null when the text cannot be
  // resolved (a "%" without partner, a "$" value query without result, a value over 255
  // characters). A name without entry stays as written, with every later placeholder. An inserted
  // value is never scanned again, so a value holding its own placeholder cannot loop.
  const KIV::TString<char>* ResolvePlaceholders(const KIV::TString<char>& text, KIV::TString<char>& out);

  Aggregation m_Aggregation = kLast;
  Comparison m_Comparison = kNone;
  KIV::TString<char> m_Operand;
  KIV::TString<char> m_Statistic;
  KIV::TString<char> m_Query;
  KIV::MetadataQuery m_CompiledQuery;
  KIV::MetadataQueryResult m_LastResults;
  bool m_bCompiled = false;
  KIV::CGrowableArray<const char*> m_PlaceholderValues;
  KIV::TString<char> m_ResolvedQuery;
  KIV::TString<char> m_ResolvedOperand;
  bool m_bFillInfo = false;
  PropertyDataSet m_Placeholders;

 private:
  // With info, appends the "Operand1", "Comparison" and "Operand2" pairs of the test.
  bool Test(const KIV::TString<char>& operand, ConditionInfo* info) const;
};

}  // namespace dblib
