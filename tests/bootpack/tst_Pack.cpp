/*
 * Tests bootpack-pack, which concatenates a launcher, a program file and a package into one
 * output. The payload is followed by zero padding up to a 128-byte boundary and an anchor record:
 * a 44-byte fixed part between two magic values, then four zero-terminated UTF-16LE strings.
 * Inputs creates the three inputs with fixed modification times and predicts where the anchor
 * lands. writesLayout parses the output with readAnchorRecord and readString. The other tests
 * cover the help text, generated defaults, argument refusals with status 2 or 1, and an output
 * path that names one of the inputs.
 */
#include "BootpackKit.h"
#include "common/TestRegistry.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QtEndian>

using namespace bootpack_test;

namespace {

// Reads the zero-terminated UTF-16LE string at `pos` and moves past it.
QString readString(const QByteArray& bytes, qsizetype& pos) {
    QString text;
    // Stops once fewer than two bytes remain, so a string with no terminator yields
    // "<unterminated>", which never equals expected text.
    for (; pos + 2 <= bytes.size(); pos += 2) {
        auto unit = qFromLittleEndian<quint16>(bytes.constData() + pos);
        if (unit == 0) {
            pos += 2;
            return text;
        }
        // Surrogate halves are appended one unit at a time, so a pair such as the emoji in the
        // title reassembles into one character.
        text += QChar(unit);
    }
    return "<unterminated>";
}

struct Inputs {
    Workspace ws;
    // The sizes add up to 6333, which is not a multiple of 128, so the output needs padding; each
    // input uses its own seed so that the contents differ.
    QByteArray launcher = randomBytes(1000, 8);
    QByteArray program = randomBytes(333, 9);
    QByteArray package = randomBytes(5000, 10);

    Inputs() {
        writeFile(ws.path("launcher"), launcher);
        // Owner read and execute only, so the output's permissions can be checked as these plus
        // owner write.
        QFile::setPermissions(ws.path("launcher"), QFile::ReadOwner | QFile::ExeOwner);
        writeFile(ws.path("setup.sh"), program);
        writeFile(ws.path("data.pkg"), package);
        setModificationNs(ws.path("setup.sh"), packedTime1);
        setModificationNs(ws.path("data.pkg"), packedTime2);
    }
    // Where the anchor goes: the first 128-byte boundary after the payload.
    qsizetype anchorAt() const {
        // Rounds up to a multiple of 128: 6333 + 127 = 6460, and 6460 / 128 * 128 = 6400.
        return (launcher.size() + program.size() + package.size() + 127) / 128 * 128;
    }
    QStringList files() const {
        // Positional arguments in the order the tool takes them: launcher, file 1, file 2, output.
        return {ws.path("launcher"), ws.path("setup.sh"), ws.path("data.pkg"), ws.path("output")};
    }
};

} // namespace

