#pragma once
// The career news as the text-news manager sees them: a news record with its sender, priority,
// filters and filtered variants. The database's career news records implement these.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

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
