#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Files kept under tests/fixtures/, such as the hostile inputs.
namespace fixtures {

inline QString FixturePath(const QString& name) {
    return QStringLiteral(VITRELLE_FIXTURES_DIR "/") + name;
}

inline QByteArray FixtureBytes(const QString& name) {
    QFile file(FixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

} // namespace fixtures
