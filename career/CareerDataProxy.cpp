/*
 * Answers the text-news manager from the career text tables, through DB lookups by id or by table
 * position. No call leaves state behind, so the methods can be called in any order. A getter that
 * fills a list empties it first, and a record that is not found gives a null pointer or the null
 * id. FindContextOfNews joins data: it matches a news item's sender and its variants' targets
 * against the lists of each context.
 */
#include "career/CareerDataProxy.h"

#include "db/CareerLookups.h"
#include "db/records/CareerNews.h"
#include "db/records/CareerRecords.h"

namespace TextNews {

namespace {

bool ListHolds(const KIV::CGrowableArray<CObjectId>& list, const CObjectId& id) {
  for (const CObjectId& entry : list) {
    if (entry == id) return true;
  }
  return false;
}

}  // namespace

const ITextNews* CareerDataProxy::FindNews(const CObjectId& id) const { return DB::FindCareerTextsNews(id); }

const ITextNews* CareerDataProxy::GetNewsAt(int index) const {
  // The table lookup takes an unsigned index, so a negative one must stop here: -1 would be cast
  // to 4294967295.
  return index >= 0 ? DB::GetCareerTextsNewsAt(static_cast<KIV::uint32>(index)) : nullptr;
}

int CareerDataProxy::GetNewsCount() const { return DB::GetCareerTextsNewsCount(); }

CObjectId CareerDataProxy::FindContextOfNews(const ITextNews* news) const {
  if (news == nullptr) return CObjectId();
  const int contexts = DB::GetCareerTextsContextCount();
  for (int i = 0; i < contexts; ++i) {
    const DB::CareerTextsContext* context = DB::GetCareerTextsContextAt(static_cast<KIV::uint32>(i));
    // The sender is tested first, so the variants are walked only for a context that can still
    // match. An empty sender or target list matches nothing.
    if (context == nullptr || !ListHolds(context->m_Senders, news->GetSenderId())) continue;
    const int variants = news->GetVariantCount();
    for (int v = 0; v < variants; ++v) {
      const IVariant* variant = news->GetVariant(v);
      if (variant != nullptr && ListHolds(context->m_Targets, variant->GetTargetId())) return context->m_Key;
    }
  }
  return CObjectId();
}

const TextLib::TextEntry* CareerDataProxy::GetVariantText(const CObjectId& variant) const {
  const DB::CareerTextsVariant* record = DB::FindCareerTextsVariant(variant);
  // Points into the record itself, so the text is valid only as long as the record is.
  return record != nullptr ? &record->m_Text : nullptr;
}

void CareerDataProxy::GetVariantParameters(const CObjectId& variant, KIV::CGrowableArray<CObjectId>& out) const {
  out.Clear();
  const DB::CareerTextsVariant* record = DB::FindCareerTextsVariant(variant);
  if (record == nullptr) return;
  for (const CObjectId& parameter : record->m_Parameters) out.PushBack(parameter);
}

void CareerDataProxy::GetFilterEvaluatorIds(KIV::CGrowableArray<CObjectId>& out) const {
  out.Clear();
  const int count = DB::GetCareerTextsFilterEvaluatorCount();
  for (int i = 0; i < count; ++i) {
    const DB::CareerTextsFilterEvaluator* record = DB::GetCareerTextsFilterEvaluatorAt(static_cast<KIV::uint32>(i));
    // Empty slots are skipped, so the list can be shorter than the table and its indices need not
    // be table positions.
    if (record != nullptr) out.PushBack(record->m_Key);
  }
}

CObjectId CareerDataProxy::GetFilterEvaluatorType(const CObjectId& evaluator) const {
  const DB::CareerTextsFilterEvaluator* record = DB::FindCareerTextsFilterEvaluator(evaluator);
  return record != nullptr ? record->m_Type : CObjectId();
}

void CareerDataProxy::GetParameterIds(KIV::CGrowableArray<CObjectId>& out) const {
  out.Clear();
  const int count = DB::GetCareerTextsParameterCount();
  for (int i = 0; i < count; ++i) {
    const DB::CareerTextsParameter* record = DB::GetCareerTextsParameterAt(static_cast<KIV::uint32>(i));
    if (record != nullptr) out.PushBack(record->m_Key);
  }
}

CObjectId CareerDataProxy::GetParameterResolverType(const CObjectId& parameter) const {
  const DB::CareerTextsParameter* record = DB::FindCareerTextsParameter(parameter);
  return record != nullptr ? record->m_Resolver : CObjectId();
}

const char* CareerDataProxy::GetParameterValue(const CObjectId& parameter) const {
  const DB::CareerTextsParameter* record = DB::FindCareerTextsParameter(parameter);
  return record != nullptr ? record->m_Value.c_str() : nullptr;
}

}  // namespace TextNews
