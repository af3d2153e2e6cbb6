#pragma once
// DefaultTextNewsManagerModule: writes the career's text news. From the news records handed to a run
// it picks, for each requested text target, one filtered variant whose filters accept the career's
// state, choosing among equal candidates at random and preferring variants not used before; it then
// fills the chosen variant's text with the values of its parameters.
#include <vector>

#include "career/TextNews.h"
#include "modules/ModuleInterfaces.h"

class DefaultTextNewsManagerModule : public ITextNewsManagerModule {
 public:
  static const ClassID s_ClassID;  // "DefaultTextNewsManagerModule", parent "ITextNewsManagerModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Makes the evaluator of one filter-evaluator record (its key), through the engine allocator; null
  // when it cannot.
  using EvaluatorCreator = TextNews::IFilterEvaluator* (*)(const CObjectId& key);
  // The same for the resolver of one text-parameter record.
  using ResolverCreator = TextNews::IParameterResolver* (*)(const CObjectId& key);
  // The classes by the identifier of their class name. The career's own are registered by the first
  // Initialise.
  static void RegisterEvaluatorClass(const CObjectId& type, EvaluatorCreator creator);
  static void UnregisterEvaluatorClass(const CObjectId& type);
  static void RegisterResolverClass(const CObjectId& type, ResolverCreator creator);
  static void UnregisterResolverClass(const CObjectId& type);

  // A candidate of one target: a variant and the news it belongs to (which may be missing).
  struct Candidate {
    const TextNews::IVariant* variant = nullptr;
    const TextNews::ITextNews* news = nullptr;
  };
  DefaultTextNewsManagerModule();
  ~DefaultTextNewsManagerModule() override;

  // Keeps the proxy and makes one evaluator per filter-evaluator record and one resolver per
  // text-parameter record it lists (records of a class nobody registered are skipped); each resolver
  // gets this module's handler and the proxy. A second call starts over with the new proxy.
  void Initialise(const TextNews::IDataProxy* proxy);
  // Only the proxy: the evaluators and resolvers stay.
  void SetDataProxy(const TextNews::IDataProxy* proxy) { m_pProxy = proxy; }
  // Destroys the evaluators and resolvers.
  void Shutdown();
  // Adds an evaluator or resolver made elsewhere with the engine allocator (owned from now on).
  void AddEvaluator(TextNews::IFilterEvaluator* evaluator);
  void AddResolver(TextNews::IParameterResolver* resolver);
  int GetEvaluatorCount() const { return static_cast<int>(m_Evaluators.size()); }
  int GetResolverCount() const { return static_cast<int>(m_Resolvers.size()); }

  // The variant's text (left as it is for an unknown variant or without proxy), its parameters filled
  // by every resolver of each, for the career event of that index.
  void ResolveText(KIV::int32 eventIndex, const CObjectId& variant, TextLib::TextEntry& out) const override;

  // Empties out, then lists by sender every news of the proxy of that context (any context for the
  // null id) whose own filters pass.
  void CollectNews(std::vector<SenderNews>& out, const CObjectId& context) const override;

  // One run: fills out (one choice per served target, replacing an earlier choice of that target)
  // from the news list for the requests, drawing on seed (advanced in place). forgetUsed empties the
  // used variants once the run is over; otherwise they are avoided by the next runs too.
  void GenerateNews(std::vector<Choice>& out, const std::vector<const TextNews::ITextNews*>& news,
                    const std::vector<Request>& requests, KIV::int32& seed, bool forgetUsed) override;
  // Inside a run: fewer targets served than requested and a candidate group left.
  bool WantsMoreNews() const;
  int GetUsedVariantCount() const { return static_cast<int>(m_UsedVariants.size()); }

  // The typed tests of the first evaluator with that id; false when there is none.
  bool TestValue(const CObjectId& evaluator, KIV::int32 value) const;
  bool TestBool(const CObjectId& evaluator, bool value) const override;
  bool TestOther(const CObjectId& evaluator, const CObjectId& value) const override;
  bool TestFilter(const CObjectId& evaluator, const char* value) const;

  // A list of filters passes when none is refused: each filter is judged by the evaluators of its id
  // (the last one's answer counts; with none it passes), and the walk stops at the first refusal.
  bool PassesFilters(const TextNews::ITextNews* news) const;
  bool PassesFilters(const TextNews::IVariant* variant) const;

  // Orders a target's candidates by their news' priority, highest first, keeping the order of equals.
  // A candidate without news is never moved past, nor moves: it splits the list into parts ordered
  // on their own.
  static void OrderCandidates(std::vector<Candidate>& candidates);

 private:
  struct Group {
    KIV::int32 association = 0;
    std::vector<CObjectId> targets;
  };
  TextNews::IFilterEvaluator* FindEvaluator(const CObjectId& id) const;
  bool PassesFilter(const TextNews::IFilter* filter) const;
  void GatherCandidates(KIV::int32 association, const CObjectId& target);
  void GenerateOne(std::vector<Choice>& out, KIV::int32& seed);
  void ClearRun(bool forgetUsed);

  const TextNews::IDataProxy* m_pProxy = nullptr;
  std::vector<TextNews::IFilterEvaluator*> m_Evaluators;
  std::vector<TextNews::IParameterResolver*> m_Resolvers;
  std::vector<const TextNews::ITextNews*> m_Sources;
  std::vector<const TextNews::IVariant*> m_UsedVariants;
  std::vector<Group> m_Groups;  // ordered by association
  std::vector<CObjectId> m_FilledSlots;
  std::vector<Candidate> m_Scratch;
  int m_iRequested = 0;
};
