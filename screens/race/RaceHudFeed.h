#pragma once
// RaceHudFeed: what the race HUD page shows of the running race for one player. Every frame it
// reads the player's results and writes the read-outs of the player's HUD data view (position and
// field size, lap and race laps, the gaps to the riders ahead and behind at the last line crossing,
// the speed), which the page's widgets show through their bindings; the place, gap and speed
// widgets keep their texts in member labels that no binding reaches, so it sets those itself. It also links the page's
// queued messages (the hole-shot event, the last-lap and finish notices) to one message queue,
// shows them one at a time and keeps the queue still while the race is paused.
//
// The layer may release the page or its data view between two frames: the view is told apart by
// its serial, and the page's address is kept only to compare, forgotten when the page says it goes.
#include <optional>

#include "genericlib/CObjectId.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/events/Subscriber.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "widgets/hud/HudRaceReading.h"
#include "widgets/racing/TimedPriorityQueue.h"
#include "widgets/views/View.h"

class CZL_BaseVehicle;
class ICareerDynamicQueriesModule;
class IParticipantsModule;

namespace Widgets {
namespace DataView {
class IModel;
}
namespace Racing {
class QueuedGenericEvent;
class QueuedGenericNotification;
}  // namespace Racing
}  // namespace Widgets

// The answers the HUD's boxes and map ask of the game: participant names through the participants
// module and the rider database, the map rotation of the race's track, and the career's special
// opponent through the career's queries module (outside a career no rider is one).
class RaceHudQueries : public Widgets::Hud::IHudQueryAccess {
 public:
  void SetParticipants(IParticipantsModule* participants) { m_pParticipants = participants; }
  void SetCareerQueries(ICareerDynamicQueriesModule* queries) { m_pCareerQueries = queries; }
  bool IsSpecialOpponent(const CObjectId& participant) override;
  bool GetParticipantName(const CObjectId& participant, TextLib::TextEntry* out) override;
  bool GetTrackMapRotation(float* degrees) override;

 private:
  IParticipantsModule* m_pParticipants = nullptr;
  ICareerDynamicQueriesModule* m_pCareerQueries = nullptr;
};

class RaceHudFeed : private Widgets::View::LifeTimeObserver {
 public:
  // Messages waiting at most; the queue's own bound is the widgets' pools.
  static constexpr int kMessageSlots = 4;
  static constexpr float kMessageSeconds = 2.0f;

  // What the player sees, as last written.
  struct Readout {
    int position = 0;  // 1-based, 0 before the race has a player
    int riders = 0;
    int lap = 0;
    int laps = 0;      // the race's laps, 0 for a race without a lap count
    float gapAhead = 0.0f;   // seconds behind the rider ahead at the last line, 0 when none
    float gapBehind = 0.0f;  // seconds ahead of the rider behind, 0 when none
    bool hasAhead = false;
    bool hasBehind = false;
    int speedKmh = 0;
    float speed = 0.0f;     // metres per second along the track, for the speedometer
    float progress = 0.0f;  // the share of the race's distance the player has run, 0 to 1
    bool finished = false;
    int vehicle = -1;  // the player's vehicle index, for the boxes that single him out
    CObjectId participant;  // and his participant, for the split box
  };

  explicit RaceHudFeed(const char* pageName);
  ~RaceHudFeed() override;
  RaceHudFeed(const RaceHudFeed&) = delete;
  RaceHudFeed& operator=(const RaceHudFeed&) = delete;

  // One frame of the race (any of the pointers may be null: what it needs is skipped).
  void Update(float frameTime, CAbsRace* race, CZL_BaseVehicle* player, Widgets::DataView::IModel* view,
              Widgets::View* page);
  // The page's widgets let go of the queue when page is the linked page still on screen (a linked
  // page that goes unlinks itself); otherwise the queue forgets them without reaching them.
  void Unlink(Widgets::View* page);

  const Readout& GetReadout() const { return m_Readout; }
  const Widgets::TimedPriorityQueue& GetQueue() const { return m_Queue; }
  int GetShownCount() const { return m_iShown; }
  const CObjectId& GetPageId() const { return m_oPageId; }

  void OnHoleShot(CAbsRace::VehicleEventParams& params);

 private:
  void OnViewDisplayed(Widgets::View*) override {}
  // The page going: nothing of it is compared or reached any more.
  void OnViewDestroyed(Widgets::View* view) override;
  // Whether the page is the linked one and those its widgets, still on this queue.
  bool IsLinked(const Widgets::View* page, const Widgets::Racing::QueuedGenericEvent* event,
                const Widgets::Racing::QueuedGenericNotification* notice) const;
  void Link(Widgets::View* page);
  void ReadRace(float frameTime, CAbsRace* race, CZL_BaseVehicle* player);
  void Write(Widgets::DataView::IModel* view);
  void WritePage(Widgets::View* page);
  void QueueNotice(const char* key);
  void QueueEvent(const char* titleKey, const CZL_BaseVehicle* rider);
  void CountShown();

  // A read-out number's text, made again only for another number: each made text is the one a fresh
  // entry given that number holds, and it is only ever copied from.
  class NumberText {
   public:
    const TextLib::TextEntry& Of(int value);

   private:
    int m_iValue = 0;
    std::optional<TextLib::TextEntry> m_Text;
  };

  CObjectId m_oPageId;
  Widgets::View* m_pLinkedPage = nullptr;  // compared only, never reached once gone
  Widgets::Racing::QueuedGenericEvent* m_pEvent = nullptr;
  Widgets::Racing::QueuedGenericNotification* m_pNotice = nullptr;
  Widgets::TimedPriorityQueue m_Queue;
  const Widgets::TimedPriorityQueueElement* m_pLastShown = nullptr;
  int m_iShown = 0;
  RegistryMethodHandler<RaceHudFeed, CAbsRace::VehicleEventParams> m_HoleShotHandler;
  CAbsRace* m_pRace = nullptr;
  int m_iHoleShotVehicle = -1;
  Readout m_Readout;
  Readout m_Written;
  bool m_bWritten = false;
  KIV::uint64 m_iWrittenSerial = 0;  // of the view m_Written went to
  NumberText m_PositionText;
  NumberText m_RidersText;
  NumberText m_SpeedText;
  // What the page's read-out widgets last got, and from which page (compared only).
  Readout m_Shown;
  Widgets::View* m_pShownPage = nullptr;
  // Told when the page last given goes.
  SubscriberHelper<Widgets::View::LifeTimeObserver> m_PageLife{this};
  bool m_bLastLapShown = false;
  float m_fLastDistance = -1.0f;
};
