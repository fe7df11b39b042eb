// corvane-cli: menus, get, set.
#include "cli/CliCommand.h"
#include "cli/EcuSession.h"
#include "cli/ExchangeWatch.h"
#include "common/Modes.h"
#include "common/NumberInput.h"
#include "common/NumberText.h"
#include "link/EcuIdentity.h"
#include "link/CommandChannel.h"
#include "menus/MenuCache.h"
#include "menus/MenuReader.h"
#include "menus/MenuTable.h"
#include "session/AppContext.h"

namespace corvane::cli {

namespace {

// The value as the editor shows it: the number, and for a choice the item name.
QString ValueShown(const MenuParameter& par)
{
    // A parameter without a numeric value shows its text as the ECU sent it.
    if (!par.VAL)
        return par.ValueText;
    const double number = *par.VAL;
    QString text = GeneralNumber(number);
    if (par.ITSEL) {
        // The value is rounded to an item index; a name is added only when the index is within 0
        // .. LastItem, so a value out of range shows only the number.
        const long long item = RoundEven(number);
        if (item >= 0 && item <= par.LastItem())
            text += QStringLiteral(" (") + par.ITNAM[item] + u')';
    }
    return text;
}

QString ParameterLine(const MenuTable& table, int m, int p)
{
    const MenuParameter& par = table.Par(m, p);
    // Columns: menu number right-aligned in 2 characters, parameter number in 3, name left-aligned
    // in 20, value left-aligned in 16.
    QString line = QStringLiteral("%1 %2 %3 %4").arg(m, 2).arg(p, 3).arg(par.NAM, -20).arg(ValueShown(par), -16);
    if (par.ITSEL) {
        QStringList items;
        // LastItem is the last valid index, so the loop includes it: LastItem 3 lists four names.
        for (int i = 0; i <= par.LastItem(); ++i)
            items << par.ITNAM[i];
        line += QStringLiteral(" items: ") + items.join(QStringLiteral(" | "));
    } else {
        line += QStringLiteral(" range ") + GeneralNumber(par.MIN) + QStringLiteral(" .. ") + GeneralNumber(par.MAX);
    }
    // A parameter with CHEN false is marked read-only; Set refuses it unless the modes allow
    // locked parameters.
    if (!par.CHEN)
        line += QStringLiteral("  [read-only]");
    return line;
}

void PrintTable(const MenuTable& table)
{
    // LastMenu is inclusive, like LastItem.
    for (int m = 0; m <= table.LastMenu(); ++m) {
        const Menu& menu = table[m];
        Out(QStringLiteral("Menu %1 %2 (%3 parameters)").arg(m).arg(menu.MenName).arg(menu.ParameterCount()));
        for (int p = 0; p < menu.ParameterCount(); ++p)
            Out(QStringLiteral("  ") + ParameterLine(table, m, p));
    }
}

int Menus(AppContext& context, const QStringList& args)
{
    // Accepts either no argument or exactly "--cache"; anything else is a usage error.
    if (args.size() > 1 || (args.size() == 1 && args.first() != QLatin1String("--cache"))) {
        Err(QStringLiteral("usage: menus [--cache]"));
        return kUsage;
    }
    // Names are installed first and the stored cache loaded over them, so "--cache" prints the
    // stored table and a plain run starts from it before reading.
    InstallMenuNames(context.menus);
    LoadMenuCache(context.settings, context.menus);
    // A stored serial of "---" means no cache was ever kept; printing would show the built-in
    // names with empty menus as if they had been read.
    if (!args.isEmpty() && StoredSerial(context.settings) == QLatin1String("---")) {
        // The built-in names with empty menus are no table: nothing is printed as if read.
        Err(QStringLiteral("No menu cache is stored yet: one is kept once all menus of an ECU were read "
                           "(corvane-cli menus)."));
        return kNoGoodAnswer;
    }
    if (args.isEmpty()) {
        if (const int failed = RequireEcu(context))
            return failed;
        if (const int failed = ReadIdentityChecked(context))
            return failed;
        // An incomplete table is not printed: its missing menus would look read and empty.
        if (const int failed = ReadMenusAndKeep(context))
            return failed;
    }
    PrintTable(context.menus);
    return kOk;
}

// Finds the parameter; prints why not and returns false when nothing matches.
bool Find(AppContext& context, const QString& first, const QString& second, ParameterRef& ref)
{
    // Matching by name fragments is done by FindParameter; this only reports a miss, naming both
    // fragments when two were given.
    ref = FindParameter(context.menus, first, second);
    if (ref.found)
        return true;
    Err(QStringLiteral("No parameter name contains \"%1\"%2.")
            .arg(first, second.isEmpty() ? QString() : QStringLiteral(" and \"%1\"").arg(second)));
    return false;
}

int Get(AppContext& context, const QStringList& args)
{
    if (args.isEmpty() || args.size() > 2) {
        Err(QStringLiteral("usage: get FRAGMENT [FRAGMENT2]"));
        return kUsage;
    }
    if (const int failed = RequireEcu(context))
        return failed;
    if (const int failed = LoadMenusForEcu(context))
        return failed;
    ParameterRef ref;
    if (!Find(context, args.value(0), args.value(1), ref))
        return kUsage;
    ExchangeWatch watch(context.channel);
    const MenuParameter& cached = context.menus.Par(ref.menu, ref.parameter);
    // One value read, one read per item name for a choice, and one more: a choice with LastItem 3
    // expects 1 + 4 + 1 = 6 exchanges, a plain value 2.
    watch.Expect(1 + (cached.ITSEL ? cached.LastItem() + 1 : 0) + 1);
    const QString name = cached.NAM; // a failed description read takes the name from the table
    const bool read = ReadParameter(context.channel, context.menus, ref.menu, ref.parameter);
    // All three conditions must hold, because ReadParameter can return true while the watch
    // counted a failed exchange.
    if (read && watch.Failed() == 0 && !watch.Stopped()) {
        Out(ParameterLine(context.menus, ref.menu, ref.parameter));
        return kOk;
    }
    // Nothing is printed as if read: the cached value could be mistaken for the ECU's.
    const int code = watch.Outcome() == kOk ? kNoGoodAnswer : watch.Outcome();
    // A stop reason comes first; "refused" is said only when the read failed with refusals and no
    // missing answers; otherwise the failed and total exchange counts are given.
    Err(watch.Stopped() ? QStringLiteral("The read of %1 did not finish: %2.").arg(name, watch.StopReason())
        : !read && watch.NoAnswer() == 0 && watch.Refused() > 0
            ? QStringLiteral("The ECU refused the read of %1 (status %2).").arg(name, watch.RefusedStatus())
            : QStringLiteral("The read of %1 failed: %2 of %3 exchanges got no good answer or were refused.")
                  .arg(name)
                  .arg(watch.Failed())
                  .arg(watch.Exchanges()));
    return code;
}

int Set(AppContext& context, const QStringList& arguments)
{
    QStringList args = arguments;
    // removeAll drops every "--store" wherever it stands, so the two remaining arguments are the
    // fragment and the value.
    const bool store = args.removeAll(QStringLiteral("--store")) > 0;
    if (args.size() != 2) {
        Err(QStringLiteral("usage: set FRAGMENT VALUE [--store]"));
        return kUsage;
    }
    if (const int failed = RequireEcu(context))
        return failed;
    if (const int failed = LoadMenusForEcu(context))
        return failed;
    ParameterRef ref;
    if (!Find(context, args.at(0), QString(), ref))
        return kUsage;
    MenuTable& table = context.menus;
    ExchangeWatch watch(context.channel);
    {
        // The read, the write, the store and the read-back, each item name of a choice included.
        const MenuParameter& cached = table.Par(ref.menu, ref.parameter);
        // For a plain parameter this is 1 + 3 = 4: the read, the write, the store and the
        // read-back.
        watch.Expect(1 + (cached.ITSEL ? cached.LastItem() + 1 : 0) + 3);
    }
    // The parameter is read first so that the lock, the item names and MIN/MAX checked below are
    // the ECU's current ones, not the cache's.
    if (!ReadParameter(context.channel, table, ref.menu, ref.parameter) || watch.Failed() > 0 || watch.Stopped()) {
        Err(watch.Stopped() ? QStringLiteral("The parameter read did not finish: %1.").arg(watch.StopReason())
            : watch.NoAnswer() > 0 || watch.Refused() == 0
            ? QStringLiteral("The ECU gave no good answer to the parameter read.")
            : QStringLiteral("The ECU refused the parameter read (status %1).").arg(watch.RefusedStatus()));
        return watch.Outcome() == kOk ? kNoGoodAnswer : watch.Outcome();
    }
    MenuParameter& par = table.Par(ref.menu, ref.parameter);
    // Writing a read-only parameter is refused with exit 4 unless the modes allow locked
    // parameters.
    if (!par.CHEN && !context.modes.MayWriteLockedParameters()) {
        Err(QStringLiteral("%1 may not be changed.").arg(par.NAM));
        return kEcuError;
    }
    // A number is tried first; item names are compared only when the value is not a number in the
    // "." form.
    const std::optional<double> number = PointFormNumber(args.at(1));
    bool ok = number.has_value();
    double value = number.value_or(0.0);
    // Names are compared trimmed and case-insensitively; the first match wins and its index
    // becomes the value.
    if (!ok && par.ITSEL) {
        for (int i = 0; i <= par.LastItem() && !ok; ++i)
            if (par.ITNAM[i].trimmed().compare(args.at(1).trimmed(), Qt::CaseInsensitive) == 0) {
                value = i;
                ok = true;
            }
    }
    if (!ok) {
        // Values on the command line are in the "." form, whatever the locale a script runs in.
        Err(par.ITSEL ? QStringLiteral("\"%1\" is not a value for %2.").arg(args.at(1), par.NAM)
                      : PointFormRefusal(args.at(1)) + QStringLiteral(" Nothing was sent to %1.").arg(par.NAM));
        return kUsage;
    }
    // The range check also covers item indices; with MIN 0 and MAX 100, "150" is refused with exit
    // 4 and nothing is sent.
    if (value < par.MIN || value > par.MAX) {
        Err(QStringLiteral("Refused: %1 is outside the range %2 .. %3 of %4.")
                .arg(GeneralNumber(value), GeneralNumber(par.MIN), GeneralNumber(par.MAX), par.NAM));
        return kEcuError;
    }
    const std::optional<Reply> written = WriteParameterValue(context.channel, table, ref.menu, ref.parameter, value);
    // With no reply or a broken one the write may or may not have taken effect, so it is reported
    // as exit 3 and not as a refusal.
    if (!written || written->ComFailed) {
        Err(watch.Stopped() ? QStringLiteral("The write did not finish: %1; the ECU may or may not have taken %2.")
                                  .arg(watch.StopReason(), GeneralNumber(value))
                            : QStringLiteral("The ECU gave no good answer to the write; it may or may not have taken %1.")
                                  .arg(GeneralNumber(value)));
        return kNoGoodAnswer;
    }
    if (written->RecError != 0) {
        // Status 9 gets the range message; any other status is printed from the reply's second
        // field.
        Err(written->RecError == 9 ? QStringLiteral("Refused by the ECU: parameter range.")
                                   : QStringLiteral("Refused by the ECU (status %1).").arg(written->RecField(2)));
        return kEcuError;
    }
    if (store) {
        // The store command is sent only with --store and only after the write was accepted,
        // before the read-back.
        const Reply stored = context.channel.SendCommand(QStringLiteral("1,WEE,2"));
        if (stored.ComFailed) {
            Err(QStringLiteral("The value was written, but the ECU gave no good answer to the store: it may not be kept."));
            return kNoGoodAnswer;
        }
        if (stored.RecError != 0) {
            Err(QStringLiteral("The value was written, but the ECU refused to store it (status %1).")
                    .arg(stored.RecField(2)));
            return kEcuError;
        }
    }
    // The value is read back so the printed line shows what the ECU now holds; a refused read-back
    // gives exit 4, no answer gives exit 3.
    if (const Reply read = ReadParameterValue(context.channel, table, ref.menu, ref.parameter); !read.Good()) {
        Err(QStringLiteral("The value was written, but reading it back failed: %1.")
                .arg(read.Refused() ? QStringLiteral("status ") + read.RecField(2) : QStringLiteral("no good answer")));
        return read.Refused() ? kEcuError : kNoGoodAnswer;
    }
    Out(ParameterLine(table, ref.menu, ref.parameter));
    return kOk;
}

Registrar menusCommand{{QStringLiteral("menus"), QStringLiteral("menus [--cache]"),
                        QStringLiteral("Read all menus from the ECU (--cache: the cached table) and print them."), Menus}};
Registrar getCommand{{QStringLiteral("get"), QStringLiteral("get FRAGMENT [FRAGMENT2]"),
                      QStringLiteral("Read the first parameter whose name contains the fragments."), Get}};
Registrar setCommand{{QStringLiteral("set"), QStringLiteral("set FRAGMENT VALUE [--store]"),
                      QStringLiteral("Write a parameter, range checked; --store keeps it in the ECU."), Set}};

} // namespace

} // namespace corvane::cli
