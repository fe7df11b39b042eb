/*
 * Reads and writes instrument port numbers in settings section "RS232". Any stored number outside
 * 1..10 gives back the caller's default. Writing the force meter port syncs the store at once.
 */
#include "common/AppSettings.h"

#include "common/SettingsStore.h"

namespace corvane {

namespace {
const QString kRS232 = QStringLiteral("RS232");
} // namespace

int ReadPortNumber(const SettingsStore& store, const QString& key, int defaultValue)
{
    const int port = store.ReadInt(kRS232, key, defaultValue);
    return port >= 1 && port <= 10 ? port : defaultValue;
}

void WriteForceComPort(SettingsStore& store, int forceComPort)
{
    store.WriteNumber(kRS232, QStringLiteral("ForceComPort"), forceComPort);
    store.Sync();
}

} // namespace corvane
