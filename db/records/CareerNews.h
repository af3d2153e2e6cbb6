/*
 * Declares news records that are both the parsed data and the implementation of the TextNews
 * interfaces, so a reader of the news works on the loaded records without a conversion step. Read
 * fills an object first; the getters then return references, pointers or counts taken from its
 * fields. A news item owns its variants, and both own their filters through the same list class,
 * so whatever a getter hands out lives no longer than the news item.
 */
#pragma once
// The career news records ("Career\DB_CareerTextsNews.xml"): a news item with its sender,
// priority, filters and filtered variants, as the text-news interfaces show them.
#include "career/TextNews.h"
#include "db/ContentList.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"

class CZL_XmlElement;

namespace DB {

class CareerTextsFilter : public TextNews::IFilter {
 public:
  const CObjectId& GetEvaluatorId() const override { return m_Evaluator; }
  // Points into m_Operand, so it is valid only while the filter lives and its operand is
  // unchanged.
  const char* GetOperand() const override { return m_Operand.c_str(); }
  void Read(CZL_XmlElement* element);

  CObjectId m_Evaluator;
  KIV::TString<char> m_Operand;
};

// Owns its filters.
class CareerTextsFilters {
 public:
  CareerTextsFilters() = default;
  ~CareerTextsFilters();
  // Copying is barred because the list holds raw pointers that its destructor deletes; a copy
  // would delete the same filters twice.
  CareerTextsFilters(const CareerTextsFilters&) = delete;
  CareerTextsFilters& operator=(const CareerTextsFilters&) = delete;
  // Appends a filter read from the child when its tag is the list's.
  bool Take(CZL_XmlElement* child, const char16_t* tag);
  int Count() const { return m_Filters.Count(); }
  // Gives null for a negative index.
  const CareerTextsFilter* At(int index) const;

 private:
  KIV::CGrowableArray<CareerTextsFilter*> m_Filters;
};

class CareerTextsVariantFiltered : public TextNews::IVariant {
 public:
  const CObjectId& GetVariantId() const override { return m_Variant; }
  const CObjectId& GetTargetId() const override { return m_Target; }
  int GetFilterCount() const override { return m_Filters.Count(); }
  const TextNews::IFilter* GetFilter(int index) const override { return m_Filters.At(index); }
  KIV::int32 GetAssociationId() const override { return m_AssociationId; }
  void Read(CZL_XmlElement* element);

  CObjectId m_Variant;
  CObjectId m_Target;
  // This member cannot be copied, which makes the whole variant non-copyable without saying so.
  CareerTextsFilters m_Filters;  // "VariantFilters"
  KIV::int32 m_AssociationId = 0;
};

class CareerTextsNews : public TextNews::ITextNews {
 public:
  CareerTextsNews() = default;
  ~CareerTextsNews() override;
  // Barred for the same reason as in the filter list: m_Variants holds raw pointers that the
  // destructor deletes.
  CareerTextsNews(const CareerTextsNews&) = delete;
  CareerTextsNews& operator=(const CareerTextsNews&) = delete;

  const CObjectId& GetId() const override { return m_Key; }
  const CObjectId& GetSenderId() const override { return m_Sender; }
  KIV::int32 GetPriority() const override { return m_Priority; }
  const TextNews::IVariant* GetVariant(int index) const override;
  const TextNews::IFilter* GetFilter(int index) const override { return m_Filters.At(index); }
  int GetVariantCount() const override { return m_Variants.Count(); }
  int GetFilterCount() const override { return m_Filters.Count(); }
  void Read(CZL_XmlElement* element);

  CObjectId m_Key;
  CObjectId m_Sender;
  // Stays -1 until Read runs, which tells an unread item from one with priority 0.
  KIV::int32 m_Priority = -1;
  CareerTextsFilters m_Filters;  // "NewsFilters"
  // Owned here and deleted by the destructor, so do not store a variant that something else frees.
  KIV::CGrowableArray<CareerTextsVariantFiltered*> m_Variants;
};

// The news, always appended; FindById finds the first with the key.
class CareerTextsNewsList : public ContentList<CareerTextsNews> {
 public:
  CareerTextsNewsList();
  const CareerTextsNews* FindById(const CObjectId& key) const { return Find(key); }
};

}  // namespace DB
