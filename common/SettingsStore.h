#pragma once
// The per-user settings store: sections and keys with text values, as QSettings under
// organisation and application "Corvane" (or a file of the caller's choice). Numbers are kept
// in the leading-blank text form, booleans as "True" / " False".
#include <QString>
#include <memory>

class QSettings;

namespace corvane {

class SettingsStore {
public:
    // Empty path: the user's own store. Otherwise an INI file at that path.
    explicit SettingsStore(const QString& filePath = QString());
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString FilePath() const;
    bool Contains(const QString& section, const QString& key) const;

    QString ReadText(const QString& section, const QString& key, const QString& defaultValue) const;
    void WriteText(const QString& section, const QString& key, const QString& value);

    // A missing key, or a stored text that does not start with a number, gives the default.
    double ReadNumber(const QString& section, const QString& key, double defaultValue) const;
    int ReadInt(const QString& section, const QString& key, int defaultValue) const;
    // Written in the leading-blank form (1 -> " 1", 0.5 -> " .5").
    void WriteNumber(const QString& section, const QString& key, double value);

    // " False" (any text whose first two characters, upper-cased, are " F") is false, any other
    // text true; a missing key gives the default.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue = false) const;
    void WriteBool(const QString& section, const QString& key, bool value);

    void Remove(const QString& section, const QString& key);
    void Sync();

private:
    QString Key(const QString& section, const QString& key) const;
    std::unique_ptr<QSettings> settings_;
};

} // namespace corvane
