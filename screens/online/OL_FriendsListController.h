#pragma once
// OL_FriendsListController: the friends page. Joining a friend goes to the menu state
// ("OL_JOIN_FRIEND", "JOIN_FRIEND"); a password typed for a friend's protected session is published
// for the view, as its hash, for the one refresh that follows ("Controller/PasswordResult",
// "Controller/PasswordResponse"). No friends service exists here: the view lists numbered
// placeholder entries, and a join ends at the published hash.
#include "kiv/core/Types.h"
#include "screens/online/OL_BaseController.h"

namespace KIV::Metadata {
class Class;
}
namespace Screens {
class PublishedController;
}

// What the page publishes (reflected as the class "OL_FriendsListController").
struct FriendsListPublished {
  bool PasswordResult = false;
  KIV::uint64 PasswordResponse = 0;
  static KIV::Metadata::Class* GetMetadata();
};

class OL_FriendsListController : public OL_BaseController {
 public:
  static const ClassID& StaticClassId();  // "OL_FriendsListController", parent OL_BaseController

  explicit OL_FriendsListController(const ViewControllerCreationArgs& args);
  ~OL_FriendsListController() override;
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;

  const FriendsListPublished& GetPublished() const { return m_Published; }

 private:
  FriendsListPublished m_Published;
  Screens::PublishedController* m_pPublished = nullptr;
};
