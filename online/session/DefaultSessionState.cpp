#include "online/session/DefaultSessionState.h"
