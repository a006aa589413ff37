#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QXmlStreamReader>

// The Debian package package/Build made of this build, unpacked into a
// scratch root, and small readers of the files it holds.
namespace package {

inline QString OutputDir() {
    return QStringLiteral(VITRELLE_PACKAGE_DIR);
}

inline QString Root() {
    return OutputDir() + QStringLiteral("/root");
}

// A path inside the package ("usr/bin/ovrela") in the scratch root.
inline QString InRoot(const QString& path) {
    return Root() + u'/' + path;
}

// The .deb package/Build left, or an empty string.
inline QString DebFile() {
    const QStringList debs =
        QDir(OutputDir()).entryList({QStringLiteral("vitrelle_*.deb")}, QDir::Files);
    return debs.size() == 1 ? OutputDir() + u'/' + debs.first() : QString();
}

struct Run {
    int status = -1;
    QString out;
    QString err;
};

inline Run
RunProgram(const QString& program, const QStringList& args,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    Run run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("did not finish: ") + process.errorString();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The keys of the desktop entry's [Desktop Entry] group, localized ones under
// their full name ("Comment[ja]").
inline QMap<QString, QString> ReadDesktopEntry(const QString& path) {
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inMainGroup = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'['))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        const qsizetype equals = line.indexOf(u'=');
        if (inMainGroup && equals > 0 && !line.startsWith(u'#'))
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return keys;
}

// One element of an XML file: its text and attributes.
struct XmlElement {
    QString text;
    QMap<QString, QString> attributes;
};

// Every element of that name, in document order, with its own text (the text
// of elements inside it is left out).
inline QList<XmlElement> ReadXmlElements(const QString& path, const QString& name) {
    QList<XmlElement> found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return found;
    QXmlStreamReader xml(&file);
    int depthInside = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (depthInside > 0) {
                ++depthInside;
            } else if (xml.name() == name) {
                depthInside = 1;
                XmlElement element;
                for (const QXmlStreamAttribute& attribute : xml.attributes())
                    element.attributes.insert(attribute.qualifiedName().toString(),
                                              attribute.value().toString());
                found << element;
            }
        } else if (xml.isEndElement() && depthInside > 0) {
            --depthInside;
        } else if (xml.isCharacters() && depthInside == 1) {
            found.last().text += xml.text();
        }
    }
    for (XmlElement& element : found)
        element.text = element.text.simplified();
    return xml.hasError() ? QList<XmlElement>() : found;
}

} // namespace package
