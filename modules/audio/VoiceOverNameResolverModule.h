#pragma once
// VoiceOverNameResolverModule: a resolver of the database turned into a sample id: its text parts
// joined with "_", each variable ("$CURRENT_TRACK", "$CURRENT_SESSION", ...) replaced by the code of
// the current choice, the whole text hashed.
#include "modules/ModuleInterfaces.h"

class VoiceOverNameResolverModule : public IVoiceOverNameResolverModule {
 public:
  static const ClassID s_ClassID;  // "VoiceOverNameResolverModule", parent "IVoiceOverNameResolverModule"
  // The longest text a sample name is made of; a longer one stops there.
  static constexpr size_t kMaxNameLength = 255;

  const ClassID& GetClassID() const override { return s_ClassID; }
  CObjectId ResolveName(const CObjectId& resolver, const CObjectId& context) override;
  void SetPlayerChoices(IPlayerChoices* choices) override { m_pChoices = choices; }
  void SetInRaceResults(IInRaceResults* results) override { m_pResults = results; }
  void SetObjectiveProvider(IRaceObjectiveProvider* objective) override { m_pObjective = objective; }

  // The text ResolveName hashes (empty for an unknown resolver).
  std::string ResolveText(const CObjectId& resolver, const CObjectId& context) const;

 private:
  std::string VariableText(const std::string& variable, const CObjectId& context) const;

  IPlayerChoices* m_pChoices = nullptr;
  IInRaceResults* m_pResults = nullptr;
  IRaceObjectiveProvider* m_pObjective = nullptr;
};
