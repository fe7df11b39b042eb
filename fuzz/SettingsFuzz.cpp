// The settings file as start-up and the areas read it: the link's port and modes, the
// instrument ports, the access words, the test stand's keys, the device names per port and the
// menu cache (which the program lists and edits while no ECU is connected).
//
// Input: the bytes of the settings file (INI).
#include "fuzz/FuzzSupport.h"

#include "common/AppSettings.h"
#include "common/Modes.h"
#include "common/SettingsStore.h"
#include "config/ConfigListing.h"
#include "config/ServiceCommands.h"
#include "link/EcuIdentity.h"
#include "link/LinkSettings.h"
#include "link/PortMap.h"
#include "menus/MenuCache.h"
#include "menus/MenuEditor.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "teststand/StandSettings.h"

#include <QFile>
#include <QTemporaryDir>

using namespace corvane;

namespace {

QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

// A new file name for each input: the settings layer caches files by name.
QString NextPath()
{
    static int count = 0;
    return Folder().filePath(QStringLiteral("settings%1.ini").arg(++count));
}

QString Listing(const MenuTable& table)
{
    return BuildListing(table, ListingHeader{}, ListingOptions{true, true});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::EnsureApplication();
    FUZZ_CHECK(Folder().isValid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = NextPath();
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QString cachePath = NextPath();
    {
        SettingsStore store(path);
        LinkSettings link;
        Modes modes;
        InstrumentPorts ports;
        LoadModeSettings(store, link, modes);
        LoadPortSettings(store, link, ports);
        FUZZ_CHECK(link.ComPort >= 1 && link.ComPort <= 10);
        FUZZ_CHECK(ports.ForceComPort >= 1 && ports.ForceComPort <= 10);
        FUZZ_CHECK(ports.TorqueComPort >= 1 && ports.TorqueComPort <= 10);
        FUZZ_CHECK(ports.PressureComPort >= 1 && ports.PressureComPort <= 10);
        FUZZ_CHECK(link.Baudrate > 0);

        const stand::StandSettings stand = stand::StandSettings::Load(store);
        FUZZ_CHECK(stand.lineTimeoutMs > 0 && stand.torqueTimeoutMs > 0 && stand.giveUpSeconds > 0
                   && stand.weatherTimeoutMs > 0);
        FUZZ_CHECK(DealerKey(store) >= 0 && DealerKey(store) <= 0xFFFF);
        FUZZ_CHECK(UnlockConstant(store) >= 0 && UnlockConstant(store) <= 0xFFFF);
        StoredSerial(store);
        PortMap portMap(&store);
        // Only the stored device names: the fallback lists the machine's ports, which is slow
        // and reads nothing of the file.
        for (int port = 1; port <= 10; ++port)
            if (store.Contains(QStringLiteral("RS232"), QStringLiteral("Device%1").arg(port)))
                portMap.Device(port);

        // Assigned, not built: a table holds some ten thousand texts, and assigning over one of
        // the same shape allocates nothing.
        static const MenuTable blank;
        static MenuTable table;
        static MenuTable again;
        table = blank;
        LoadMenuCache(store, table);
        FUZZ_CHECK(table.LastMenu() >= -1 && table.LastMenu() < MenuTable::kMenus);
        for (int m = 0; m <= table.LastMenu(); ++m)
            for (int p = 0; p < table[m].ParameterCount(); ++p)
                if (const std::optional<double> value = table.Par(m, p).VAL)
                    FUZZ_CHECK(!ParameterValueText(*value).contains(u','));
        const QString listing = Listing(table);

        // The cache reads back what it saved.
        {
            SettingsStore cache(cachePath);
            SaveMenuCache(cache, table, StoredSerial(store));
        }
        SettingsStore cache(cachePath);
        again = blank;
        LoadMenuCache(cache, again);
        FUZZ_CHECK(Listing(again) == listing);
    }
    QFile::remove(path);
    QFile::remove(cachePath);
    return 0;
}
