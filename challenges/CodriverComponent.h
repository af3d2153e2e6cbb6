#pragma once
// CodriverComponent: the race vehicle's co-driver. It owns the controllers, runs them once a frame and
// hands what they have to say to its listeners (the co-driver voice, the crew graphics).
#include "challenges/CodriverController.h"
#include "challenges/CodriverListener.h"
#include "challenges/CodriverPacenotesController.h"
#include "challenges/CodriverTrackAccess.h"
#include "genericlib/events/Publisher.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/GrowableArray.h"
#include "vehicle/GameObjectComponent.h"

class CodriverComponent : public GameObjectComponent {
 public:
  CodriverComponent() = default;
  CodriverComponent(const CodriverComponent&) = delete;
  CodriverComponent& operator=(const CodriverComponent&) = delete;
  // Deletes the controllers in list order; the publisher lets its listeners go.
  ~CodriverComponent() override;

  const KIV::uint64& GetClassID() const override { return GetStaticClassID(); }
  // KIV::Hash64 of "Codriver".
  static const KIV::uint64& GetStaticClassID();

  // First call: makes the controllers the vehicle has the parts for (damage reports only when it has
  // a damage component), then the pace notes of the track's list. Later calls only forget the time
  // notes heard.
  void CreateControllers();
  // Each controller's update, then every notification it holds published.
  void Update();
  void Publish(const CodriverNotification& notification);
  void Reset();
  void Subscribe(SubscriberHelper<CodriverListener>& subscription) { subscription.Subscribe(&m_Listeners); }

  // Takes ownership; appended after the others (the order of updates and publication).
  bool AddController(CodriverController* controller);
  int GetControllerCount() const { return m_Controllers.Count(); }

  // Set by the vehicle manager from the track's "CodriverPacenotesList" file.
  void SetPacenotesListPath(const char* path) { m_pPacenotesListPath = path; }
  const char* GetPacenotesListPath() const { return m_pPacenotesListPath; }
  CodriverPacenotesController* GetPacenotesController() const { return m_pPacenotes; }

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<CodriverController*> m_Controllers;
  PublisherHelper<CodriverListener> m_Listeners{8};
  const char* m_pPacenotesListPath = nullptr;
  const char* m_pSplitTimeFile = "Data/SplitTimes.xml";
  const char* m_pChampionshipFile = "Data/CodriverRallyChampionship.xml";
  bool m_bInitialized = false;
  CodriverPacenotesController* m_pPacenotes = nullptr;  // also in the list
  CodriverPlayTrackAccess* m_pTrack = nullptr;           // owned
};
