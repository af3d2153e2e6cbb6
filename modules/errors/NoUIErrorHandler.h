#pragma once
// NoUIErrorHandler: an error the player is not shown (it is only kept out of the other contexts).
#include "modules/errors/ErrorContext.h"

class NoUIErrorHandler : public IErrorHandler {
 public:
  void Present(const CObjectId& /*error*/) override {}
};
