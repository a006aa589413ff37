#pragma once

#include <QString>
#include <QStringList>

namespace layering {

// The core's folders from the bottom of the stack to the top. A file of one of
// them may include headers of its own folder and of the folders before it.
inline const QStringList coreLayers = {
    QStringLiteral("imaging"),  QStringLiteral("model"), QStringLiteral("render"),
    QStringLiteral("compare"),  QStringLiteral("align"), QStringLiteral("document"),
    QStringLiteral("exchange"), QStringLiteral("edits"),
};

// The folders of the window program, which the core never reaches.
inline const QStringList windowFolders = {
    QStringLiteral("gui"),
    QStringLiteral("canvas"),
    QStringLiteral("panes"),
    QStringLiteral("app"),
};

// The includes in text, the contents of file (a path from the source root such
// as "render/Compositor.cpp"), that break the layering: a header of a later
// layer, of a window folder or of any folder outside the core, and any Qt
// Widgets header. One "file:line: ..." entry each.
QStringList LayerViolations(const QString& file, const QString& text);

// The includes of a file of a window folder that reach a window folder it must
// not: gui/ reaches none, canvas/ and panes/ reach gui/ only (never each
// other), app/ reaches all of them.
QStringList WindowViolations(const QString& file, const QString& text);

// The same for every header and source below the core folders of root.
// filesRead counts the files looked at.
QStringList CoreViolations(const QString& root, int& filesRead);
// And for gui/, canvas/ and panes/ with the window rule.
QStringList WindowFolderViolations(const QString& root, int& filesRead);

// The canvas's tools are widget-free: no file below canvas/tools/ reaches a Qt
// Widgets header, directly or through the project's headers it includes. A
// short include such as <QMenu> counts when widgetsIncludeDir holds it.
// One "file: reaches header through a, b" entry each.
QStringList WidgetFreeViolations(const QString& root, const QString& folder,
                                 const QString& widgetsIncludeDir, int& filesRead);

} // namespace layering
