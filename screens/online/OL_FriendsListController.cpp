/*
 * Handles the friends page's actions and exposes the outcome of the password dialog to the view.
 * The view reads m_Published through the published controller, so a change there is followed by
 * RefreshView when the view has to see it. Join actions are only passed on to the menu.
 */
#include "screens/online/OL_FriendsListController.h"

#include <cstddef>

#include "kiv/core/LogContext.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlinePassword.h"

KIV::Metadata::Class* FriendsListPublished::GetMetadata() {
  using R = FriendsListPublished;
  return DescribeClass<R, 2>({"OL_FriendsListController"}, [](ClassProperties& p) {
    p.Add<GBool>("PasswordResult", offsetof(R, PasswordResult), sizeof(R::PasswordResult));
    p.Add<GUInt64>("PasswordResponse", offsetof(R, PasswordResponse), sizeof(R::PasswordResponse));
  });
}

const ClassID& OL_FriendsListController::StaticClassId() {
  static const Screens::PageClassId id("OL_FriendsListController", OL_BaseController::StaticClassId());
  return id;
}

OL_FriendsListController::OL_FriendsListController(const ViewControllerCreationArgs& args) : OL_BaseController(args) {
  // The published controller is given the address of m_Published, so later writes to the struct
  // need no new registration. It must not outlive this object, which is why the destructor deletes
  // it.
  m_pPublished = MemNew<Screens::PublishedController>(GetRegistryContext(), &m_Published, FriendsListPublished::GetMetadata());
}

OL_FriendsListController::~OL_FriendsListController() { MemDelete(m_pPublished); }

void OL_FriendsListController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  const Screens::ActionWords words = Screens::SplitActionWords(name.c_str(), ActionName::MaxLength());
  if (words.action == "JOIN_FRIEND_MANAGE") {
    SendAction("OL_JOIN_FRIEND");
  } else if (words.action == "JOIN_FRIEND") {
    SendAction("JOIN_FRIEND");
  } else if (words.action == "OL_PASS_GOT_TEXT") {
    std::u16string password;
    // Missing, possibly cut and unreadable text all end in "EMPTY_PWD", but only text that was
    // actually typed is logged as refused.
    if (!words.hasArgument || words.maybeCut || !Screens::ReadTypedPassword(words.argument, password)) {
      if (words.hasArgument) OnlinePagesLog().Warning("friends: the typed password was refused");
      m_Published.PasswordResult = false;
      SendAction("EMPTY_PWD");
      return;
    }
    // The result is true only while RefreshView runs. Lowering it straight afterwards keeps a
    // later refresh, such as the one for "OL_REINPUT_PWD", from reporting the same password again.
    // The hash itself stays until it is replaced or the dialog is cancelled.
    m_Published.PasswordResult = true;
    m_Published.PasswordResponse = Screens::HashWideName(password);
    RefreshView();
    m_Published.PasswordResult = false;
  } else if (words.action == "OL_REINPUT_PWD") {
    RefreshView();
  } else if (words.action == "OL_PASS_CANCEL") {
    // Cancelling also wipes the hash of an earlier password, and the refresh comes last so that
    // the view sees both cleared values.
    m_Published.PasswordResponse = 0;
    m_Published.PasswordResult = false;
    RefreshView();
  }
}
