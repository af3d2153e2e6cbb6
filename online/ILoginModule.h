#pragma once
// ONLINE::ILoginModule: the module through which every part of the game signs the player's profile
// in to the online service, and the listener record a caller hands it to be told the outcome.
#include "genericlib/modules/IModule.h"
#include "kiv/core/Functor.h"
#include "kiv/core/Types.h"

namespace ONLINE {

class ILoginModule;

// Owned by whoever asks to be told; it must stay alive while it is listed with a module, and its
// destruction takes it off that module's list. Null callbacks are skipped.
struct LoginListenerRecord {
  LoginListenerRecord() = default;
  LoginListenerRecord(const LoginListenerRecord&) = delete;
  LoginListenerRecord& operator=(const LoginListenerRecord&) = delete;
  ~LoginListenerRecord();

  // The module that will report to the record: set by AddListener, cleared once the outcome has been
  // reported (the record may stay listed for later logins).
  ILoginModule* m_pOwner = nullptr;
  // Told 0 when the player is signed in.
  KIV::GFunctor1<int>* m_pOnSuccess = nullptr;
  // Told the error code when the login failed and the module reports errors.
  KIV::GFunctor1<int>* m_pOnError = nullptr;
  // Told the error code when the login failed and the module does not report errors.
  KIV::GFunctor1<int>* m_pOnSecondError = nullptr;
  // The module whose list holds the record, kept apart from the owner so that the record can always
  // leave that list.
  ILoginModule* m_pListedIn = nullptr;
};

class ILoginModule : public IModule {
 public:
  static const ClassID s_ClassID;  // "ILoginModule", parent "IModule"
  const ClassID& GetClassID() const override { return s_ClassID; }

  // Lists the record once and makes this module its owner.
  virtual void AddListener(LoginListenerRecord* record) = 0;
  // 1 when the sign-in was started, 0 when the player was signed in already (and the success was
  // reported), else the error code (reported too). The third argument is not used.
  virtual int Login(bool quiet, KIV::uint8 value, int unused, bool reportErrors) = 0;
  // The dialog that shows the error code.
  virtual const char* GetErrorName(int code) const = 0;
  virtual bool IsSignedIn() = 0;
  // The kind of the signed-in account: 0 on this platform.
  virtual int QueryProfile() = 0;
  // Takes the record off the list (the others keep their order).
  virtual void RemoveListener(LoginListenerRecord* record) = 0;
};

}  // namespace ONLINE
