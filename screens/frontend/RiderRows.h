#pragma once
// The rider fields the selection pages show for a rider ("Name", "BikeImage", "Perf", "Team", "Bike",
// "ConstructorLogo", "Image", "NationFlag", "ID", "Num"), written below one model (a list row or a
// panel); fields whose record is missing are left as they are.
namespace DB {
class IPilot;
}
namespace Widgets::DataView {
class IModel;
}

namespace Screens {

void WriteRiderFields(Widgets::DataView::IModel* model, const DB::IPilot& rider);

}  // namespace Screens
