/*
 * Decides whether a piece of news suits a target by two independent tests: one of its filters must
 * carry the wanted evaluator and value, and one of its variants must be for the target. The type
 * of the stored value decides how the filter's text is read.
 */
#include "career/DefaultTargetMatcher.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace TextNews {

bool DefaultTargetMatcher::OperandMatches(const char* operand) const {
  const char* text = operand != nullptr ? operand : "";
  switch (m_Value.GetType()) {
    case KIV::kVariantString:
      return std::strcmp(m_Value.GetString().c_str(), text) == 0;
    case KIV::kVariantBool:
      return m_Value.GetBool() == (strcasecmp(text, "false") != 0);
    case KIV::kVariantObjectId:
      return m_Value.GetId() == CObjectId(text);
    case KIV::kVariantInt:
      // Compared as long: a number past the 32-bit range matches no value.
      return std::strtol(text, nullptr, 10) == static_cast<long>(m_Value.GetInt());
    default:
      return false;
  }
}

// One fitting filter is enough and ends the search; the news's other filters are not evaluated
// here.
bool DefaultTargetMatcher::Matches(const CObjectId& target, const ITextNews* news) const {
  if (news == nullptr) return false;
  bool filterMatches = false;
  const int filters = news->GetFilterCount();
  for (int i = 0; i < filters && !filterMatches; ++i) {
    const IFilter* filter = news->GetFilter(i);
    filterMatches = filter != nullptr && filter->GetEvaluatorId() == m_EvaluatorId && OperandMatches(filter->GetOperand());
  }
  if (!filterMatches) return false;
  const int variants = news->GetVariantCount();
  for (int i = 0; i < variants; ++i) {
    const IVariant* variant = news->GetVariant(i);
    if (variant != nullptr && variant->GetTargetId() == target) return true;
  }
  return false;
}

}  // namespace TextNews
