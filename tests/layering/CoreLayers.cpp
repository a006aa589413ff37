#include "CoreLayers.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace layering {

namespace {

// A quoted include of a header below a folder, or a Qt Widgets header.
const QRegularExpression
    folderInclude(QStringLiteral(R"re(^\s*#\s*include\s*"(([^"/]+)/[^"]*)")re"));
const QRegularExpression
    widgetsInclude(QStringLiteral(R"re(^\s*#\s*include\s*<(QtWidgets[^>]*)>)re"));

QString Reason(const QString& ownFolder, const QString& folder) {
    const qsizetype own = coreLayers.indexOf(ownFolder);
    const qsizetype used = coreLayers.indexOf(folder);
    if (used >= 0)
        return used > own ? QStringLiteral("a later layer") : QString();
    if (windowFolders.contains(folder))
        return QStringLiteral("a window folder");
    return QStringLiteral("a folder outside the core");
}

// The window folders each window folder may include besides the core.
bool WindowMayInclude(const QString& ownFolder, const QString& folder) {
    if (ownFolder == u"app" || folder == ownFolder || !windowFolders.contains(folder))
        return true;
    return folder == u"gui";
}

template <class Check>
QStringList FolderViolations(const QString& root, const QStringList& folders, int& filesRead,
                             Check check) {
    QStringList violations;
    for (const QString& folder : folders) {
        QDirIterator it(root + u'/' + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                violations << path + QStringLiteral(": cannot be read");
                continue;
            }
            ++filesRead;
            violations << check(path.mid(root.size() + 1), QString::fromUtf8(file.readAll()));
        }
    }
    return violations;
}

} // namespace

QStringList WindowViolations(const QString& file, const QString& text) {
    const QString ownFolder = file.section(u'/', 0, 0);
    QStringList violations;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto match = folderInclude.match(lines[i]);
        if (match.hasMatch() && !WindowMayInclude(ownFolder, match.captured(2)))
            violations << QStringLiteral("%1:%2: includes %3, a window folder it must not reach")
                              .arg(file)
                              .arg(i + 1)
                              .arg(match.captured(1));
    }
    return violations;
}

QStringList LayerViolations(const QString& file, const QString& text) {
    const QString ownFolder = file.section(u'/', 0, 0);
    QStringList violations;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString where = QStringLiteral("%1:%2: includes ").arg(file).arg(i + 1);
        if (const auto widgets = widgetsInclude.match(lines[i]); widgets.hasMatch()) {
            violations << where + widgets.captured(1) + QStringLiteral(", a Qt Widgets header");
            continue;
        }
        const auto match = folderInclude.match(lines[i]);
        if (!match.hasMatch())
            continue;
        if (const QString reason = Reason(ownFolder, match.captured(2)); !reason.isEmpty())
            violations << where + match.captured(1) + QStringLiteral(", from ") + reason;
    }
    return violations;
}

QStringList CoreViolations(const QString& root, int& filesRead) {
    filesRead = 0;
    return FolderViolations(root, coreLayers, filesRead, LayerViolations);
}

QStringList WindowFolderViolations(const QString& root, int& filesRead) {
    filesRead = 0;
    QStringList folders = windowFolders;
    folders.removeAll(QStringLiteral("app"));
    return FolderViolations(root, folders, filesRead, WindowViolations);
}

} // namespace layering
