#pragma once
// MalusManouver: takes points away for each rewind (a growing penalty per rewind), for riding the
// wrong way longer than a tolerance and for riding in reverse longer than a tolerance. Rewinds do not
// abort it; its penalties are banked when their condition ends or at the race's end.
#include "challenges/Manouver.h"
#include "kiv/core/GrowableArray.h"

class MalusManouver : public Manouver {
 public:
  class Params : public Manouver::Params {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    Manouver* CreateManouver() const override;

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    bool Dummy = false;
  };

  class Settings : public Manouver::Settings {
   public:
    const CObjectId& GetClassID() const override { return StaticClassID(); }
    void Clear() override {
      Manouver::Settings::Clear();
      RewindMalus.Clear();
    }

    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::CGrowableArray<float> RewindMalus;  // negative: a penalty
    float WrongWayMalusSpeed = 0.0f;         // points a second
    float ReverseMalusSpeed = 0.0f;
    float WrongWayTolerance = 0.0f;  // seconds
    float ReverseTolerance = 0.0f;
  };

  MalusManouver();
  const CObjectId& GetClassID() const override { return StaticClassID(); }

  void Init(const Manouver::Params* params, const Manouver::Settings* settings, ManouverTracker* tracker) override;
  void Reset() override;
  void Update(float dt) override;
  void Commit() override;
  bool IsRunning() const override;
  void OnRewind() override { m_bRewindStarted = true; }

  KIV::uint32 GetRewindCount() const { return m_uiRewindCounter; }
  float GetWrongWayTime() const { return m_fWrongWay; }
  float GetReverseTime() const { return m_fReverse; }
  bool IsRewindPending() const { return m_bRewindStarted; }
  const ActionCounter& GetWrongWayCounter() const { return m_oWrongWayActionCounter; }

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

 private:
  const Settings* OwnSettings() const { return dynamic_cast<const Settings*>(m_poSettings); }
  void HandleExtraPoints(ActionCounter::PointsUpdateParams& params) { OnPointsUpdate(params); }

  KIV::uint32 m_uiRewindCounter = 0;
  float m_fWrongWay = 0.0f;
  float m_fReverse = 0.0f;
  bool m_bRewindStarted = false;
  MethodEventHandler<MalusManouver, ActionCounter::PointsUpdateParams> m_extraPointsHandlers[3];
  ActionCounter m_oRewindActionCounter;
  ActionCounter m_oWrongWayActionCounter;
  ActionCounter m_oReverseActionCounter;
};
