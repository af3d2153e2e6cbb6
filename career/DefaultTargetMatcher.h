#pragma once
// Admits, for a target, the news that carry a filter of one evaluator with one value and that have a
// variant for that target. The career's content modules make one per target they want news for.
#include "career/TextNews.h"
#include "kiv/meta/GVariant.h"

namespace TextNews {

class DefaultTargetMatcher : public ITargetMatcher {
 public:
  DefaultTargetMatcher() = default;
  // value: a bool, a 32-bit integer, a string or an identifier; any other kind matches nothing.
  DefaultTargetMatcher(const CObjectId& evaluator, const KIV::GVariant& value) : m_EvaluatorId(evaluator), m_Value(value) {}

  // A filter's operand is read as the value's kind: a bool is false only for "false" (any case), an
  // integer is decimal, an identifier is the identifier of the text, a string is compared as it is.
  bool Matches(const CObjectId& target, const ITextNews* news) const override;

  CObjectId m_EvaluatorId;
  KIV::GVariant m_Value;

 private:
  bool OperandMatches(const char* operand) const;
};

// The values the content modules ask a target for.
inline KIV::GVariant BoolOperand(bool value) {
  KIV::GVariant v;
  v.SetBool(value);
  return v;
}
inline KIV::GVariant IdOperand(const CObjectId& value) {
  KIV::GVariant v;
  v.SetId(value);
  return v;
}

}  // namespace TextNews
