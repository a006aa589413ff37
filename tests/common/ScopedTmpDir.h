#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace fixtures {

// Points TMPDIR at a fresh folder for its lifetime, so that the temporary
// folders a test makes stay out of other tests' and programs' way.
class ScopedTmpDir {
public:
    ScopedTmpDir() : saved(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(dir.path())); }
    ~ScopedTmpDir() { qputenv("TMPDIR", saved); }
    ScopedTmpDir(const ScopedTmpDir&) = delete;
    ScopedTmpDir& operator=(const ScopedTmpDir&) = delete;

    QString path() const { return dir.path(); }
    QString filePath(const QString& name) const { return dir.filePath(name); }

private:
    QTemporaryDir dir;
    QByteArray saved;
};

} // namespace fixtures
