#include "screens/online/OL_VotingControllerTemplate.h"
