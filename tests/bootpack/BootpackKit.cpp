/*
 * Builds installer files for the bootpack tests, either through the packing tool or byte by byte,
 * and runs them with a controlled environment. writeInstaller appends the program, the package,
 * zero padding, the 44-byte anchor record, the UTF-16 strings and a trailer to the launcher's
 * bytes, and anchorRecord and readAnchorRecord share that record's layout. Workspace owns a
 * temporary folder whose tmp and out subfolders become TMPDIR and BOOTPACK_TEST_OUT for each run,
 * where the recorder script leaves its findings. The time helpers convert between FILETIME ticks
 * and Unix nanoseconds to check the times of extracted files.
 */
#include "BootpackKit.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>

namespace bootpack_test {

namespace {

// Ticks between the FILETIME epoch and the Unix epoch; fileTimeFromUnixNs adds it and
// unixNsFromFileTime subtracts it.
constexpr qint64 unixEpochTicks = 116'444'736'000'000'000;
constexpr qint64 ticksPerSecond = 10'000'000;

// Rounds up to a multiple of 128: 129 gives 256, 128 stays 128, 0 stays 0.
constexpr qint64 roundUp128(qint64 value) {
    return (value + 127) / 128 * 128;
}

Result finished(QProcess& process) {
    if (!process.waitForFinished(60'000))
        qWarning("process did not finish: %s", qPrintable(process.errorString()));
    Result result;
    // A crash or kill reads as -1 rather than as an exit code.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.errors = QString::fromUtf8(process.readAllStandardError());
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    return result;
}

} // namespace

QByteArray anchorRecord(const AnchorFields& fields) {
    QByteArray record(44, '\0');
    auto* at = reinterpret_cast<uchar*>(record.data());
    qToLittleEndian<quint32>(firstMagic, at);
    qToLittleEndian<quint32>(fields.payloadStart, at + 4);
    qToLittleEndian<quint64>(fields.time1, at + 8);
    qToLittleEndian<quint64>(fields.time2, at + 16);
    qToLittleEndian<quint32>(fields.offset1, at + 24);
    qToLittleEndian<quint32>(fields.size1, at + 28);
    qToLittleEndian<quint32>(fields.offset2, at + 32);
    qToLittleEndian<quint32>(fields.size2, at + 36);
    qToLittleEndian<quint32>(secondMagic, at + 40);
    return record;
}

AnchorFields readAnchorRecord(const QByteArray& bytes, qsizetype at) {
    // Reads 44 bytes from at without checking bounds, so the caller keeps at + 44 within bytes;
    // the two magic words are skipped, not checked.
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + at;
    return {qFromLittleEndian<quint32>(p + 4),  qFromLittleEndian<quint64>(p + 8),
            qFromLittleEndian<quint64>(p + 16), qFromLittleEndian<quint32>(p + 24),
            qFromLittleEndian<quint32>(p + 28), qFromLittleEndian<quint32>(p + 32),
            qFromLittleEndian<quint32>(p + 36)};
}

QByteArray utf16(const QString& text, bool terminated) {
    QByteArray bytes;
    for (QChar c : text) {
        // Each UTF-16 code unit goes low byte first.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    if (terminated)
        bytes.append(2, '\0');
    return bytes;
}

quint64 fileTimeFromUnixNs(qint64 ns) {
    // Floor division, so that times before 1970 come out right too.
    qint64 ticks = ns / 100 - (ns % 100 < 0 ? 1 : 0);
    return quint64(ticks + unixEpochTicks);
}

qint64 unixNsFromFileTime(quint64 fileTime) {
    return (qint64(fileTime) - unixEpochTicks) * 100;
}

qint64 modificationNs(const QString& path) {
    struct stat info {};
    // lstat reads the entry itself, so for a symbolic link this is the link's own time; -1 means
    // it could not be read.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

void setModificationNs(const QString& path, qint64 ns) {
    // Floor division again so the nanoseconds stay in 0..999999999: -1 ns gives seconds -1 and
    // nanoseconds 999999999.
    qint64 seconds = ns / 1'000'000'000 - (ns % 1'000'000'000 < 0 ? 1 : 0);
    // UTIME_OMIT leaves the access time as it is; only the modification time is set.
    const timespec times[2] = {{0, UTIME_OMIT},
                               {time_t(seconds), long(ns - seconds * 1'000'000'000)}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        qWarning("cannot set the time of %s", qPrintable(path));
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
}

QByteArray randomBytes(qsizetype size, quint32 seed) {
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(generator.generate());
    return bytes;
}

const QByteArray& launcherBytes() {
    // Read once, on first use, and shared by every later call; empty if the launcher file can't be
    // read.
    static const QByteArray bytes = readAll(QStringLiteral(BOOTPACK_EXE));
    return bytes;
}

QByteArray recorderScript(qsizetype size) {
    QByteArray script = R"(#!/bin/sh
out="$BOOTPACK_TEST_OUT"
pwd > "$out/cwd"
printf '%s\n' "$0" > "$out/argv0"
printf '%s\n' "$#" > "$out/argc"
mkdir -p "$out/seen" && cp -p -- * "$out/seen/"
[ "$BOOTPACK_TEST_STATUS" = kill ] && kill -KILL $$
exit "$BOOTPACK_TEST_STATUS"
)";
    if (size > script.size()) {
        // The shell never reads past the exit, so the rest can be anything printable.
        QByteArray filler = randomBytes(size - script.size() - 2, 7);
        for (char& c : filler)
            c = char('a' + quint8(c) % 26);
        script += '#' + filler + '\n';
    }
    return script;
}

void writeInstaller(const QString& path, const Crafted& crafted) {
    QByteArray bytes = launcherBytes();
    AnchorFields fields;
    fields.payloadStart = quint32(bytes.size());
    fields.time1 = crafted.time1;
    fields.time2 = crafted.time2;
    fields.offset1 = quint32(bytes.size());
    fields.size1 = quint32(crafted.program.size());
    bytes += crafted.program;
    fields.offset2 = quint32(bytes.size());
    fields.size2 = crafted.size2.value_or(quint32(crafted.package.size()));
    bytes += crafted.package;
    // Pads with zeros to the next 128-byte multiple, then shift more: a 1057-byte file gets 95
    // zeros, putting the record at 1152, or at 1155 with shift 3.
    bytes.append(roundUp128(bytes.size()) + crafted.shift - bytes.size(), '\0');
    bytes += anchorRecord(fields);
    for (qsizetype i = 0; i < crafted.texts.size(); ++i)
        bytes += utf16(crafted.texts[i], crafted.terminated || i + 1 < crafted.texts.size());
    bytes += crafted.trailer;
    writeFile(path, bytes);
    // Adds the owner's execute bit so run() can start the file directly.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

QString shown(const QString& caption, const QString& text) {
    QString plain = QString(text).remove(u'\r');
    return caption.isEmpty() ? plain + '\n' : caption + '\n' + plain + '\n';
}

Result pack(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(BOOTPACK_PACK_EXE), arguments);
    return finished(process);
}

Workspace::Workspace() {
    QDir(dir_.path()).mkpath("tmp");
    QDir(dir_.path()).mkpath("out");
}

QString Workspace::recorded(const QString& name) const {
    QString line = QString::fromUtf8(readAll(path("out/" + name)));
    // Drops the newline printf wrote; a missing file gives an empty string.
    line.chop(1);
    return line;
}

Result Workspace::run(const QString& installer, const QString& status,
                      const std::optional<QString>& tmpdir,
                      const std::function<void()>& inChild) const {
    auto environment = QProcessEnvironment::systemEnvironment();
    // An optional holding a null QString removes TMPDIR; an empty but non-null string sets it to
    // empty; no value at all uses tmp().
    if (tmpdir && tmpdir->isNull())
        environment.remove("TMPDIR");
    else
        environment.insert("TMPDIR", tmpdir.value_or(tmp()));
    environment.insert("BOOTPACK_TEST_OUT", out());
    environment.insert("BOOTPACK_TEST_STATUS", status);
    QProcess process;
    process.setProcessEnvironment(environment);
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(installer, {});
    return finished(process);
}

QString Workspace::packed(const QByteArray& program, const QByteArray& package) const {
    writeFile(path("program"), program);
    writeFile(path("package"), package);
    // Times are set before packing so the tool sees them on its input files.
    setModificationNs(path("program"), packedTime1);
    setModificationNs(path("package"), packedTime2);
    QString installer = path("installer");
    Result result =
        pack({"--title", title, "--folder", folder, "--name1", name1, "--name2", name2,
              QStringLiteral(BOOTPACK_EXE), path("program"), path("package"), installer});
    if (result.status != 0)
        qWarning("packing failed: %s", qPrintable(result.errors));
    return installer;
}

QStringList entries(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace bootpack_test
