#pragma once

#include <QString>

// Paths are joined with "/". Names can come from projects written on other
// systems, so a path's last component starts after its last "/", ":" or "\".

// Joins two path parts with exactly one "/" between them; an empty first part
// gives the second part.
QString JoinPath(const QString& first, const QString& second);

// The last component of a path; the whole text when it has no separator.
QString LeafName(const QString& path);

// Where a path's extension starts: the last "." of its last component. Base and
// extension joined give the path back; the extension keeps its dot.
struct PathParts {
    QString base;
    QString extension;
};
PathParts SplitExtension(const QString& path);
