#pragma once
// The session data of the online race modes: the step of the session flow that the host decides and
// every peer follows (1 the lobby, 3 track selection, 5 the pre-race and rider selection). On the
// wire: SessionStep as one byte.
#include "kiv/core/Types.h"
#include "online/records/BaseSessionData.h"

namespace ONLINE {

class OLCommonRaceSessionData;

// Receives the changes proposed to a session-data record (the session-data module of the mode).
class ISessionDataChangeHandler {
 public:
  virtual ~ISessionDataChangeHandler() = default;
  virtual void OnSessionDataChange(const OLCommonRaceSessionData& newData) = 0;
};

class OLCommonRaceSessionData : public BaseSessionData {
 public:
  ~OLCommonRaceSessionData() override;
  // Hands the new data to the record's change handler.
  virtual void ProposeChange(const OLCommonRaceSessionData* newData) = 0;

  KIV::uint8 SessionStep = 0;

 protected:
  void WriteBody(NET::BitStream& stream) const override;
  // A stream that runs out leaves the step as it was.
  void ReadBody(const NET::BitStream& stream) override;
};

// The three modes share every operation; they differ only in class.
template <int Mode>
class OLModeSessionData : public OLCommonRaceSessionData {
 public:
  void ProposeChange(const OLCommonRaceSessionData* newData) override {
    if (newData != nullptr && Observer != nullptr) Observer->OnSessionDataChange(*newData);
  }

  ISessionDataChangeHandler* Observer = nullptr;  // not owned
};

class OLQuickRaceSessionData : public OLModeSessionData<0> {};
class OLChampionshipSessionData : public OLModeSessionData<1> {};
class OLSprintSeasonSessionData : public OLModeSessionData<2> {};

}  // namespace ONLINE
