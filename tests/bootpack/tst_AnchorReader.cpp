/*
 * Tests findAnchor, scanWindowStart and isSafeName from the bootpack reader against windows built
 * in memory. anchorBlock writes a record and its terminated strings, windowWith places such blocks
 * at chosen offsets in a zero-filled window, and find hands the window to findAnchor with the file
 * offset of its first byte. An empty expected title means no anchor may be found; otherwise all
 * four strings are compared.
 */
#include "BootpackKit.h"
#include "bootpack/Anchor.h"
#include "bootpack/AnchorReader.h"
#include "common/TestRegistry.h"

#include <QTest>

using namespace bootpack_test;

namespace {

// A record followed by its strings.
QByteArray anchorBlock(const QStringList& strings, const AnchorFields& fields = {}) {
    QByteArray block = anchorRecord(fields);
    for (const QString& text : strings)
        block += utf16(text);
    return block;
}

// Each block overwrites as many bytes as it has, so the window keeps its size while blocks fit.
QByteArray windowWith(qsizetype size, const QList<std::pair<qsizetype, QByteArray>>& blocks) {
    QByteArray window(size, '\0');
    for (const auto& [at, block] : blocks)
        window.replace(at, block.size(), block);
    return window;
}

std::optional<bootpack::FoundAnchor> find(const QByteArray& window, quint32 windowStart) {
    // windowStart is the file offset of the window's first byte, which the rows below use for
    // 128-byte alignment.
    return bootpack::findAnchor(
        std::as_bytes(std::span(window.constData(), std::size_t(window.size()))), windowStart);
}

QString text(const std::u16string& string) {
    return QString::fromStdU16String(string);
}

} // namespace

class TestAnchorReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scanWindowStart_data() {
        QTest::addColumn<quint32>("fileSize");
        QTest::addColumn<quint32>("start");
        // The rows expect 0 up to a 0x20000-byte file and, beyond it, the excess rounded up to
        // 128: 0x20081 is 0x81 over, which rounds to 256.
        QTest::newRow("empty") << 0u << 0u;
        QTest::newRow("small") << 5000u << 0u;
        QTest::newRow("exactly the window") << 0x20000u << 0u;
        QTest::newRow("one byte more rounds up") << 0x20001u << 128u;
        QTest::newRow("one block more") << 0x20080u << 128u;
        QTest::newRow("a block and a byte") << 0x20081u << 256u;
        // 0xFFFFFFFF is 0xFFFDFFFF over, rounding to 0xFFFE0000 within 32 bits.
        QTest::newRow("largest file") << 0xFFFFFFFFu << 0xFFFE0000u;
    }
    void scanWindowStart() {
        QFETCH(quint32, fileSize);
        QFETCH(quint32, start);
        QCOMPARE(bootpack::scanWindowStart(fileSize), start);
    }

    void findAnchor_data() {
        QTest::addColumn<QByteArray>("window");
        QTest::addColumn<quint32>("windowStart");
        QTest::addColumn<QString>("title"); // empty: no anchor found
        const QStringList good = {"Title", "folder", "one", "two"};
        const QStringList other = {"Other", "folder", "one", "two"};
        const QStringList emptyTitle = {"", "folder", "one", "two"};
        const QStringList unsafe = {"Title", "..", "one", "two"};
        const QByteArray block = anchorBlock(good);

        QTest::newRow("on a boundary") << windowWith(1024, {{128, block}}) << 0u << "Title";
        // The same block at window offset 0 is refused at file offset 0 but found when windowStart
        // makes it file offset 128.
        QTest::newRow("at file offset 0") << windowWith(1024, {{0, block}}) << 0u << "";
        QTest::newRow("at window start later in the file")
            << windowWith(1024, {{0, block}}) << 128u << "Title";
        QTest::newRow("off a boundary") << windowWith(1024, {{192, block}}) << 0u << "";
        QTest::newRow("first of two")
            << windowWith(1024, {{128, block}, {512, anchorBlock(other)}}) << 0u << "Title";
        // An invalid record at the first boundary ends the search instead of letting the valid one
        // at 512 be found.
        QTest::newRow("damaged first hides second")
            << windowWith(1024, {{128, anchorBlock(emptyTitle)}, {512, block}}) << 0u << "";
        QTest::newRow("unsafe name") << windowWith(1024, {{128, anchorBlock(unsafe)}}) << 0u << "";
        QByteArray oneMagic = windowWith(1024, {{128, block}});
        // Byte 168 is the first byte of the little-endian second magic, 40 bytes into the record.
        oneMagic[128 + 40] = 0;
        QTest::newRow("second magic missing") << oneMagic << 0u << "";
        QTest::newRow("record cut short") << block.left(43) << 128u << "";
        // A whole record with no strings after it is refused, as is one a byte short.
        QTest::newRow("record ends the window") << block.left(44) << 128u << "";
        QTest::newRow("strings end the window") << block << 128u << "Title";
        // A trailing odd byte after complete strings does not stop the match.
        QTest::newRow("odd byte after the strings") << block + 'x' << 128u << "Title";
        // Removes the last string's two-byte terminator.
        QTest::newRow("last string unterminated") << block.chopped(2) << 128u << "";
        // U+0100 is stored as bytes 00 01, so a zero byte sits inside a unit; only a whole zero
        // unit may end a string.
        QTest::newRow("zero byte inside a unit")
            << anchorBlock({QStringLiteral("A\u0100B"), "folder", "one", "two"}) << 128u
            << QStringLiteral("A\u0100B");
    }
    void findAnchor() {
        QFETCH(QByteArray, window);
        QFETCH(quint32, windowStart);
        QFETCH(QString, title);
        auto found = find(window, windowStart);
        QCOMPARE(found.has_value(), !title.isEmpty());
        if (found) {
            QCOMPARE(text(found->title), title);
            QCOMPARE(text(found->folder), QString("folder"));
            QCOMPARE(text(found->file1), QString("one"));
            QCOMPARE(text(found->file2), QString("two"));
        }
    }

    void decodesRecord() {
        // Each field has its own byte pattern, so a swapped field or the wrong byte order shows up
        // in the comparisons.
        const AnchorFields fields{0x01020304, 0x1112131415161718, 0x2122232425262728, 0x31323334,
                                  0x41424344, 0x51525354,         0x61626364};
        // windowStart 256 places the record on a 128-byte boundary past offset 0.
        auto found = find(anchorBlock({"t", "f", "1", "2"}, fields), 256);
        QVERIFY(found);
        QCOMPARE(found->record.payloadStart, fields.payloadStart);
        QCOMPARE(found->record.file1.time, fields.time1);
        QCOMPARE(found->record.file2.time, fields.time2);
        QCOMPARE(found->record.file1.offset, fields.offset1);
        QCOMPARE(found->record.file1.size, fields.size1);
        QCOMPARE(found->record.file2.offset, fields.offset2);
        QCOMPARE(found->record.file2.size, fields.size2);
    }

    void safeName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("program") << "setup.exe" << true;
        QTest::newRow("braced GUID") << "{6B1D2E3F-0A4B-4C5D-8E6F-7A8B9C0D1E2F}" << true;
        QTest::newRow("Japanese") << QStringLiteral("パッケージ.msi") << true;
        // Leading dots and spaces are allowed; trailing ones are refused.
        QTest::newRow("leading dot and space") << " .hidden" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("three dots") << "..." << false;
        QTest::newRow("trailing dot") << "setup." << false;
        QTest::newRow("trailing space") << "setup " << false;
        // Separators, a drive prefix and control characters are refused wherever they appear.
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("absolute") << "/etc" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("drive") << "C:setup" << false;
        QTest::newRow("control character") << "set\tup" << false;
    }
    void safeName() {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(bootpack::anchor::isSafeName(name.toStdU16String()), safe);
    }
};

VITRELLE_TEST(TestAnchorReader);
#include "tst_AnchorReader.moc"
