#pragma once
// The career's news data as the text-news manager sees it: the news, contexts, text variants, filter
// evaluators and text parameters of the game database's career tables. Keeps nothing of its own, so
// it always answers from the tables as they are loaded now (none without a database).
#include "career/TextNews.h"

namespace TextNews {

class CareerDataProxy : public IDataProxy {
 public:
  const ITextNews* FindNews(const CObjectId& id) const override;
  // The news of every content package, in table order.
  const ITextNews* GetNewsAt(int index) const override;
  int GetNewsCount() const override;
  // The first context that lists the news' sender and the target of one of its variants; the null
  // id when none does or there is no news.
  CObjectId FindContextOfNews(const ITextNews* news) const override;
  const TextLib::TextEntry* GetVariantText(const CObjectId& variant) const override;
  void GetVariantParameters(const CObjectId& variant, KIV::CGrowableArray<CObjectId>& out) const override;
  void GetFilterEvaluatorIds(KIV::CGrowableArray<CObjectId>& out) const override;
  // The null id for an unknown record (here and for the resolver type).
  CObjectId GetFilterEvaluatorType(const CObjectId& evaluator) const override;
  void GetParameterIds(KIV::CGrowableArray<CObjectId>& out) const override;
  CObjectId GetParameterResolverType(const CObjectId& parameter) const override;
  // Null for an unknown record.
  const char* GetParameterValue(const CObjectId& parameter) const override;
};

}  // namespace TextNews
