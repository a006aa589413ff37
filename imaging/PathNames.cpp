/*
 * Joins path parts with a single "/", takes a name's last component, and splits off a path's
 * extension; only the extension split treats "/", ":" and "\" alike as boundaries.
 */
#include "imaging/PathNames.h"

#include <algorithm>

namespace {

qsizetype LeafStart(const QString& path) {
    // A missing separator gives -1, so the leaf starts at 0; for "C:\a\b.png" the last "\" is at
    // 4, so the leaf starts at 5.
    return std::max({path.lastIndexOf(u'/'), path.lastIndexOf(u':'), path.lastIndexOf(u'\\')}) + 1;
}

} // namespace

QString JoinPath(const QString& first, const QString& second) {
    if (first.isEmpty())
        return second;
    QString head = first;
    // Stopping at one character keeps a root "/" whole, so "/" and "a" give "/a".
    while (head.size() > 1 && head.endsWith(u'/'))
        head.chop(1);
    QString tail = second;
    while (tail.startsWith(u'/'))
        tail.remove(0, 1);
    if (head == u"/")
        return head + tail;
    return head + u'/' + tail;
}

QString LeafName(const QString& name) {
    if (name.startsWith(u'/'))
        return name.mid(name.lastIndexOf(u'/') + 1);
    return name.mid(std::max(name.lastIndexOf(u':'), name.lastIndexOf(u'\\')) + 1);
}

PathParts SplitExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    // No dot gives -1, which is below any leaf start; "dir.d/file" keeps its whole path with an
    // empty extension.
    if (dot < LeafStart(path))
        return {path, QString()};
    return {path.left(dot), path.mid(dot)};
}
