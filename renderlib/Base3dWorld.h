#pragma once
#include "renderlib/world/Base3dWorld.h"