class TestPack : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void help() {
        Result result = pack({"--help"});
        QCOMPARE(result.status, 0);
        QVERIFY(result.output.startsWith("Usage: bootpack-pack"));
        for (const char* option : {"--title", "--folder", "--name1", "--name2"})
            QVERIFY2(result.output.contains(option), option);
    }

    // Checks the output byte by byte against the documented layout.
    void writesLayout() {
        Inputs in;
        const QString emojiTitle = QStringLiteral("インストーラー \U0001F3A8");
        Result result = pack(QStringList{"--title", emojiTitle, "--folder", folder, "--name1",
                                         name1, "--name2", name2} +
                             in.files());
        QCOMPARE(result.errors, QString());
        QCOMPARE(result.status, 0);

        const QByteArray out = readAll(in.ws.path("output"));
        const qsizetype end = in.launcher.size() + in.program.size() + in.package.size();
        const qsizetype at = in.anchorAt();
        QVERIFY(at > end); // the sizes are chosen to need padding
        QCOMPARE(out.left(in.launcher.size()), in.launcher);
        QCOMPARE(out.mid(in.launcher.size(), in.program.size()), in.program);
        QCOMPARE(out.mid(in.launcher.size() + in.program.size(), in.package.size()), in.package);
        // The 67 padding bytes between the payload end and the anchor are all zero.
        QCOMPARE(out.mid(end, at - end), QByteArray(at - end, '\0'));
        QCOMPARE(qFromLittleEndian<quint32>(out.constData() + at), firstMagic);
        QCOMPARE(qFromLittleEndian<quint32>(out.constData() + at + 40), secondMagic);

        const AnchorFields fields = readAnchorRecord(out, at);
        // The program follows the launcher directly, so the payload start and offset1 are both the
        // launcher size.
        QCOMPARE(fields.payloadStart, quint32(in.launcher.size()));
        QCOMPARE(fields.offset1, quint32(in.launcher.size()));
        QCOMPARE(fields.size1, quint32(in.program.size()));
        QCOMPARE(fields.offset2, quint32(in.launcher.size() + in.program.size()));
        QCOMPARE(fields.size2, quint32(in.package.size()));
        QCOMPARE(fields.time1, fileTimeFromUnixNs(packedTime1));
        QCOMPARE(fields.time2, fileTimeFromUnixNs(packedTime2));

        // The strings start after the 44-byte fixed part, and pos must end exactly at the file
        // end, so nothing follows the last name.
        qsizetype pos = at + 44;
        for (const QString& expected : {emojiTitle, folder, name1, name2})
            QCOMPARE(readString(out, pos), expected);
        QCOMPARE(pos, out.size());
        // The launcher's permissions, and writable so that it can be packed again.
        QCOMPARE(QFile::permissions(in.ws.path("output")) & 0x7077, // owner, group, others
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Without --folder or names, the tool takes the input file names and a fresh braced,
    // upper-case version 4 GUID for the folder, different on each run.
    void defaultNames() {
        Inputs in;
        QCOMPARE(pack(QStringList{"--title", "T"} + in.files()).status, 0);
        const QByteArray first = readAll(in.ws.path("output"));
        QCOMPARE(pack(QStringList{"--title", "T"} + in.files()).status, 0);
        const QByteArray second = readAll(in.ws.path("output"));

        qsizetype pos = in.anchorAt() + 44;
        // Both outputs come from inputs of the same sizes, so their strings start at the same
        // offset.
        qsizetype other = pos;
        QCOMPARE(readString(first, pos), QString("T"));
        const QString folderName = readString(first, pos);
        static const QRegularExpression guid(
            "^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$");
        QVERIFY2(guid.match(folderName).hasMatch(), qPrintable(folderName));
        QCOMPARE(readString(first, pos), QString("setup.sh"));
        QCOMPARE(readString(first, pos), QString("data.pkg"));
        QCOMPARE(pos, first.size());

        // Skips the title, so that the next read gets the second run's folder.
        readString(second, other);
        QVERIFY(readString(second, other) != folderName);
    }

    void refuses_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        // L, 1, 2 and O stand for the launcher, the payload files and the output.
        const QStringList files = {"L", "1", "2", "O"};
        const QStringList titled = QStringList{"--title", "T"} + files;
        // Usage errors (a missing or unknown option, a wrong file count) exit with 2; rejected
        // values and unusable files exit with 1.
        QTest::newRow("no title") << files << 2;
        QTest::newRow("title without value") << QStringList{"L", "1", "2", "O", "--title"} << 2;
        QTest::newRow("unknown option") << QStringList{"--verbose"} + titled << 2;
        QTest::newRow("three files") << QStringList{"--title", "T", "L", "1", "2"} << 2;
        QTest::newRow("folder ..") << QStringList{"--folder", ".."} + titled << 1;
        QTest::newRow("file 1 name with a slash") << QStringList{"--name1", "a/b"} + titled << 1;
        QTest::newRow("file 2 name ending in a space")
            << QStringList{"--name2", "x "} + titled << 1;
        QTest::newRow("missing payload file")
            << QStringList{"--title", "T", "L", "1", "missing", "O"} << 1;
        QTest::newRow("empty launcher") << QStringList{"--title", "T", "empty", "1", "2", "O"} << 1;
        // 70,000 characters take 140,000 UTF-16 bytes, more than the launcher's 128 KiB scan
        // window, so such an anchor could never be found.
        QTest::newRow("title too long to be found")
            << QStringList{"--title", QString(70'000, 'x')} + files << 1;
    }
    void refuses() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        Inputs in;
        writeFile(in.ws.path("empty"), {});
        const QMap<QString, QString> placeholders = {
            {"L", in.ws.path("launcher")},  {"1", in.ws.path("setup.sh")},
            {"2", in.ws.path("data.pkg")},  {"O", in.ws.path("output")},
            {"empty", in.ws.path("empty")}, {"missing", in.ws.path("missing")}};
        // Arguments that are not placeholders, such as options and their values, pass through
        // unchanged.
        for (QString& argument : arguments)
            argument = placeholders.value(argument, argument);
        Result result = pack(arguments);

        QCOMPARE(result.status, status);
        QVERIFY2(result.errors.startsWith("bootpack-pack: "), qPrintable(result.errors));
        // A refusal never leaves an output file behind.
        QVERIFY(!QFile::exists(in.ws.path("output")));
    }

    void keepsInputsWhenOutputIsOne_data() {
        QTest::addColumn<int>("input");
        QTest::newRow("launcher") << 0;
        QTest::newRow("file 1") << 1;
        QTest::newRow("file 2") << 2;
    }
    void keepsInputsWhenOutputIsOne() {
        QFETCH(int, input);
        Inputs in;
        QStringList files = in.files();
        // Sets the output path to one of the inputs; the tool must refuse with status 1 and leave
        // that input's bytes unchanged.
        files[3] = files[input];
        const QByteArray before = readAll(files[input]);
        Result result = pack(QStringList{"--title", "T"} + files);

        QCOMPARE(result.status, 1);
        QVERIFY(result.errors.startsWith("bootpack-pack: "));
        QCOMPARE(readAll(files[input]), before);
    }
};

VITRELLE_TEST(TestPack);
#include "tst_Pack.moc"
