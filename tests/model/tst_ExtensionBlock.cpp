/*
 * Checks how hidden layers are stored. A project with nothing hidden is written exactly as before.
 * Hidden state goes into a trailing block after the layer list, which a list-only reader leaves
 * unread. The unnamed-namespace helpers write projects through CUndoBuffer, append hand-made
 * blocks of length-prefixed records, and read the bytes back as a layer list or a failure cause.
 * Each test gets a fresh CCacheMan from init, which cleanup drops. HiddenMarks turns a list into
 * one character per layer, canvas first, so expectations read as strings like 0101.
 */
#include "ArchiveFixtures.h"
#include "common/LayerFixtures.h"
#include "common/TestRegistry.h"

#include "imaging/CacheMan.h"
#include "model/ExtensionBlock.h"
#include "model/UndoBuffer.h"

#include <QFile>
#include <QTest>

using fixtures::Fill;
using fixtures::LoadFailure;
using fixtures::Stored;

using BlockWriter = std::function<void(CArchive&)>;
// Registered so a block-writing function can travel in a QTest data column and come back through
// QFETCH.
Q_DECLARE_METATYPE(BlockWriter)

namespace {

// A project of three fills after the canvas, none hidden.
LayerListPtr ThreeFills(const CacheManPtr& cacheMan) {
    // The list already holds the canvas at index 0 before the fills are pushed, so HiddenMarks of
    // this list has four characters, not three.
    auto list = std::make_shared<CKLayerList>(cacheMan);
    for (const char* name : {"A", "B", "C"})
        list->layers.push_back(Fill(1, 2, 3, 4, QString::fromLatin1(name)));
    list->selection = {2};
    return list;
}

// Reset makes list the buffer's current state; SerializeUndo then writes it, and Stored returns
// the bytes.
QByteArray ProjectBytes(const CacheManPtr& cacheMan, const LayerListPtr& list) {
    CUndoBuffer undo(cacheMan);
    undo.Reset(list);
    return Stored([&](CArchive& ar) { undo.SerializeUndo(ar); });
}

// The project's layers as a reader of today's program sees them, or nothing
// when the bytes do not read.
LayerListPtr ReadProject(const CacheManPtr& cacheMan, const QByteArray& bytes,
                         std::optional<CArchiveException::Cause>* failure = nullptr) {
    CUndoBuffer undo(cacheMan);
    const auto cause = LoadFailure(bytes, [&](CArchive& ar) { undo.SerializeUndo(ar); });
    if (failure)
        *failure = cause;
    // Current is consulted only when LoadFailure reported no cause; on any failure the caller gets
    // nullptr and, if it asked, the cause through failure.
    return cause ? nullptr : undo.Current();
}

// Which layers are hidden, as "0110" from the canvas on.
QString HiddenMarks(const CKLayerList& list) {
    QString marks;
    for (const LayerPtr& layer : list.layers)
        marks += layer->hidden ? u'1' : u'0';
    return marks;
}

// The project of ThreeFills followed by a block that write makes.
QByteArray WithBlock(const CacheManPtr& cacheMan, const BlockWriter& write) {
    // The block bytes go straight after the project bytes, where hiddenLayersFollowTheList shows a
    // writer puts its own block.
    return ProjectBytes(cacheMan, ThreeFills(cacheMan)) + Stored(write);
}

// Each record is kind and version, then a 32-bit payload length, then the payload. The length is
// what lets a reader step over kinds and trailing fields it does not know, as the readsBlocks rows
// expect.
void WriteRecord(CArchive& ar, uint8_t kind, uint16_t version, const QByteArray& payload) {
    ar.WriteHeader(kind, version);
    ar.WriteU32(uint32_t(payload.size()));
    ar.Write(payload.constData(), payload.size());
}

// A layer record payload: the layer index counted from the canvas at 0, then the flags, whose low
// bit hides the layer in the rows below. more stands for fields a later version appends.
QByteArray LayerState(uint32_t index, uint32_t flags, const QByteArray& more = {}) {
    return Stored([&](CArchive& ar) {
               ar.WriteU32(index);
               ar.WriteU32(flags);
           }) +
           more;
}

// Wraps body with header kind 0xE5 and a length prefix; 0xE5 is the byte hiddenLayersFollowTheList
// finds right after the list. The version lets rows try one a reader does not know.
BlockWriter Block(uint16_t version, const QByteArray& body) {
    return [=](CArchive& ar) {
        ar.WriteHeader(0xE5, version);
        ar.WriteU32(uint32_t(body.size()));
        ar.Write(body.constData(), body.size());
    };
}

QByteArray Records(const std::function<void(CArchive&)>& write) {
    return Stored(write);
}

} // namespace

class TestExtensionBlock : public QObject {
    Q_OBJECT

    CacheManPtr cacheMan;

private Q_SLOTS:
    // A 16 MB budget for each test; cleanup releases it so no cached picture carries into the next
    // test.
    void init() { cacheMan = std::make_shared<CCacheMan>(CCacheMan::BudgetFromMegabytes(16)); }
    void cleanup() { cacheMan.reset(); }

