/*
 * Scans the source tree's include lines to enforce the folder layering given by coreLayers and
 * windowFolders. FolderViolations walks each given folder recursively, reads every .h and .cpp
 * file and hands its root-relative path and text to a check; LayerViolations and WindowViolations
 * are such checks and match each line against folderInclude and widgetsInclude.
 * WidgetFreeViolations instead runs a CWidgetChain per file, which follows quoted includes through
 * the tree to find an indirect Qt Widgets header. Every check returns readable entries, and an
 * empty list means the folders pass.
 */
#include "CoreLayers.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <set>

namespace layering {

namespace {

// A quoted include of a header below a folder, or a Qt Widgets header.
const QRegularExpression
    folderInclude(QStringLiteral(R"re(^\s*#\s*include\s*"(([^"/]+)/[^"]*)")re"));
// folderInclude captures the whole path as group 1 and its first folder as group 2 and needs a
// slash, so "Version.h" is ignored; both patterns allow only whitespace before the #, so a
// commented-out include does not match. widgetsInclude catches only names beginning with
// QtWidgets, so a short <QMenu> gets past it.
const QRegularExpression
    widgetsInclude(QStringLiteral(R"re(^\s*#\s*include\s*<(QtWidgets[^>]*)>)re"));

// Returns empty when the include is allowed. A folder missing from coreLayers gives own = -1, so
// every core folder then counts as later. Example: render (index 2) including align (4) gives "a
// later layer"; document (5) including render (2), or any folder including itself, gives empty.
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
    // app may include every window folder, any folder may include itself, and folders outside
    // windowFolders are not this rule's concern. Otherwise only gui is allowed: canvas including
    // panes fails, and gui including panes fails because panes is not gui.
    if (ownFolder == u"app" || folder == ownFolder || !windowFolders.contains(folder))
        return true;
    return folder == u"gui";
}

// An unreadable file is reported as an entry and not counted in filesRead. The check gets the path
// with root and the slash after it cut off, e.g. "render/Compositor.cpp", the form the checks
// split to find the file's own folder.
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

// Matches every angle-bracket include; CWidgetChain tests these against the Widgets rule and never
// follows them further.
const QRegularExpression systemInclude(QStringLiteral(R"re(^\s*#\s*include\s*<([^>]+)>)re"));

// Follows the project headers a file includes, depth first, and gives the
// chain to the first Qt Widgets header it meets; empty when there is none.
class CWidgetChain {
public:
    CWidgetChain(QString root, QString widgetsDir)
        : root(std::move(root)), widgetsDir(std::move(widgetsDir)) {}

    // seen spans the whole search of one instance, so each file is opened at most once: include
    // cycles end, and a header met again returns empty, which is right because its first visit
    // found nothing or the search would already have returned. Project includes are opened
    // relative to root, and one that cannot be opened counts as widget-free. The chain runs from
    // the starting file's include down to the Widgets header and leaves out the starting file.
    QStringList Find(const QString& file) {
        if (!seen.insert(file).second)
            return {};
        QFile source(root + u'/' + file);
        if (!source.open(QIODevice::ReadOnly))
            return {};
        for (const QString& line : QString::fromUtf8(source.readAll()).split(u'\n')) {
            if (const auto system = systemInclude.match(line); system.hasMatch()) {
                if (IsWidgetsHeader(system.captured(1)))
                    return {system.captured(1)};
                continue;
            }
            const auto project = folderInclude.match(line);
            if (!project.hasMatch())
                continue;
            QStringList chain = Find(project.captured(1));
            if (!chain.isEmpty()) {
                chain.prepend(project.captured(1));
                return chain;
            }
        }
        return {};
    }

private:
    // True for a name starting with QtWidgets, or for a short name such as QMenu that exists as a
    // file in widgetsDir; an empty widgetsDir turns the second test off.
    bool IsWidgetsHeader(const QString& header) const {
        return header.startsWith(QStringLiteral("QtWidgets")) ||
               (!widgetsDir.isEmpty() && QFile::exists(widgetsDir + u'/' + header));
    }

    QString root;
    QString widgetsDir;
    std::set<QString> seen;
};

} // namespace

QStringList WidgetFreeViolations(const QString& root, const QString& folder,
                                 const QString& widgetsIncludeDir, int& filesRead) {
    filesRead = 0;
    return FolderViolations(root, {folder}, filesRead,
                            [&](const QString& file, const QString&) -> QStringList {
                                // A fresh instance per file, so its seen set starts empty and
                                // shared headers are searched again for each file.
                                CWidgetChain chains(root, widgetsIncludeDir);
                                QStringList chain = chains.Find(file);
                                if (chain.isEmpty())
                                    return {};
                                // Example: a file that includes <QAbstractScrollArea> directly
                                // yields the chain {QAbstractScrollArea}, so header takes it and
                                // the "through" part stays empty.
                                const QString header = chain.takeLast();
                                return {QStringLiteral("%1: reaches %2 through %3")
                                            .arg(file, header, chain.join(QStringLiteral(", ")))};
                            });
}

QStringList WindowViolations(const QString& file, const QString& text) {
    // The first path segment is the file's folder, e.g. "canvas" for "canvas/OvrelaCtrl.cpp".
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
        // A Widgets include is reported and the line skipped, so each line gives at most one
        // entry.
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

// Reset here because FolderViolations only adds to filesRead.
QStringList CoreViolations(const QString& root, int& filesRead) {
    filesRead = 0;
    return FolderViolations(root, coreLayers, filesRead, LayerViolations);
}

QStringList WindowFolderViolations(const QString& root, int& filesRead) {
    filesRead = 0;
    // Works on a copy so the shared windowFolders list is left as it is; app is dropped because
    // WindowMayInclude allows it everything, so its files could never give an entry.
    QStringList folders = windowFolders;
    folders.removeAll(QStringLiteral("app"));
    return FolderViolations(root, folders, filesRead, WindowViolations);
}

} // namespace layering
