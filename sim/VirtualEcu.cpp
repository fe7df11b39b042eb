// Placeholder until the device lands.
#include "sim/VirtualEcu.h"
namespace corvane::sim {
class VirtualEcuPrivate {};
VirtualEcu::VirtualEcu() = default;
VirtualEcu::~VirtualEcu() = default;
bool VirtualEcu::Start(QString* error) { if (error) *error = "not built yet"; return false; }
void VirtualEcu::Stop() {}
QString VirtualEcu::DevicePath() const { return {}; }
}
