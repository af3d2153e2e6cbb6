#pragma once
#include "renderlib/scene/WorldScene.h"
