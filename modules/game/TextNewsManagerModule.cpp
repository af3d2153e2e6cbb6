#include "modules/game/TextNewsManagerModule.h"

#include <algorithm>
#include <cstddef>
#include <map>

#include "career/FilterEvaluators.h"
#include "career/ParameterResolvers.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"

const ClassID DefaultTextNewsManagerModule::s_ClassID("DefaultTextNewsManagerModule", &ITextNewsManagerModule::s_ClassID);

namespace {

const KIV::LogContext& TextNewsLog() {
  static const KIV::LogContext log("/GAME/MODULES/TEXT_NEWS");
  return log;
}

std::map<KIV::uint64, DefaultTextNewsManagerModule::EvaluatorCreator>& TextNewsEvaluatorClasses() {
  static std::map<KIV::uint64, DefaultTextNewsManagerModule::EvaluatorCreator> classes;
  return classes;
}

std::map<KIV::uint64, DefaultTextNewsManagerModule::ResolverCreator>& TextNewsResolverClasses() {
  static std::map<KIV::uint64, DefaultTextNewsManagerModule::ResolverCreator> classes;
  return classes;
}

void RegisterCareerTextNewsClasses() {
  int count = 0;
  const TextNews::FilterEvaluatorClass* classes = TextNews::GetFilterEvaluatorClasses(count);
  for (int i = 0; i < count; ++i) {
    DefaultTextNewsManagerModule::RegisterEvaluatorClass(CObjectId(classes[i].name), classes[i].create);
  }
  const TextNews::ParameterResolverClass* resolvers = TextNews::GetParameterResolverClasses(count);
  for (int i = 0; i < count; ++i) {
    DefaultTextNewsManagerModule::RegisterResolverClass(CObjectId(resolvers[i].name), resolvers[i].create);
  }
}

template <typename T>
bool TextNewsContains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

void DefaultTextNewsManagerModule::RegisterEvaluatorClass(const CObjectId& type, EvaluatorCreator creator) {
  if (creator == nullptr) return;
  TextNewsEvaluatorClasses()[type.ToUInt64()] = creator;
}

void DefaultTextNewsManagerModule::UnregisterEvaluatorClass(const CObjectId& type) {
  TextNewsEvaluatorClasses().erase(type.ToUInt64());
}

void DefaultTextNewsManagerModule::RegisterResolverClass(const CObjectId& type, ResolverCreator creator) {
  if (creator == nullptr) return;
  TextNewsResolverClasses()[type.ToUInt64()] = creator;
}

void DefaultTextNewsManagerModule::UnregisterResolverClass(const CObjectId& type) {
  TextNewsResolverClasses().erase(type.ToUInt64());
}

DefaultTextNewsManagerModule::DefaultTextNewsManagerModule() { m_UsedVariants.reserve(20); }

DefaultTextNewsManagerModule::~DefaultTextNewsManagerModule() { Shutdown(); }

void DefaultTextNewsManagerModule::Initialise(const TextNews::IDataProxy* proxy) {
  [[maybe_unused]] static const bool s_registered = (RegisterCareerTextNewsClasses(), true);
  Shutdown();
  m_pProxy = proxy;
  if (proxy == nullptr) return;
  KIV::CGrowableArray<CObjectId> keys;
  proxy->GetFilterEvaluatorIds(keys);
  // Records are known by their key's identifier only: the log names it in hexadecimal.
  for (const CObjectId& key : keys) {
    const auto found = TextNewsEvaluatorClasses().find(proxy->GetFilterEvaluatorType(key).ToUInt64());
    TextNews::IFilterEvaluator* evaluator = found != TextNewsEvaluatorClasses().end() ? found->second(key) : nullptr;
    if (evaluator == nullptr) {
      TextNewsLog().Warning("career filter evaluator %016llx: its Type names no evaluator class; skipped",
                            static_cast<unsigned long long>(key.ToUInt64()));
      continue;
    }
    m_Evaluators.push_back(evaluator);
  }
  proxy->GetParameterIds(keys);
  for (const CObjectId& key : keys) {
    const auto found = TextNewsResolverClasses().find(proxy->GetParameterResolverType(key).ToUInt64());
    TextNews::IParameterResolver* resolver = found != TextNewsResolverClasses().end() ? found->second(key) : nullptr;
    if (resolver == nullptr) {
      TextNewsLog().Warning("career text parameter %016llx: its Resolver names no resolver class; skipped",
                            static_cast<unsigned long long>(key.ToUInt64()));
      continue;
    }
    resolver->SetModuleHandler(handler);
    resolver->Init(proxy);
    m_Resolvers.push_back(resolver);
  }
  TextNewsLog().Info("%d filter evaluator(s) and %d parameter resolver(s) made", GetEvaluatorCount(), GetResolverCount());
}

void DefaultTextNewsManagerModule::Shutdown() {
  for (TextNews::IFilterEvaluator* evaluator : m_Evaluators) MemDelete(evaluator);
  m_Evaluators.clear();
  for (TextNews::IParameterResolver* resolver : m_Resolvers) MemDelete(resolver);
  m_Resolvers.clear();
}

void DefaultTextNewsManagerModule::AddEvaluator(TextNews::IFilterEvaluator* evaluator) {
  if (evaluator != nullptr && !TextNewsContains(m_Evaluators, evaluator)) m_Evaluators.push_back(evaluator);
}

void DefaultTextNewsManagerModule::AddResolver(TextNews::IParameterResolver* resolver) {
  if (resolver != nullptr && !TextNewsContains(m_Resolvers, resolver)) m_Resolvers.push_back(resolver);
}

void DefaultTextNewsManagerModule::ResolveText(KIV::int32 eventIndex, const CObjectId& variant,
                                               TextLib::TextEntry& out) const {
  if (m_pProxy == nullptr) return;
  const TextLib::TextEntry* text = m_pProxy->GetVariantText(variant);
  if (text == nullptr) return;
  out = *text;
  KIV::CGrowableArray<CObjectId> parameters;
  m_pProxy->GetVariantParameters(variant, parameters);
  for (const CObjectId& parameter : parameters) {
    for (TextNews::IParameterResolver* resolver : m_Resolvers) {
      if (resolver->GetId() == parameter) resolver->Resolve(eventIndex, out);
    }
  }
}

TextNews::IFilterEvaluator* DefaultTextNewsManagerModule::FindEvaluator(const CObjectId& id) const {
  for (TextNews::IFilterEvaluator* evaluator : m_Evaluators) {
    if (evaluator->GetId() == id) return evaluator;
  }
  return nullptr;
}

bool DefaultTextNewsManagerModule::TestValue(const CObjectId& evaluator, KIV::int32 value) const {
  TextNews::IFilterEvaluator* found = FindEvaluator(evaluator);
  return found != nullptr && found->EvaluateInt(value);
}

bool DefaultTextNewsManagerModule::TestBool(const CObjectId& evaluator, bool value) const {
  TextNews::IFilterEvaluator* found = FindEvaluator(evaluator);
  return found != nullptr && found->EvaluateBool(value);
}

bool DefaultTextNewsManagerModule::TestOther(const CObjectId& evaluator, const CObjectId& value) const {
  TextNews::IFilterEvaluator* found = FindEvaluator(evaluator);
  return found != nullptr && found->EvaluateId(value);
}

bool DefaultTextNewsManagerModule::TestFilter(const CObjectId& evaluator, const char* value) const {
  TextNews::IFilterEvaluator* found = FindEvaluator(evaluator);
  return found != nullptr && found->EvaluateText(value != nullptr ? value : "");
}

bool DefaultTextNewsManagerModule::PassesFilter(const TextNews::IFilter* filter) const {
  if (filter == nullptr) return true;
  const char* operand = filter->GetOperand();
  bool passes = true;
  for (TextNews::IFilterEvaluator* evaluator : m_Evaluators) {
    if (evaluator->GetId() == filter->GetEvaluatorId()) passes = evaluator->EvaluateText(operand != nullptr ? operand : "");
  }
  return passes;
}

bool DefaultTextNewsManagerModule::PassesFilters(const TextNews::ITextNews* news) const {
  if (news == nullptr) return true;
  const int count = news->GetFilterCount();
  for (int i = 0; i < count; ++i) {
    if (!PassesFilter(news->GetFilter(i))) return false;
  }
  return true;
}

bool DefaultTextNewsManagerModule::PassesFilters(const TextNews::IVariant* variant) const {
  if (variant == nullptr) return true;
  const int count = variant->GetFilterCount();
  for (int i = 0; i < count; ++i) {
    if (!PassesFilter(variant->GetFilter(i))) return false;
  }
  return true;
}

void DefaultTextNewsManagerModule::CollectNews(std::vector<SenderNews>& out, const CObjectId& context) const {
  out.clear();
  if (m_pProxy == nullptr) return;
  const int count = m_pProxy->GetNewsCount();
  for (int i = 0; i < count; ++i) {
    const TextNews::ITextNews* news = m_pProxy->GetNewsAt(i);
    if (news == nullptr) continue;
    if (!context.IsEmpty() && m_pProxy->FindContextOfNews(news) != context) continue;
    if (!PassesFilters(news)) continue;
    auto sender = std::find_if(out.begin(), out.end(),
                               [&](const SenderNews& entry) { return entry.sender == news->GetSenderId(); });
    if (sender == out.end()) sender = out.insert(out.end(), SenderNews{news->GetSenderId(), {}});
    sender->news.push_back(news);
  }
}

void DefaultTextNewsManagerModule::OrderCandidates(std::vector<Candidate>& candidates) {
  // An insertion sort: a candidate moves ahead only past candidates of lower priority, and never
  // past (or as) one without news, so the order is the same whatever the sort would make of them.
  for (size_t i = 1; i < candidates.size(); ++i) {
    if (candidates[i].news == nullptr) continue;
    const KIV::int32 priority = candidates[i].news->GetPriority();
    size_t at = i;
    while (at > 0 && candidates[at - 1].news != nullptr && candidates[at - 1].news->GetPriority() < priority) {
      std::swap(candidates[at - 1], candidates[at]);
      --at;
    }
  }
}

bool DefaultTextNewsManagerModule::WantsMoreNews() const {
  return static_cast<int>(m_FilledSlots.size()) < m_iRequested && !m_Groups.empty();
}

void DefaultTextNewsManagerModule::GatherCandidates(KIV::int32 association, const CObjectId& target) {
  m_Scratch.clear();
  for (const TextNews::ITextNews* news : m_Sources) {
    const int count = news->GetVariantCount();
    for (int i = 0; i < count; ++i) {
      const TextNews::IVariant* variant = news->GetVariant(i);
      if (variant == nullptr || variant->GetAssociationId() != association || variant->GetTargetId() != target) continue;
      if (TextNewsContains(m_UsedVariants, variant) || !PassesFilters(variant)) continue;
      m_Scratch.push_back(Candidate{variant, news});
    }
  }
}

void DefaultTextNewsManagerModule::GenerateOne(std::vector<Choice>& out, KIV::int32& seed) {
  const KIV::uint32 drawn = static_cast<KIV::uint32>(Ran0Random::NextInt(seed));
  const size_t chosen = drawn % static_cast<KIV::uint32>(m_Groups.size());
  const Group group = m_Groups[chosen];
  for (const CObjectId& target : group.targets) {
    GatherCandidates(group.association, target);
    if (m_Scratch.empty()) {
      // Every candidate of this target was shown before: repeats are allowed again.
      m_UsedVariants.clear();
      GatherCandidates(group.association, target);
    }
    m_FilledSlots.push_back(target);
    OrderCandidates(m_Scratch);
    if (m_Scratch.empty()) continue;
    const KIV::uint32 pick = static_cast<KIV::uint32>(Ran0Random::NextInt(seed));
    const Candidate& candidate = m_Scratch[pick % static_cast<KIV::uint32>(m_Scratch.size())];
    auto existing = std::find_if(out.begin(), out.end(), [&](const Choice& choice) { return choice.target == target; });
    if (existing != out.end()) {
      *existing = Choice{target, candidate.variant, candidate.news};
    } else {
      out.push_back(Choice{target, candidate.variant, candidate.news});
    }
    m_UsedVariants.push_back(candidate.variant);
  }
  m_Groups.erase(m_Groups.begin() + static_cast<std::ptrdiff_t>(chosen));
  for (Group& other : m_Groups) {
    other.targets.erase(std::remove_if(other.targets.begin(), other.targets.end(),
                                       [&](const CObjectId& id) { return TextNewsContains(m_FilledSlots, id); }),
                        other.targets.end());
  }
  m_Groups.erase(std::remove_if(m_Groups.begin(), m_Groups.end(), [](const Group& g) { return g.targets.empty(); }),
                 m_Groups.end());
}

void DefaultTextNewsManagerModule::GenerateNews(std::vector<Choice>& out, const std::vector<const TextNews::ITextNews*>& news,
                                                const std::vector<Request>& requests, KIV::int32& seed, bool forgetUsed) {
  ClearRun(false);
  m_iRequested = static_cast<int>(requests.size());
  for (const TextNews::ITextNews* record : news) {
    if (record == nullptr || TextNewsContains(m_Sources, record)) continue;
    const bool wanted = std::any_of(requests.begin(), requests.end(), [&](const Request& request) {
      return request.matcher != nullptr && request.matcher->Matches(request.target, record);
    });
    if (wanted) m_Sources.push_back(record);
  }
  for (const TextNews::ITextNews* record : m_Sources) {
    const int count = record->GetVariantCount();
    for (int i = 0; i < count; ++i) {
      const TextNews::IVariant* variant = record->GetVariant(i);
      if (variant == nullptr || !PassesFilters(variant)) continue;
      const KIV::int32 association = variant->GetAssociationId();
      auto group = std::lower_bound(m_Groups.begin(), m_Groups.end(), association,
                                    [](const Group& g, KIV::int32 key) { return g.association < key; });
      if (group == m_Groups.end() || group->association != association) group = m_Groups.insert(group, Group{association, {}});
      if (!TextNewsContains(group->targets, variant->GetTargetId())) group->targets.push_back(variant->GetTargetId());
    }
  }
  while (WantsMoreNews()) GenerateOne(out, seed);
  ClearRun(forgetUsed);
}

void DefaultTextNewsManagerModule::ClearRun(bool forgetUsed) {
  m_Sources.clear();
  m_Groups.clear();
  m_FilledSlots.clear();
  m_Scratch.clear();
  m_iRequested = 0;
  if (forgetUsed) m_UsedVariants.clear();
}
