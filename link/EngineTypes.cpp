/*
 * Maps an ECU type string to the engine pictures to show and an engine class, using one fixed
 * table. Each entry matches by prefix or by the exact text. EnginePictureNames collects every
 * distinct picture from the table once, so callers can hide them all before showing a match.
 * MatchEngineType runs the same table over one type string.
 */
#include "link/EngineTypes.h"

namespace corvane {

namespace {

// One table row: the type code, how it is compared, up to two pictures and the class reported on a
// match.
struct Entry {
    const char* type;
    // True: any text beginning with the code matches ("TM19-B" matches TM19); false: only the code
    // itself does ("TM16x" matches nothing).
    bool prefix;
    const char* picture;
    // Null for all but one row; that row shows a picture another row also uses.
    const char* secondPicture;
    // Reported as EngineTypeMatch::engineClass; a text matching no row keeps the default 0.
    int engineClass;
};

// Order matters only for the order of the pictures reported; each type string matches at most
// one entry since every entry starts with its own four-character code.
constexpr Entry kTable[] = {
    {"TM02", true, "TM02_PIC", nullptr, 0},
    {"TM01", true, "TM01_Pic", nullptr, 0},
    {"TM06", true, "TM06_Pic", nullptr, 0},
    {"TM03", false, "TM03_PIC", nullptr, 0},
    {"TM04", true, "TM04_PIC", nullptr, 0},
    {"TM07", true, "TM07_PIC", nullptr, 0},
    {"TM10", true, "TM10_PIC", nullptr, 0},
    {"TM16", false, "TM10_PIC", nullptr, 0},
    {"TM09", true, "TM12_PIC", nullptr, 0},
    {"TM12", true, "TM12_PIC", nullptr, 0},
    {"TM11", false, "TM11_PIC", nullptr, 0},
    {"TM13", true, "TM13_PIC", nullptr, 0},
    {"TM14", true, "TM14_Pic", nullptr, 0},
    {"TM05", true, "TM05_Pic", nullptr, 0},
    {"TM15", true, "TM15_Pic", nullptr, 0},
    {"TM18", true, "TM18_PIC", nullptr, 1},
    {"TM20", true, "TM20_PIC", nullptr, 1},
    {"TM21", true, "TM21_PIC", nullptr, 0},
    {"TM22", false, "TM21_PIC", nullptr, 2},
    {"TM23", true, "TM23_Pic", nullptr, 0},
    {"TM24", false, "TM23_Pic", nullptr, 2},
    {"TM29", true, "TM29_Pic", nullptr, 2},
    {"TM25", true, "TM25_Pic", nullptr, 0},
    {"TM26", false, "TM25_Pic", nullptr, 2},
    {"TM27", false, "TM27_PIC", nullptr, 2},
    {"TM17", true, "TM17_PIC", nullptr, 1},
    {"TM30", true, "TM30_PIC", nullptr, 0},
    {"TM28", true, "TM28_PIC", nullptr, 2},
    {"TM19", true, "TM19_PIC", "TM18_PIC", 1},
};

} // namespace

const QStringList& EnginePictureNames()
{
    // Built once on first call and kept; later calls return the same list.
    static const QStringList names = [] {
        QStringList list;
        for (const Entry& entry : kTable) {
            // Skips a null second picture, and skips a name already listed, since several rows
            // share pictures.
            for (const char* picture : {entry.picture, entry.secondPicture})
                if (picture && !list.contains(QLatin1String(picture)))
                    list << QLatin1String(picture);
        }
        return list;
    }();
    return names;
}

EngineTypeMatch MatchEngineType(const QString& ecuType)
{
    EngineTypeMatch match;
    // Every row is tried; for "TM19x" only the TM19 row matches, giving pictures TM19_PIC then
    // TM18_PIC and class 1.
    for (const Entry& entry : kTable) {
        const QLatin1String type(entry.type);
        const bool matches = entry.prefix ? ecuType.startsWith(type) : ecuType == type;
        if (!matches)
            continue;
        for (const char* picture : {entry.picture, entry.secondPicture})
            if (picture && !match.pictures.contains(QLatin1String(picture)))
                match.pictures << QLatin1String(picture);
        match.engineClass = entry.engineClass;
    }
    return match;
}

} // namespace corvane
