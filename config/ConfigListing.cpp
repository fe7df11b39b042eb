/*
 * Builds the configuration listing from a MenuTable and a header, and drives the read that fills
 * the table first. MenuListed governs the progress count, the value re-reads and the lines written
 * alike, so the three stay in step. ReadEcuListing sets the access code, reads all menus,
 * re-identifies the ECU, re-reads each listed value, then builds the text from whatever the table
 * holds.
 */
#include "config/ConfigListing.h"

#include "link/ExchangeWatch.h"

#include "common/Modes.h"
#include "common/NumberText.h"
#include "link/EcuIdentity.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"

namespace corvane {

namespace {

constexpr int kNameWidth = 20;

// Only listed menus count; with both options off, only menu 3 and menus above 9 remain.
int ListedParameterCount(const MenuTable& table, const ListingOptions& options)
{
    int count = 0;
    for (int m = 0; m <= table.LastMenu(); ++m)
        if (MenuListed(m, options))
            count += table[m].ParameterCount();
    return count;
}

} // namespace

bool MenuListed(int menu, const ListingOptions& options)
{
    switch (menu) {
    case 0: case 2: case 5: case 6: case 7: case 8: case 9:
        return options.readOnlyValues;
    case 1: case 4:
        return options.systemSettings;
    default:
        return true;
    }
}

int ListingAccessCode(const ListingOptions& options, const Modes& modes)
{
    return options.systemSettings ? modes.access.extendedCode : 0;
}

ListingHeader HeaderOf(const EcuIdentity& identity, const QDateTime& when)
{
    return {when, identity.EcuHardware, identity.EcuVersion, identity.EcuSerial, identity.EcuType,
            identity.TotalOpTime, identity.PilotNameText};
}

QString ListingNameField(const QString& name)
{
    QString field;
    field.reserve(name.size() + 24);
    field += u'\'';
    field += name;
    field += u'\'';
    // For "Idle" this gives "'Idle'", then 16 blanks, then ": ", 24 characters in all; a name of
    // 20 or more characters gets no blanks.
    if (name.size() < kNameWidth)
        field += QString(kNameWidth - name.size(), u' ');
    field += QLatin1String(": ");
    return field;
}

QString ListedValue(const MenuParameter& par)
{
    const bool number = par.VAL.has_value();
    double value = par.VAL.value_or(0.0);
    QString text = par.ValueText;
    // Clamping replaces the text as well, so a VAL of -5 with a MIN of 0 lists as " 0"; a
    // parameter without VAL keeps its ValueText unclamped.
    if (number && value < par.MIN) {
        value = par.MIN;
        text = NumText(par.MIN);
    }
    if (number && value > par.MAX) {
        value = par.MAX;
        text = NumText(par.MAX);
    }
    if (par.ITSEL && number) {
        const long long item = RoundEven(value);
        // The check runs on the clamped value and needs a whole number in 0..LastItem: 2.0 gives
        // ITNAM[2], while 2.4 rounds to 2 but fails item == value and falls back to the text.
        if (item >= 0 && item <= par.LastItem() && item == value)
            return par.ITNAM[item];
    }
    return text;
}

QString ListingParameterLine(const MenuParameter& par) { return ListingNameField(par.NAM) + ListedValue(par); }

QString MenuTitleLine(const QString& menuName)
{
    return QStringLiteral("----------") + menuName + QStringLiteral(" Menu ----------");
}

QStringList BuildListingLines(const MenuTable& table, const ListingHeader& header, const ListingOptions& options)
{
    QStringList lines;
    lines.reserve(12 + ListedParameterCount(table, options) + 2 * MenuTable::kMenus);
    // Fixed date and time patterns keep the header independent of the system locale.
    lines << QStringLiteral("Date: ") + header.when.date().toString(QStringLiteral("yyyy-MM-dd"))
          << QStringLiteral("Time: ") + header.when.time().toString(QStringLiteral("HH:mm:ss"))
          << QStringLiteral("Hardware Version:") + header.hardware
          << QStringLiteral("Software Version: ") + NumText(header.version)
          << QStringLiteral("Serial#: ") + header.serial
          << QStringLiteral("Type: ") + header.type
          << QStringLiteral("Total Operation Time: ") + NumText(header.totalOpTime)
          << QStringLiteral("PilotName: ") + header.pilot
          << QString();
    for (int m = 0; m <= table.LastMenu(); ++m) {
        if (!MenuListed(m, options))
            continue;
        const Menu& menu = table[m];
        // NumText puts the sign blank after the colon, so menu 3 gives "Menu : 3".
        lines << MenuTitleLine(menu.MenName) << QStringLiteral("Menu :") + NumText(m);
        for (int p = 0; p < menu.ParameterCount(); ++p)
            lines << ListingParameterLine(menu.Par[p]);
    }
    lines << QStringLiteral("--- DATA END ---");
    return lines;
}

QString BuildListing(const MenuTable& table, const ListingHeader& header, const ListingOptions& options)
{
    return BuildListingLines(table, header, options).join(u'\n');
}

ListingRead ReadEcuListing(CommandChannel& channel, MenuTable& table, Modes& modes, EcuIdentity& identity,
                           const ListingOptions& options, const ReadProgress& progress, const QDateTime& when)
{
    // Set before ReadAllMenus, which is given modes, so the menu read runs under the code the
    // options choose.
    modes.AccessCode = ListingAccessCode(options, modes);
    // The menu read fills the first half of the progress, the value reads the second.
    ReadProgress half = progress;
    // Maps the menu read's 0..100 onto 0..50, clipping anything above 100; the lambda holds
    // progress by reference, which stays valid for the length of this call.
    if (progress.advanced)
        half.advanced = [&progress](double percent) { progress.advanced(std::min(percent, 100.0) / 2); };
    if (progress.started)
        progress.started();
    // A dead or babbling line is not read to the end: three exchanges in a row without a good
    // answer end the read (the rest fails at once and is counted).
    ExchangeWatch watch(channel);
    watch.ReopenLineAtEnd(true);
    watch.GiveUpAfterFailuresInARow(3);
    ReadAllMenus(channel, table, modes, half);

    ListingRead result;
    result.identified = ReadEcuIdentity(channel, identity);
    // At least 1, so the percentage never divides by zero; with 40 parameters, the 10th read
    // reports 50 + 50 * 10 / 40 = 62.5.
    const int total = std::max(ListedParameterCount(table, options), 1);
    int done = 0;
    for (int m = 0; m <= table.LastMenu(); ++m) {
        if (!MenuListed(m, options))
            continue;
        for (int p = 0; p < table[m].ParameterCount(); ++p) {
            // A failed read is counted and not retried; the listing built below uses whatever the
            // table then holds for that parameter.
            if (!ReadParameterValue(channel, table, m, p).Good())
                ++result.failedReads;
            ++done;
            if (progress.advanced)
                progress.advanced(50.0 + 50.0 * done / total);
        }
    }
    result.parameters = done;
    result.stopReason = watch.StopReason();
    result.failedExchanges = watch.Failed();
    // The failure text is filled only when the watch reports the read as incomplete, with "; the
    // first: " and the first failure appended when there is one.
    if (!watch.Complete())
        result.failures = watch.FailureText() + (watch.FirstFailure().isEmpty()
                                                     ? QString()
                                                     : QStringLiteral("; the first: ") + watch.FirstFailure());
    // The text is built even after an early stop, so a partial read still yields a listing;
    // callers tell the two apart through Complete.
    result.text = BuildListing(table, HeaderOf(identity, when), options);
    if (progress.finished)
        progress.finished();
    return result;
}

} // namespace corvane
