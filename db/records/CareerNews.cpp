/*
 * Fills the career news records from XML elements and answers indexed queries on them. The table
 * format built in the list constructor calls CareerTextsNews::Read for a record, which reads the
 * attributes and then hands each child to the filter list or the variant list; a variant repeats
 * the pattern for its own filters. The sub-records are created on the heap and deleted by the
 * destructor of the object that holds them.
 */
#include "db/records/CareerNews.h"

#include "db/XmlColumns.h"
#include "db/records/SubLists.h"
#include "genericlib/MemoryHelpers.h"
#include "xmllib/ZL_XmlDoc.h"

namespace DB {

namespace {
// Gives a member Read the free-function shape that AppendSubRecord and MakeTableFormat take as a
// pointer.
template <class R>
void ReadThroughRecord(R& record, CZL_XmlElement* element) {
  record.Read(element);
}
const CObjectId& NewsKey(const CareerTextsNews& record) { return record.m_Key; }
}  // namespace

void CareerTextsFilter::Read(CZL_XmlElement* element) {
  ReadKeyAttribute(m_Evaluator, element, u"Evaluator_Key");
  ReadStringAttribute(m_Operand, element, u"Operand_Val");
}

CareerTextsFilters::~CareerTextsFilters() { DeleteEntries(m_Filters); }

bool CareerTextsFilters::Take(CZL_XmlElement* child, const char16_t* tag) {
  // The result tells the caller whether the child was consumed, so it can go on to other tags.
  if (!TagIs(child, tag)) return false;
  AppendSubRecord(m_Filters, child, &ReadThroughRecord<CareerTextsFilter>);
  return true;
}

const CareerTextsFilter* CareerTextsFilters::At(int index) const {
  // The sign is tested before the cast, as -1 would otherwise become index 4294967295.
  return index >= 0 ? GetEntryAt(m_Filters, static_cast<KIV::uint32>(index)) : nullptr;
}

void CareerTextsVariantFiltered::Read(CZL_XmlElement* element) {
  ReadKeyAttribute(m_Variant, element, u"CareerTextsVariant_Key");
  ReadKeyAttribute(m_Target, element, u"Target_Key");
  ReadIntAttribute(m_AssociationId, element, u"AssociationId_Val");
  ForEachChild(element, [&](CZL_XmlElement* child) { m_Filters.Take(child, u"VariantFilters"); });
}

CareerTextsNews::~CareerTextsNews() { DeleteEntries(m_Variants); }

const TextNews::IVariant* CareerTextsNews::GetVariant(int index) const {
  return index >= 0 ? GetEntryAt(m_Variants, static_cast<KIV::uint32>(index)) : nullptr;
}

void CareerTextsNews::Read(CZL_XmlElement* element) {
  ReadKeyAttribute(m_Key, element, u"Key");
  ReadKeyAttribute(m_Sender, element, u"Sender_Key");
  ReadIntAttribute(m_Priority, element, u"Priority_Val");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    // A child taken as a filter is finished; the variant tag is tested only for the others, and
    // children with neither tag are ignored.
    if (m_Filters.Take(child, u"NewsFilters")) return;
    if (TagIs(child, u"CareerTextsVariantFiltered")) {
      AppendSubRecord(m_Variants, child, &ReadThroughRecord<CareerTextsVariantFiltered>);
    }
  });
}

CareerTextsNewsList::CareerTextsNewsList()
    : ContentList(MakeTableFormat<CareerTextsNews, CareerTextsNews, &ReadThroughRecord<CareerTextsNews>, &NewsKey>(
          u"CareerTextsNews", RepeatRule::kAppend)) {}

}  // namespace DB
