#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

// Helpers for tests that make installer files and run them as a user would.
namespace bootpack_test {

inline constexpr quint32 firstMagic = 0x55AA66BC;
inline constexpr quint32 secondMagic = 0x66BB55AB;
inline constexpr qint64 mebibyte = 1 << 20;

struct AnchorFields {
    quint32 payloadStart = 0;
    quint64 time1 = 0;
    quint64 time2 = 0;
    quint32 offset1 = 0;
    quint32 size1 = 0;
    quint32 offset2 = 0;
    quint32 size2 = 0;
};

// The 44-byte record, written field by field from the documented layout.
QByteArray anchorRecord(const AnchorFields& fields);
AnchorFields readAnchorRecord(const QByteArray& bytes, qsizetype at);
// A UTF-16LE string, with its zero terminator unless told otherwise.
QByteArray utf16(const QString& text, bool terminated = true);

// FILETIME (100 ns ticks since 1601) and Unix nanoseconds, both ways.
quint64 fileTimeFromUnixNs(qint64 ns);
qint64 unixNsFromFileTime(quint64 fileTime);
qint64 modificationNs(const QString& path);
void setModificationNs(const QString& path, qint64 ns);

QByteArray readAll(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray randomBytes(qsizetype size, quint32 seed);

// The launcher as built, without a payload.
const QByteArray& launcherBytes();

// A shell script for file 1 that records its working directory, $0 and its
// argument count, copies what it finds beside it (keeping times and modes)
// into $BOOTPACK_TEST_OUT/seen, and exits with $BOOTPACK_TEST_STATUS, or is
// killed if that is "kill". Padded with a comment to `size` bytes if longer.
QByteArray recorderScript(qsizetype size = 0);

// An installer file made by hand, for anchors the packing tool refuses to write.
struct Crafted {
    QByteArray program = recorderScript();
    QByteArray package = "package";
    quint64 time1 = 0;
    quint64 time2 = 0;
    QStringList texts;            // title, folder, file 1 name, file 2 name
    int shift = 0;                // moves the anchor off its 128-byte boundary
    bool terminated = true;       // whether the last text has its terminator
    std::optional<quint32> size2; // claim a different size for file 2
    QByteArray trailer;           // bytes after the strings, such as a signature
};
void writeInstaller(const QString& path, const Crafted& crafted);

struct Result {
    int status = -1;
    QString errors; // what was written to standard error
    QString output;
};

// The text the launcher writes for a message with the given caption.
QString shown(const QString& caption, const QString& text);

// Runs the packing tool.
Result pack(const QStringList& arguments);

// A temporary folder holding installer files, the temporary directory the
// launcher extracts into, and the recorder script's output.
class Workspace {
public:
    Workspace();

    QString path(const QString& name) const { return dir_.filePath(name); }
    QString tmp() const { return path("tmp"); }
    QString out() const { return path("out"); }
    QString seen(const QString& name) const { return path("out/seen/" + name); }
    QString recorded(const QString& name) const; // a line the recorder wrote

    // Runs an installer file with TMPDIR set to tmp(), or to `tmpdir`; a null
    // `tmpdir` leaves TMPDIR unset.
    Result run(const QString& installer, const QString& status = "0",
               const std::optional<QString>& tmpdir = std::nullopt,
               const std::function<void()>& inChild = {}) const;

    // Packs an installer with the test's names, title and folder, the
    // program's time set to packedTime1 and the package's to packedTime2.
    QString packed(const QByteArray& program, const QByteArray& package) const;

private:
    QTemporaryDir dir_;
};

// Names the tests pack with.
inline const QString title = QStringLiteral("テスト インストーラー");
inline const QString folder = QStringLiteral("{6B1D2E3F-0A4B-4C5D-8E6F-7A8B9C0D1E2F}");
inline const QString name1 = QStringLiteral("setup.sh");
inline const QString name2 = QStringLiteral("パッケージ.dat");
inline const QStringList texts = {title, folder, name1, name2};

inline constexpr qint64 packedTime1 = 1'234'567'890'123'456'700; // Unix ns
inline constexpr qint64 packedTime2 = 987'654'321'000'000'100;

QStringList entries(const QString& dir);

} // namespace bootpack_test
