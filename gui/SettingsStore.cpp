/*
 * Wraps a QSettings object, either the user's native store or an INI file, behind reads and writes
 * by section and key. Every read checks the stored value's type and returns the caller's fallback,
 * or empty bytes, when the type does not fit. Missing or damaged entries therefore never reach the
 * caller as wrong values. Writes go straight to QSettings, and Sync flushes them.
 */
#include "gui/SettingsStore.h"

#include <QSettings>

#include <limits>

CSettingsStore::CSettingsStore()
    : settings(std::make_unique<QSettings>(QStringLiteral("Pelmora"),
                                           QStringLiteral("Vitrelle(x64)"))) {}

CSettingsStore::CSettingsStore(const QString& iniFile)
    : settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

// Defined here, where QSettings is a complete type, so that the unique_ptr can delete it.
CSettingsStore::~CSettingsStore() = default;

QString CSettingsStore::Path(const QString& section, const QString& key) const {
    // QSettings treats '/' as a group separator, so section "Settings" and key "Width" become the
    // key Width in the group Settings.
    return section + QLatin1Char('/') + key;
}

int CSettingsStore::ReadInt(const QString& section, const QString& key, int fallback) const {
    const QVariant value = settings->value(Path(section, key));
    // A missing key gives an invalid QVariant, which fails this test and returns fallback. INI
    // files read numbers back as strings, which is why the QString case is accepted.
    if (value.typeId() != QMetaType::Int && value.typeId() != QMetaType::QString)
        return fallback;
    bool ok = false;
    // Parsing as 64-bit first lets out-of-range text be caught. " 42 " trims to 42. "3000000000"
    // parses but exceeds the int range and gives fallback. "abc" does not parse at all.
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return fallback;
    return int(number);
}

QString CSettingsStore::ReadString(const QString& section, const QString& key,
                                   const QString& fallback) const {
    const QVariant value = settings->value(Path(section, key));
    // Integers written by this program read back as text from the file, which
    // is fine; lists and bytes are not strings.
    if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::Int)
        return fallback;
    return value.toString();
}

QByteArray CSettingsStore::ReadBinary(const QString& section, const QString& key) const {
    const QVariant value = settings->value(Path(section, key));
    // Any other type, including a missing key, gives an empty array.
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

bool CSettingsStore::Contains(const QString& section, const QString& key) const {
    return settings->contains(Path(section, key));
}

void CSettingsStore::WriteInt(const QString& section, const QString& key, int value) {
    settings->setValue(Path(section, key), value);
}

void CSettingsStore::WriteString(const QString& section, const QString& key, const QString& value) {
    settings->setValue(Path(section, key), value);
}

void CSettingsStore::WriteBinary(const QString& section, const QString& key,
                                 const QByteArray& value) {
    settings->setValue(Path(section, key), value);
}

void CSettingsStore::Remove(const QString& section, const QString& key) {
    settings->remove(Path(section, key));
}

void CSettingsStore::Sync() {
    settings->sync();
}
