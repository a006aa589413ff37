#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QSettings;

// The per-user settings: sections of typed keys. A value that is missing or
// cannot be read as the asked type gives the caller's default, so a damaged
// settings file starts the program with defaults; keys are written only when a
// caller writes them.
class CSettingsStore {
public:
    // The user's own store (organisation "Pelmora", application "Vitrelle(x64)").
    CSettingsStore();
    // A store in a file of its own, for tests and tools.
    explicit CSettingsStore(const QString& iniFile);
    ~CSettingsStore();
    CSettingsStore(const CSettingsStore&) = delete;
    CSettingsStore& operator=(const CSettingsStore&) = delete;

    // A 32-bit integer; text that is not a whole number in range gives fallback.
    int ReadInt(const QString& section, const QString& key, int fallback) const;
    QString ReadString(const QString& section, const QString& key,
                       const QString& fallback = {}) const;
    // Bytes; anything else stored there reads as empty.
    QByteArray ReadBinary(const QString& section, const QString& key) const;
    bool Contains(const QString& section, const QString& key) const;

    void WriteInt(const QString& section, const QString& key, int value);
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteBinary(const QString& section, const QString& key, const QByteArray& value);
    void Remove(const QString& section, const QString& key);

    // Writes pending changes to disk.
    void Sync();

private:
    QString Path(const QString& section, const QString& key) const;

    std::unique_ptr<QSettings> settings;
};

// The sections of the store.
inline const QString sectionSettings = QStringLiteral("Settings");
inline const QString sectionFrame = QStringLiteral("Frame");
inline const QString sectionColorDialog = QStringLiteral("XColorDialog");
inline const QString sectionRecentFiles = QStringLiteral("Recent File List");
