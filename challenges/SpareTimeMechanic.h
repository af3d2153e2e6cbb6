#pragma once
// SpareTimeMechanic: rewards finishing a timed challenge early: every second left on the challenge's
// time limit when the race's life time ends earns "BonusForSpareSeconds" points.
#include "challenges/ChallengeMechanic.h"

class SpareTimeMechanic : public ChallengeMechanic {
 public:
  class Params : public ChallengeMechanic::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    ChallengeMechanic* CreateMechanic() const override;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy = false;
  };

  class Settings : public ChallengeMechanic::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    float BonusForSpareSeconds = 1.0f;
  };

  SpareTimeMechanic() = default;
  const CObjectId& GetClassID() const override { return StaticClassID(); }

  void Init(const ChallengeMechanic::Params* params, const ChallengeMechanic::Settings* settings,
            ChallengePlayElement* playElement) override;
  void OnLifeTimeEnd() override;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  bool Dummy = false;
};
