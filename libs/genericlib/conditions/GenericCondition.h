#pragma once
// Generic conditions: small reflected trees, read from data like any reflected record, that answer
// true or false about the reflected data published in the engine's metadata registry.
//
// Leaves (GenericQueryCondition) run a metadata query, fold the values found (last, sum, max, min,
// count) and compare the result with an operand written as text. Inner nodes combine their
// sub-conditions: "Not" (the first one negated), "And", "Or". In data each node names its class in
// "ConditionType" ("GenericQueryCondition", "Not", "And", "Or"), the type key of the family.
//
// Use: Init once after reading (compiles the queries), Update before each evaluation (runs them),
// Evaluate whenever the answer is needed. Destroying a node destroys its sub-conditions.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataQueryResult.h"

namespace KIV {
namespace Metadata {
class Class;
class Enum;
class Property;
}  // namespace Metadata
}  // namespace KIV

// The identifiers of the condition classes (KIV::Hash64 of their names), made on first request.
const CObjectId& GetGenericConditionId();
const CObjectId& GetGenericCompositeConditionId();
const CObjectId& GetNotConditionId();
const CObjectId& GetAndConditionId();
const CObjectId& GetOrConditionId();
const CObjectId& GetGenericQueryConditionId();

class GenericCondition {
 public:
  GenericCondition() = default;
  GenericCondition(const GenericCondition&) = delete;
  GenericCondition& operator=(const GenericCondition&) = delete;

  // The identifier of the object's class.
  virtual const CObjectId* GetConditionType() const;
  // Prepares the condition; the root answers false.
  virtual bool Init();
  // Refreshes what the condition looks at, before Evaluate.
  virtual void Update();
  virtual bool Evaluate();
  virtual ~GenericCondition();

  static KIV::Metadata::Class* GetMetadata();
};

class GenericQueryCondition : public GenericCondition {
 public:
  enum Aggregation : KIV::int32 { NoAggregation = 0, Sum = 1, Max = 2, Min = 3, Count = 4 };
  enum Comparison : KIV::int32 {
    Undefined = 0,
    Greater = 1,
    GreaterOrEqual = 2,
    Less = 3,
    LessOrEqual = 4,
    Equal = 5,
    NotEqual = 6,
  };

  GenericQueryCondition() = default;
  ~GenericQueryCondition() override;

  const CObjectId* GetConditionType() const override;
  // Compiles Query over the global registry; false for an empty text or one that does not parse.
  bool Init() override;
  // Runs the query; when it finds nothing, compiles it again and runs it once more, so that objects
  // registered since the first compilation are found. Nothing for an empty Query.
  void Update() override;
  bool Evaluate() override;

  // value (left) against operand (right) by Comparison; false for any other comparison value.
  bool CompareUInt32(KIV::uint32 value, KIV::uint32 operand) const;
  bool CompareInt32(KIV::int32 value, KIV::int32 operand) const;
  bool CompareUInt64(KIV::uint64 value, KIV::uint64 operand) const;
  bool CompareReal(float value, float operand) const;

  static KIV::Metadata::Class* GetMetadata();

  Aggregation m_Aggregation = NoAggregation;
  Comparison m_Comparison = Undefined;
  KIV::TString<char> m_Operand;
  KIV::TString<char> m_Query;
  KIV::MetadataQuery m_query;
  KIV::MetadataQueryResult m_result;

 private:
  template <class T>
  bool CompareValues(T value, T operand) const;
  bool EvaluateInt() const;
  bool EvaluateUInt64() const;
  bool EvaluateReal() const;
  // The equality test of bools, texts, enumerations and identifiers; false when it cannot be made.
  bool Matches(bool* known) const;
};

const KIV::Metadata::Enum* GetEnumMetadata(GenericQueryCondition::Aggregation);
const KIV::Metadata::Enum* GetEnumMetadata(GenericQueryCondition::Comparison);

// Owns its sub-conditions (created by the metadata instancers: engine allocator, object kind).
class GenericCompositeCondition : public GenericCondition {
 public:
  GenericCompositeCondition() = default;
  ~GenericCompositeCondition() override;

  const CObjectId* GetConditionType() const override;
  // Init of every sub-condition, in order, also after one failed; true when all succeeded.
  bool Init() override;
  void Update() override;
  bool Evaluate() override = 0;

  // Takes sub (created through the engine allocator, object kind) as the last sub-condition; false
  // (sub left to the caller) when memory runs out.
  bool AddSubCondition(GenericCondition* sub);

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<GenericCondition*> m_SubCondition;
};

class NotGenericCondition : public GenericCompositeCondition {
 public:
  const CObjectId* GetConditionType() const override;
  // True without sub-condition; otherwise the first one negated.
  bool Evaluate() override;
  static KIV::Metadata::Class* GetMetadata();
};

class AndGenericCondition : public GenericCompositeCondition {
 public:
  const CObjectId* GetConditionType() const override;
  // False at the first false sub-condition; true otherwise (also without any).
  bool Evaluate() override;
  static KIV::Metadata::Class* GetMetadata();
};

class OrGenericCondition : public GenericCompositeCondition {
 public:
  const CObjectId* GetConditionType() const override;
  // True at the first true sub-condition; false otherwise (also without any).
  bool Evaluate() override;
  static KIV::Metadata::Class* GetMetadata();
};

// Destroys a condition made by the metadata instancers (destructor, then the engine allocator).
void DestroyGenericCondition(GenericCondition* condition);
