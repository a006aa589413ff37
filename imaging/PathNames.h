#pragma once

#include <QString>

// Paths are joined with "/". Names can come from projects written on other
// systems, so a path's last component starts after its last "/", ":" or "\".

// Joins two path parts with exactly one "/" between them; an empty first part
// gives the second part.
QString JoinPath(const QString& first, const QString& second);

// The name a layer shows for the name it holds: a path of this system (it
// begins with "/") from its last "/" on; any other name, which may come from
// a project written on Windows, from its last ":" or "\" on. A typed name
// such as "half 1/2" stays whole.
QString LeafName(const QString& name);

// Where a path's extension starts: the last "." of its last component. Base and
// extension joined give the path back; the extension keeps its dot.
struct PathParts {
    QString base;
    QString extension;
};
PathParts SplitExtension(const QString& path);
