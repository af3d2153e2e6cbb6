#pragma once
// CareerSaveModule: the checkpoint of the career record, as the flow's checkpoint states set it and
// the career's controller reads it after a load to send the flow back there ("GoTo" + the name).
#include "career/CareerModuleInterfaces.h"

namespace GameData {
struct CareerSaveCheckpointData;
}

class CareerSaveModule : public ICareerSaveModule {
 public:
  static const ClassID s_ClassID;  // "CareerSaveModule", parent "ICareerSaveModule"

  explicit CareerSaveModule(GameData::CareerSaveCheckpointData* checkpoint = nullptr) : m_pCheckpoint(checkpoint) {}
  const ClassID& GetClassID() const override { return s_ClassID; }
  void Bind(GameData::CareerSaveCheckpointData* checkpoint) { m_pCheckpoint = checkpoint; }

  const char* GetCheckpointName() override;
  void SetCheckpointName(const char* name) override;

 private:
  GameData::CareerSaveCheckpointData* m_pCheckpoint;
};
