/*
 * Defines only the class ID; the steps of the check are inherited from CheckSpaceBehaviour.
 */
#include "savesystem/behaviours/PhotoCheckSpaceBehaviour.h"

const ClassID PhotoCheckSpaceBehaviour::s_ClassID("PhotoCheckSpaceBehaviour", &SaveSystem::BaseBehaviour::s_ClassID);
