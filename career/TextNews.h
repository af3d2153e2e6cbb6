#pragma once
// The career news as the text-news manager sees them: a news record with its sender, priority,
// filters and filtered variants. The database's career news records implement these.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class IModuleHandler;
namespace TextLib {
class TextEntry;
}

namespace TextNews {

// One filter: the evaluator that judges it and the operand it is given.
class IFilter {
 public:
  virtual ~IFilter() = default;
  virtual const CObjectId& GetEvaluatorId() const = 0;
  virtual const char* GetOperand() const = 0;
};

// One filtered variant of a news record.
class IVariant {
 public:
  virtual ~IVariant() = default;
  virtual const CObjectId& GetVariantId() const = 0;
  virtual const CObjectId& GetTargetId() const = 0;
  virtual int GetFilterCount() const = 0;
  // Null past the end.
  virtual const IFilter* GetFilter(int index) const = 0;
  virtual KIV::int32 GetAssociationId() const = 0;
};

// One news record.
class ITextNews {
 public:
  virtual ~ITextNews() = default;
  virtual const CObjectId& GetId() const = 0;
  virtual const CObjectId& GetSenderId() const = 0;
  virtual KIV::int32 GetPriority() const = 0;
  // Null past the end.
  virtual const IVariant* GetVariant(int index) const = 0;
  virtual const IFilter* GetFilter(int index) const = 0;
  virtual int GetVariantCount() const = 0;
  virtual int GetFilterCount() const = 0;
};

}  // namespace TextNews

namespace TextNews {

// Judges the filters that name it. Every test a class does not answer is false.
class IFilterEvaluator {
 public:
  virtual ~IFilterEvaluator() = default;
  virtual const CObjectId& GetId() const = 0;
  virtual bool EvaluateInt(KIV::int32 /*value*/) { return false; }
  virtual bool EvaluateBool(bool /*value*/) { return false; }
  virtual bool EvaluateId(const CObjectId& /*value*/) { return false; }
  virtual bool EvaluateText(const char* /*value*/) { return false; }
};

// Tells whether a news record is wanted for a target of a request.
class ITargetMatcher {
 public:
  virtual ~ITargetMatcher() = default;
  virtual bool Matches(const CObjectId& target, const ITextNews* news) const = 0;
};

// The news data as the text-news manager sees them.
class IDataProxy {
 public:
  virtual ~IDataProxy() = default;
  virtual const ITextNews* FindNews(const CObjectId& id) const = 0;
  virtual const ITextNews* GetNewsAt(int index) const = 0;
  virtual int GetNewsCount() const = 0;
  virtual CObjectId FindContextOfNews(const ITextNews* news) const = 0;
  // Null for an unknown variant.
  virtual const TextLib::TextEntry* GetVariantText(const CObjectId& variant) const = 0;
  virtual void GetVariantParameters(const CObjectId& variant, KIV::CGrowableArray<CObjectId>& out) const = 0;
  virtual void GetFilterEvaluatorIds(KIV::CGrowableArray<CObjectId>& out) const = 0;
  virtual CObjectId GetFilterEvaluatorType(const CObjectId& evaluator) const = 0;
  virtual void GetParameterIds(KIV::CGrowableArray<CObjectId>& out) const = 0;
  virtual CObjectId GetParameterResolverType(const CObjectId& parameter) const = 0;
  virtual const char* GetParameterValue(const CObjectId& parameter) const = 0;
};

// Fills one parameter of a news text (the parameter record's key is its id).
class IParameterResolver {
 public:
  virtual ~IParameterResolver() = default;
  virtual const CObjectId& GetId() const = 0;
  // Sets the parameter in text for the career event of that index; leaves it unset when a value on
  // the way is missing.
  virtual void Resolve(KIV::int32 eventIndex, TextLib::TextEntry& text) = 0;
  virtual void Init(const IDataProxy* proxy) = 0;
  // Where the resolver finds the career's modules (the manager's own handler).
  virtual void SetModuleHandler(IModuleHandler* handler) = 0;
};

}  // namespace TextNews
