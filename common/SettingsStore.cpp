/*
 * Wraps one QSettings object, owned through a unique_ptr, so that every read and write uses a
 * "section/key" path built by Key. Numbers are written with NumText and read back through
 * PointFormNumber, and booleans use their own pair of texts. Each read takes a default that stands
 * in for an absent key, so callers never see an invalid QVariant.
 */
#include "common/SettingsStore.h"

#include "common/NumberInput.h"
#include "common/NumberText.h"

#include <QSettings>

namespace corvane {

SettingsStore::SettingsStore(const QString& filePath)
{
    // An empty path selects the per-user INI store of organisation and application "Corvane"; any
    // other path is opened as an INI file of its own.
    if (filePath.isEmpty())
        settings_ = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                QStringLiteral("Corvane"), QStringLiteral("Corvane"));
    else
        settings_ = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::FilePath() const { return settings_->fileName(); }

QString SettingsStore::Key(const QString& section, const QString& key) const
{
    // QSettings treats '/' as its group separator, so section "Live" with key "Tick" ends up as
    // key Tick under the [Live] group of the INI file.
    return section + QLatin1Char('/') + key;
}

bool SettingsStore::Contains(const QString& section, const QString& key) const
{
    return settings_->contains(Key(section, key));
}

QString SettingsStore::ReadText(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QVariant value = settings_->value(Key(section, key));
    return value.isValid() ? value.toString() : defaultValue;
}

void SettingsStore::WriteText(const QString& section, const QString& key, const QString& value)
{
    settings_->setValue(Key(section, key), value);
}

double SettingsStore::ReadNumber(const QString& section, const QString& key, double defaultValue) const
{
    // An absent key gives an invalid QVariant and takes the default at once; a present but
    // unreadable text reaches the same default through value_or.
    const QVariant value = settings_->value(Key(section, key));
    if (!value.isValid())
        return defaultValue;
    // Numbers are stored in the "." form; a stored text that is anything else is damage, not a
    // number to read part of: fall back to the default.
    return PointFormNumber(value.toString()).value_or(defaultValue);
}

int SettingsStore::ReadInt(const QString& section, const QString& key, int defaultValue) const
{
    // Halves round to even, so a stored " 2.5" reads as 2 and " 3.5" as 4; a missing key sends the
    // default through the same rounding unchanged.
    return static_cast<int>(RoundEven(ReadNumber(section, key, defaultValue)));
}

void SettingsStore::WriteNumber(const QString& section, const QString& key, double value)
{
    WriteText(section, key, NumText(value));
}

bool SettingsStore::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    const QVariant value = settings_->value(Key(section, key));
    if (!value.isValid())
        return defaultValue;
    // Only the first two characters are compared, ignoring case: " False" and " false" read as
    // false, while "False" without the blank, "0" or an empty text read as true.
    return value.toString().left(2).toUpper() != QLatin1String(" F");
}

void SettingsStore::WriteBool(const QString& section, const QString& key, bool value)
{
    // "True" has no leading blank but " False" does; ReadBool keys on that blank-F pair, so the
    // two spellings must change together.
    WriteText(section, key, value ? QStringLiteral("True") : QStringLiteral(" False"));
}

void SettingsStore::Remove(const QString& section, const QString& key)
{
    settings_->remove(Key(section, key));
}

void SettingsStore::Sync() { settings_->sync(); }

} // namespace corvane
