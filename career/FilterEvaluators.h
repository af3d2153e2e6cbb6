#pragma once
// The career's news-filter evaluators: one object per filter-evaluator record of the career tables
// (the record's key is its id, its Type names the class). Most test a fact of the career's text-news
// record ("Career.TextNews"), one runs a named query condition of the game database. Classes shared by
// several records tell their cases apart by their own id. Every test a class does not answer is false.
#include "career/TextNews.h"

namespace DB {
struct Category;
struct Track;
}  // namespace DB

namespace TextNews {

class CareerMetadataOwner;

class BaseFilterEvaluator : public IFilterEvaluator {
 public:
  explicit BaseFilterEvaluator(const CObjectId& id) : m_Id(id) {}
  const CObjectId& GetId() const override { return m_Id; }

 protected:
  CObjectId m_Id;
};

// The operand readings of the typed evaluators.
class BoolOperandParser {
 public:
  // False only for "false" in any letter case; every other text, the empty one too, is true.
  static bool ParseBool(const char* text);
};

class IntegerOperandParser {
 public:
  // The leading decimal number (0 without digits), held to the 32-bit range.
  static KIV::int32 ParseInteger(const char* text);
};

class TrackOperandParser {
 public:
  // Null for an unknown key; from text, the key is the identifier of the text.
  static const DB::Track* ParseTrack(const CObjectId& key);
  static const DB::Track* ParseTrack(const char* text);
};

class CategoryOperandParser {
 public:
  static const DB::Category* ParseCategory(const CObjectId& key);
  static const DB::Category* ParseCategory(const char* text);
};

// Finds the career's text-news record once, when the evaluator is made.
class CareerMetadataReader {
 public:
  CareerMetadataReader();
  // Null when there was none, and once the record found is no longer the published one (its career
  // is gone).
  const CareerMetadataOwner* GetCareerMetadata() const;

 private:
  CareerMetadataOwner* m_pOwner = nullptr;
};

// True when the named query conditions of the career news (the last of the evaluator's id) give the
// expected value; no condition of the id gives false.
class QueryConditionEvaluator : public BaseFilterEvaluator, public BoolOperandParser {
 public:
  using BaseFilterEvaluator::BaseFilterEvaluator;
  bool EvaluateBool(bool expected) override;
  bool EvaluateText(const char* value) override;
};

class BaseTrackEvaluator : public BaseFilterEvaluator, public TrackOperandParser {
 public:
  using BaseFilterEvaluator::BaseFilterEvaluator;
  bool EvaluateId(const CObjectId& value) override;
  bool EvaluateText(const char* value) override;
  virtual bool Evaluate(const DB::Track* /*track*/) { return false; }
};

class BaseCategoryEvaluator : public BaseFilterEvaluator, public CategoryOperandParser {
 public:
  using BaseFilterEvaluator::BaseFilterEvaluator;
  bool EvaluateId(const CObjectId& value) override;
  bool EvaluateText(const char* value) override;
  virtual bool Evaluate(const DB::Category* /*category*/) { return false; }
};

class BaseIntegerEvaluator : public BaseFilterEvaluator, public IntegerOperandParser {
 public:
  using BaseFilterEvaluator::BaseFilterEvaluator;
  bool EvaluateInt(KIV::int32 value) override;
  bool EvaluateText(const char* value) override;
  virtual bool Evaluate(KIV::int32 /*value*/) { return false; }
};

// "IsChampWonInCategoryId", "IsChampNotWonInCategoryId", "IsChampWonByPlayerInCategoryId",
// "IsChampNotWonByPlayerInCategory", "IsChampWonByAIInCategoryId".
class CareerWonChampCategoryEvaluator : public BaseCategoryEvaluator, public CareerMetadataReader {
 public:
  using BaseCategoryEvaluator::BaseCategoryEvaluator;
  bool Evaluate(const DB::Category* category) override;
};

// "IsGPWonByPlayerInCategoryId", "IsGPWonByAIInCategoryId".
class CareerWonGPCategoryEvaluator : public BaseCategoryEvaluator, public CareerMetadataReader {
 public:
  using BaseCategoryEvaluator::BaseCategoryEvaluator;
  bool Evaluate(const DB::Category* category) override;
};

class CareerLastRacedEventCategoryEvaluator : public BaseCategoryEvaluator, public CareerMetadataReader {
 public:
  using BaseCategoryEvaluator::BaseCategoryEvaluator;
  bool Evaluate(const DB::Category* category) override;
};

// "PlayerFirstCategoryWinId", "PlayerNotFirstCategoryWinId".
class CareerFirstCategoryWinEvaluator : public BaseCategoryEvaluator, public CareerMetadataReader {
 public:
  using BaseCategoryEvaluator::BaseCategoryEvaluator;
  bool Evaluate(const DB::Category* category) override;
};

class CareerLastRacedEventTrackEvaluator : public BaseTrackEvaluator, public CareerMetadataReader {
 public:
  using BaseTrackEvaluator::BaseTrackEvaluator;
  bool Evaluate(const DB::Track* track) override;
};

class CareerUnlockedTeamCountEvaluator : public BaseIntegerEvaluator, public CareerMetadataReader {
 public:
  using BaseIntegerEvaluator::BaseIntegerEvaluator;
  bool Evaluate(KIV::int32 value) override;
};

// The operands "both", "first", "second" and "none" (any letter case) over the two races of the last
// raced event: "PlayerWonGpRacesId" (the player's wins), "PilotWonMX1RacesId" (the MX1 Grand Prix
// winner's wins).
class CareerWonGPRacesEvaluator : public BaseFilterEvaluator, public CareerMetadataReader {
 public:
  using BaseFilterEvaluator::BaseFilterEvaluator;
  bool EvaluateId(const CObjectId& value) override;
  bool EvaluateText(const char* value) override;
};

// The same operands over the player's retirements, whatever the id.
class CareerRetiredGPRacesEvaluator : public BaseFilterEvaluator, public CareerMetadataReader {
 public:
  using BaseFilterEvaluator::BaseFilterEvaluator;
  bool EvaluateId(const CObjectId& value) override;
  bool EvaluateText(const char* value) override;
};

// The classes a filter-evaluator record's Type can name, each with the creator that makes it
// (through the engine allocator) for a record's key.
struct FilterEvaluatorClass {
  const char* name;
  IFilterEvaluator* (*create)(const CObjectId& key);
};
const FilterEvaluatorClass* GetFilterEvaluatorClasses(int& count);

}  // namespace TextNews
