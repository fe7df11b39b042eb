#pragma once
// The configuration listing of the ECU System Control window: a header, one block per saved
// menu and one line per parameter, in the form the *.ecu files keep and WriteFile2ECU reads.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace corvane {

class CommandChannel;
class EcuIdentity;
class MenuTable;
class Modes;
struct MenuParameter;
struct ReadProgress;

// The two check boxes of the window.
struct ListingOptions {
    bool readOnlyValues = false; // "Save read-only values"
    bool systemSettings = false; // "Save System settings"
};

// Whether a menu belongs in the listing: without read-only values menus 0, 2, 5, 6, 7, 8 and 9
// are left out, without system settings menus 1 and 4.
bool MenuListed(int menu, const ListingOptions& options);
// AccessCode for the read: the extended parameter sets with the system settings, else 0.
int ListingAccessCode(const ListingOptions& options, const Modes& modes);

struct ListingHeader {
    QDateTime when;
    QString hardware;
    double version = 0;
    QString serial;
    QString type;
    double totalOpTime = 0;
    QString pilot;
};
ListingHeader HeaderOf(const EcuIdentity& identity, const QDateTime& when);

// "'" name "'", blanks up to 20 characters of name field (none for a longer name), ": ".
QString ListingNameField(const QString& name);
// The listed value: a choice's item name; otherwise the value text as the ECU sent it, or the
// nearer range limit (with a leading blank) when the value lies outside the range.
QString ListedValue(const MenuParameter& par);
QString ListingParameterLine(const MenuParameter& par);
// "----------" name " Menu ----------"
QString MenuTitleLine(const QString& menuName);

// The whole listing, built once: header, menu blocks, "--- DATA END ---" (no line end after it).
QStringList BuildListingLines(const MenuTable& table, const ListingHeader& header, const ListingOptions& options);
QString BuildListing(const MenuTable& table, const ListingHeader& header, const ListingOptions& options);

// Outcome of ReadECU2File.
struct ListingRead {
    QString text;
    int parameters = 0;  // parameter lines listed
    int failedReads = 0; // value reads that got no good answer (the listing shows the older value)
    int failedExchanges = 0; // every read of the readout (menus, descriptions, items, values) that failed or was refused
    bool identified = false;
    QString stopReason; // why the read ended early (a dead line), else empty
    QString failures;     // the failed reads in words (counts, first failure, stop reason)
    // Every read got a good answer: the listing holds only what the ECU said.
    bool Complete() const { return identified && failedExchanges == 0 && stopReason.isEmpty(); }
};

// ReadECU2File without the window: sets AccessCode from the options, reads all menus (progress
// 0..100 over both passes), re-identifies the ECU, re-reads each listed value and builds the
// listing.
ListingRead ReadEcuListing(CommandChannel& channel, MenuTable& table, Modes& modes, EcuIdentity& identity,
                           const ListingOptions& options, const ReadProgress& progress,
                           const QDateTime& when = QDateTime::currentDateTime());

} // namespace corvane
