#pragma once
// CareerVoiceOverPlugin: the career's facts for the commentator's lines, published as
// "VoiceOverMetaData.Career" (the career part of the voice-over data). Each fill tells whether the
// season's last event is the one to come; the motorhome's flag is written by its page. Leaving the
// career clears both facts.
#include "modules/ModuleInterfaces.h"

class ICareerDynamicQueriesModule;

namespace VoiceOverPlugin {

class CareerVoiceOverPlugin : public IVoiceOverPlugin {
 public:
  static constexpr const char* kEntryName = "VoiceOverMetaData.Career";

  void Register(GameData::VoiceOverData& holder) override;
  void Unregister(GameData::VoiceOverData& holder) override;
  void Fill(GameData::VoiceOverData& holder) override;
  // Set by the career's controller; null leaves the facts as they are at each fill.
  void SetDynamicQueries(ICareerDynamicQueriesModule* queries) { m_pQueries = queries; }

 private:
  ICareerDynamicQueriesModule* m_pQueries = nullptr;
};

}  // namespace VoiceOverPlugin
