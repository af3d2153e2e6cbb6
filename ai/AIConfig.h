#pragma once
// AIConfig: the one store of what tunes the AI riders. The start-up data load fills the rider skills
// ("DATA\AI_Drivers.xml") and the difficulty levels ("DATA\AI_Difficulties.xml") once; every race load
// rebuilds the parameter set from up to four layered files:
//   DATA\AIParams.xml, DATA\<class file>, <track folder>AIParams.xml, <track folder><class file>
// each read over the result of the ones before. A missing file is skipped; a layer that leaves a value
// that is not a finite number in the set is refused (GetRefusedFile), and the race is not ridden on it.
#include <string>

#include "ai/AIParameters.h"
#include "kiv/core/Singleton.h"

class AIConfig : public KIV::TSingleton<AIConfig> {
 public:
  static AIConfig* Instance() { return GetInstance(); }

  // folder + "AIParams.xml" into the parameter set; with replace a fresh set with its defaults first.
  void LoadParams(const char* folder, bool replace);
  // LoadParams, then folder + the class file of the race class (none for an unknown class).
  void LoadClassParams(const char* folder, bool replace, const CObjectId& raceClass);
  // The four layers of one race (the refusal of the race before cleared); then publishes the set as "Race.AIConfig" and its track record as
  // "Race.Track.AIConfig" in the metadata registry.
  void LoadRaceParams(const char* trackFolder, const CObjectId& raceClass);
  void LoadDriversAndDifficulties();
  // Replaces the rider skills with the file's (null when it cannot be read or is refused: a skill that
  // is not a finite number), freeing the old list.
  void LoadDrivers(const char* path);
  // Appends one level per child element of the file's root; a level with a modifier that is not a
  // finite number is refused, and so are the levels after it.
  void LoadDifficulties(const char* path);
  // The first refusal of LoadDriversAndDifficulties, naming the file and the value ("" when none).
  const std::string& GetStartRefusal() const { return m_startRefusal; }

  // Null without rider skills; else the first entry of the rider, or DefaultSkills.
  const Driver_AIConfig* FindDriver(const CObjectId& riderId) const;
  // Null outside the list.
  const AIDifficultyModifiers* GetDifficulty(int index) const;
  int GetDifficultyCount() const { return m_DifficultyModifiers.Count(); }
  // Null without a parameter set.
  Track_AIConfig* GetTrackConfig() const;

  AI_Parameters* GetParams() const { return m_pParams; }
  // The first layer of the race's parameter set after which a value of the set was not a finite number
  // ("" when none), and that value ("\"StartingMaxDelay\" is not a finite number").
  const char* GetRefusedFile() const { return m_refusedFile.c_str(); }
  const std::string& GetRefusal() const { return m_refusal; }
  const DriverSkillList* GetDriverSkillList() const { return m_pDriverSkillList; }

  // The class file of a race class ("AIParams_MX1.xml" ...), or null.
  static const char* GetClassFile(const CObjectId& raceClass);

  static KIV::Metadata::Class* GetMetadata();

  virtual ~AIConfig();

 private:
  friend class KIV::TSingleton<AIConfig>;
  AIConfig() = default;
  AIConfig(const AIConfig&) = delete;
  AIConfig& operator=(const AIConfig&) = delete;

  void ReadParamsFile(const char* path);
  void RefuseStartFile(const char* path, const std::string& error);

  DriverSkillList* m_pDriverSkillList = nullptr;
  KIV::CGrowableArray<AIDifficultyModifiers> m_DifficultyModifiers;
  AI_Parameters* m_pParams = nullptr;
  std::string m_refusedFile;
  std::string m_refusal;
  std::string m_startRefusal;
};
