#pragma once
// The race options of the current game mode, remembered per context (the game mode's context id) in
// a context settings set: a setter writes the race options, the set's entry of the context and the
// secondary race options when there are some. Getters answer 0, 0.0 or the null id without race
// options.
#include "modules/ModuleInterfaces.h"

namespace GameData {
class RaceOptions;
class RaceOptionsContextSettingsSet;
}  // namespace GameData

class DefaultRaceOptionsModule : public IRaceOptionsModule {
 public:
  static const ClassID s_ClassID;  // "DefaultRaceOptionsModule", parent "IRaceOptionsModule"

  explicit DefaultRaceOptionsModule(GameData::RaceOptions* primary = nullptr, GameData::RaceOptions* secondary = nullptr);
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetRaceOptions(GameData::RaceOptions* primary, GameData::RaceOptions* secondary = nullptr);
  GameData::RaceOptions* GetRaceOptions() const { return m_pPrimary; }
  // The game-mode controllers' choice of context: a context the set has never seen gets an entry
  // from the database's default context of that id and the race options take those defaults;
  // otherwise they take the saved entry.
  void SelectContext(const CObjectId& contextId, GameData::RaceOptionsContextSettingsSet* set);
  const CObjectId& GetContextId() const { return m_ContextId; }
  GameData::RaceOptionsContextSettingsSet* GetContextSet() const { return m_pContextSet; }

  void SetTractionHelp(bool value) override;
  void SetESC(bool value) override;
  bool GetTractionHelp() override;
  bool GetESC() override;
  void SetRaceLengthPercentage(float value) override;
  float GetRaceLengthPercentage() override;
  KIV::int32 GetLapsCount(const CObjectId& categoryId, const CObjectId& weekendId) override;
  void SetLapsCount(KIV::int32 value) override;
  const CObjectId& GetWeekendSession() override;
  void SetWeekendSession(const CObjectId& id) override;
  void SetWeatherCondition(const CObjectId& id, bool keepContext) override;
  void ReloadWeatherFromContext() override;
  const CObjectId& GetWeatherCondition() override;
  void SetAiDifficulty(KIV::int32 value) override;
  KIV::int32 GetAiDifficulty() override;
  void SetTechProblem(const CObjectId& id) override;
  const CObjectId& GetTechProblem() override;
  void SetBikeDamage(const CObjectId& id) override;
  const CObjectId& GetBikeDamage() override;
  void SetTyreWear(bool value) override;
  bool GetTyreWear() override;
  void SetRewindsCount(KIV::int32 value) override;
  KIV::int32 GetRewindsCount() override;
  void SetDisciplinaryFlags(bool value) override;
  bool GetDisciplinaryFlags() override;
  bool HasChanged() override;

 private:
  template <class Apply, class ApplyContext>
  void Write(Apply apply, ApplyContext applyContext);

  GameData::RaceOptions* m_pPrimary;
  GameData::RaceOptions* m_pSecondary;
  CObjectId m_ContextId;
  GameData::RaceOptionsContextSettingsSet* m_pContextSet = nullptr;
};
