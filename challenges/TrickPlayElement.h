#pragma once
// Trick scoring: TrickPlayElement listens to the race's trick container through the bike's "TRICKS"
// element. Each committed trick scores at once into the jump's points (its difficulty, scaled by how
// often it was repeated, times its place in the combo); a clean landing assigns the jump's points
// with a streak bonus after a short delay (or at the next take-off); a fall loses them. The total
// stands in the vehicle's TrickResults.
#include "challenges/Trick.h"
#include "gamelib/play/PlayElement.h"
#include "gamelib/race/VehicleResults.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/GrowableArray.h"

class TrickVehicleElement;

// A vehicle's trick points in its custom results, under the Id "TrickResults".
class TrickResults : public CustomVehicleResults {
 public:
  TrickResults() { m_Id = StaticResultsId(); }
  TrickResults(const CObjectId& id, KIV::int32 points) : TrickPoints(points) { m_Id = id; }
  const ClassID& GetClassID() const override { return GetStaticClassID(); }
  void Reset() override { TrickPoints = 0; }
  CustomVehicleResults* Clone() const override;

  static const CObjectId& StaticResultsId();
  static const ClassID& GetStaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  KIV::int32 TrickPoints = 0;
};

class TrickPlayElement : public PlayElement, public TrickContainer::Listener {
 public:
  class Params : public PlayElementParams<Params, TrickPlayElement> {
   public:
    Params();
    static const CObjectId& StaticClassID();
    static KIV::Metadata::Class* GetMetadata();

    KIV::CGrowableArray<float> RepetitionMultipliers;
    KIV::CGrowableArray<KIV::uint32> BonusStreaks;
    float PointsAssignmentDelay = 0.3f;
    float RepetitionSteadyDecrement = 1.0f;
  };

  struct PointsUpdateParams {
    KIV::uint32 m_uSessionPoints = 0;
    const Trick* m_Trick = nullptr;
    KIV::uint32 m_uCurrTrickPoints = 0;
    KIV::uint32 m_uSizeCombo = 0;
    KIV::uint32 m_uConsecutiveGoodJumps = 0;  // not reflected
    KIV::uint32 m_uTotalPoints = 0;           // not reflected
    KIV::uint32 m_uBonusPoints = 0;           // not reflected
    static KIV::Metadata::Class* GetMetadata();
  };

  // The presentation side's handler of one notification list; the record is null for
  // SessionStarted.
  class NotificationHandler {
   public:
    virtual ~NotificationHandler() = default;
    virtual void Call(const KIV::Metadata::Class* paramsClass, const PointsUpdateParams* record) = 0;
  };

  class NotificationList {
   public:
    explicit NotificationList(const KIV::Metadata::Class* paramsClass) : m_pClass(paramsClass) {}
    void Add(NotificationHandler* handler) { m_handlers.PushBack(handler); }
    void Remove(NotificationHandler* handler);
    void Raise(const PointsUpdateParams* record) const;

   private:
    const KIV::Metadata::Class* m_pClass;
    KIV::CGrowableArray<NotificationHandler*> m_handlers;
  };

  TrickPlayElement();
  ~TrickPlayElement() override;
  const CObjectId& GetClassID() const override { return StaticClassID(); }

  void Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
            const PlayElement::Settings* settings, const PlayElement::Params* params) override;
  void Reset() override;
  void Update(float dt, CZL_BaseVehicle* const* vehicles, int count) override;

  void OnSessionStarted() override;
  void OnTrickAdded(const TrickContainer::Notification& notification) override;
  void OnTrickEnded(const TrickContainer::Notification& notification) override;
  void OnSessionEnded(const TrickContainer::Notification& notification) override;
  void OnFall() override;
  void AssignPoints();

  // Given by the trick race element; scoring starts once it is set.
  void SetPointConfig(const TrickContainer::PointConfig* config) { m_pPointConfig = config; }
  // Subscribes to the container directly (the race's element does it through "TRICKS").
  void Listen(TrickContainer& container);

  KIV::uint32 GetSessionPoints() const { return m_uiCurrSessionPoints; }
  KIV::uint32 GetTotalPoints() const { return m_uiTotalPoints; }
  KIV::uint32 GetConsecutiveGoodJumps() const { return m_uiConsecutiveGoodJumps; }
  float GetCountdown() const { return m_fCountdown; }
  TrickResults* GetResults() const { return m_pResults; }

  NotificationList SessionStarted;
  NotificationList TrickScored;
  NotificationList TrickEnded;
  NotificationList PointsAssigned;

  static const CObjectId& StaticClassID();
  static KIV::Metadata::Class* GetMetadata();

  TrickVehicleElement* m_pTrickVehicleElement = nullptr;
  KIV::int32 m_FallTimes = 0;
  KIV::uint32 m_uiCurrSessionPoints = 0;
  KIV::uint32 m_uiTotalPoints = 0;
  KIV::uint32 m_uiConsecutiveGoodJumps = 0;

 private:
  const Params& OwnParams() const { return ParamsAs<Params>(); }
  static bool InList(const KIV::CGrowableArray<Trick*>& list, const Trick* trick);

  const TrickContainer::PointConfig* m_pPointConfig = nullptr;
  TrickResults* m_pResults = nullptr;
  TrickContainer* m_pContainer = nullptr;
  bool m_bSession = false;
  float m_fCountdown = -1.0f;
  KIV::CGrowableArray<Trick*> m_combo;
  SubscriberHelper<TrickContainer::Listener> m_subscription;
};