    // Projects the program wrote before the block existed (their pictures
    // embedded) are written again to the byte.
    void storedProjectsKeepTheirBytes_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("opaque") << "opaque.png.ovrelaproj";
        QTest::newRow("transparent") << "transparent.png.ovrelaproj";
    }
    void storedProjectsKeepTheirBytes() {
        QFETCH(QString, name);
        QFile file(QStringLiteral(STORED_PROJECTS_DIR "/") + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        const LayerListPtr list = ReadProject(cacheMan, stored);
        QVERIFY(list);
        // One 0 per layer: these files hold no block, so every layer reads as shown.
        QCOMPARE(HiddenMarks(*list), QString(list->Count(), u'0'));
        // Writing the read list again must match the file byte for byte, so a project with nothing
        // hidden gains no block.
        QCOMPARE(ProjectBytes(cacheMan, list), stored);
    }

    // A hidden layer adds the block after the list and changes nothing before it.
    void hiddenLayersFollowTheList() {
        const LayerListPtr list = ThreeFills(cacheMan);
        const QByteArray plain = ProjectBytes(cacheMan, list);
        // Index 1 is A and index 3 is C, since index 0 is the canvas.
        list->layers[1]->hidden = true;
        list->layers[3]->hidden = true;
        const QByteArray withHidden = ProjectBytes(cacheMan, list);
        QVERIFY(withHidden.size() > plain.size());
        // The block is only appended: the bytes up to the plain length are unchanged, and the next
        // byte is the block's header kind.
        QCOMPARE(withHidden.left(plain.size()), plain);
        QCOMPARE(uint8_t(withHidden.at(plain.size())), uint8_t(0xE5));

        const LayerListPtr read = ReadProject(cacheMan, withHidden);
        QVERIFY(read);
        QCOMPARE(HiddenMarks(*read), QStringLiteral("0101"));
        QCOMPARE(fixtures::Names(*read), QStringLiteral("ABC"));
    }

    // A reader that stops after the list, as every earlier one does, reads a
    // project with hidden layers without an error and shows every layer.
    void listOnlyReaderShowsEveryLayer() {
        const LayerListPtr list = ThreeFills(cacheMan);
        list->layers[2]->hidden = true;
        const QByteArray bytes = ProjectBytes(cacheMan, list);
        auto read = std::make_shared<CKLayerList>(cacheMan);
        bool consumedAll = true;
        QVERIFY(!LoadFailure(
            bytes,
            [&](CArchive& ar) {
                // Reads only the header and the list, as a program without block support would, so
                // the trailing block stays unread.
                ar.ReadHeader(0x8D, 0);
                read->SerializeList(ar, false);
            },
            &consumedAll));
        QVERIFY(!consumedAll); // the block is there, unread
        QCOMPARE(fixtures::Names(*read), QStringLiteral("ABC"));
        // Nothing came from the block, so B, hidden when written, comes back shown.
        QCOMPARE(HiddenMarks(*read), QStringLiteral("0000"));
    }

    void canvasIsNeverHidden() {
        const LayerListPtr list = ThreeFills(cacheMan);
        const QByteArray plain = ProjectBytes(cacheMan, list);
        list->layers[0]->hidden = true;
        // Hiding the canvas writes no block at all: the bytes equal the plain project's.
        QCOMPARE(ProjectBytes(cacheMan, list), plain);
    }

    // Blocks a later program may write, and damaged ones.
    void readsBlocks_data() {
        QTest::addColumn<BlockWriter>("block");
        QTest::addColumn<QString>("hidden"); // empty: the read fails with a format error

        // Index 2 with the low flag bit set hides B, the second fill.
        QTest::newRow("one hidden layer")
            << Block(0, Records([](CArchive& ar) { WriteRecord(ar, 0x4C, 0, LayerState(2, 1)); }))
            << "0010";
        // Kind 0x99 with version 4, and kind 0x50 with an empty payload, are stepped over by their
        // lengths. The 0x4C record between them still hides index 3.
        QTest::newRow("unknown record kinds are skipped")
            << Block(0, Records([](CArchive& ar) {
                         WriteRecord(ar, 0x99, 4, "state");
                         WriteRecord(ar, 0x4C, 0, LayerState(3, 1));
                         WriteRecord(ar, 0x50, 0, {});
                     }))
            << "0001";
        // Version 7, flag 0x80 and three extra bytes: index 1 and the low bit are still read, and
        // the rest is skipped.
        QTest::newRow("a newer layer record: known fields read, the rest skipped")
            << Block(0, Records([](CArchive& ar) {
                         WriteRecord(ar, 0x4C, 7, LayerState(1, 1 | 0x80, "\x01\x02\x03"));
                     }))
            << "0100";
        // Flags 6 lack the low bit, so layer 1 stays shown.
        QTest::newRow("flags a reader does not know change nothing")
            << Block(0, Records([](CArchive& ar) { WriteRecord(ar, 0x4C, 0, LayerState(1, 6)); }))
            << "0000";
        // The layers run from 0 to 3, so index 4 names none; the record is dropped without an
        // error.
        QTest::newRow("an index past the layers is dropped")
            << Block(0, Records([](CArchive& ar) { WriteRecord(ar, 0x4C, 0, LayerState(4, 1)); }))
            << "0000";
        QTest::newRow("the canvas stays shown")
            << Block(0, Records([](CArchive& ar) { WriteRecord(ar, 0x4C, 0, LayerState(0, 1)); }))
            << "0000";
        // Block version 1 is passed over whole, its layer record included, and the read still
        // succeeds.
        QTest::newRow("a newer block version is done without")
            << Block(1, Records([](CArchive& ar) { WriteRecord(ar, 0x4C, 0, LayerState(1, 1)); }))
            << "0000";
        // Two bytes that do not form a block: the project still reads, with every layer shown.
        QTest::newRow("other bytes after the list are ignored")
            << BlockWriter([](CArchive& ar) { ar.Write("\x12\x34", 2); }) << "0000";

        // Six bytes cannot hold both 32-bit fields, so the read fails.
        QTest::newRow("layer record too short")
            << Block(0, Records([](CArchive& ar) {
                         WriteRecord(ar, 0x4C, 0, LayerState(1, 1).left(6));
                     }))
            << QString();
        // The record claims 100 bytes, but only 8 follow inside the block.
        QTest::newRow("record longer than the block")
            << Block(0, Records([](CArchive& ar) {
                         ar.WriteHeader(0x4C, 0);
                         ar.WriteU32(100);
                         ar.Write(LayerState(1, 1).constData(), 8);
                     }))
            << QString();
        // The block claims 1000 bytes, and only 3 follow.
        QTest::newRow("block longer than the data") << BlockWriter([](CArchive& ar) {
            ar.WriteHeader(0xE5, 0);
            ar.WriteU32(1000);
            ar.Write("\x4C\x00\x00", 3);
        }) << QString();
    }
    void readsBlocks() {
        QFETCH(BlockWriter, block);
        QFETCH(QString, hidden);
        std::optional<CArchiveException::Cause> failure;
        const LayerListPtr read = ReadProject(cacheMan, WithBlock(cacheMan, block), &failure);
        // An empty expectation means the read must fail, and with the Generic cause, not any
        // other.
        if (hidden.isEmpty()) {
            QVERIFY(failure.has_value());
            QCOMPARE(*failure, CArchiveException::Generic);
            return;
        }
        QVERIFY(read);
        QCOMPARE(HiddenMarks(*read), hidden);
    }

    // The block a writer makes reads back through the functions alone too.
    void writesAndReadsLayerSets() {
        // A bare vector with no canvas: the block functions index whatever vector they are given
        // from 0.
        std::vector<LayerPtr> layers{Fill(0, 0, 1, 1), Fill(0, 0, 1, 1), Fill(0, 0, 1, 1)};
        layers[2]->hidden = true;
        QVERIFY(HasExtensionState(layers));
        const QByteArray bytes = Stored([&](CArchive& ar) { WriteExtensionBlock(ar, layers); });
        std::vector<LayerPtr> read{Fill(0, 0, 1, 1), Fill(0, 0, 1, 1), Fill(0, 0, 1, 1)};
        read[0]->hidden = true; // a reader starts from the defaults
        bool consumedAll = false;
        QVERIFY(!LoadFailure(
            bytes, [&](CArchive& ar) { ReadExtensionBlock(ar, read); }, &consumedAll));
        // The reader takes the whole block and no more.
        QVERIFY(consumedAll);
        // read[0] began hidden and ends shown, so reading sets the state of every layer, not only
        // of the layers the block names.
        QVERIFY(!read[0]->hidden && !read[1]->hidden && read[2]->hidden);

        layers[2]->hidden = false;
        // With nothing hidden there is no state to write, and the writer emits zero bytes rather
        // than an empty block.
        QVERIFY(!HasExtensionState(layers));
        QVERIFY(Stored([&](CArchive& ar) { WriteExtensionBlock(ar, layers); }).isEmpty());
    }

    // Hiding is part of each snapshot: undo brings the earlier state back.
    void hiddenTravelsWithClones() {
        const LayerListPtr list = ThreeFills(cacheMan);
        list->layers[1]->hidden = true;
        // soloActive is set as well, so the test also checks that list-level state is cloned.
        list->soloActive = true;
        const LayerListPtr copy = list->Clone();
        QCOMPARE(HiddenMarks(*copy), QStringLiteral("0100"));
        QVERIFY(copy->soloActive);
        // Changing the copy leaves the original hidden, so Clone gives each layer its own object.
        copy->layers[1]->hidden = false;
        QVERIFY(list->layers[1]->hidden);
    }
};

VITRELLE_TEST(TestExtensionBlock);
#include "tst_ExtensionBlock.moc"
