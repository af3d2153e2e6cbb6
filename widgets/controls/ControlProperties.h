#pragma once
// The descriptor properties of the text, time and image controls, entered for each class together
// with the properties every widget takes.
class CPropertiesRegister;

namespace Widgets {

void RegisterControlProperties(CPropertiesRegister& propertiesRegister);

}  // namespace Widgets
