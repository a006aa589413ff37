/*
 * Tests the project archive format by storing layer lists and undo buffers as bytes and reading
 * them back through the fixtures' Stored and LoadFailure helpers. A fresh cache manager, whose
 * picture store the image records point into, is made before each test and dropped after it. The
 * tests cover the exact bytes of a fresh project and round trips with and without embedded
 * pictures. They also cover fields that are never written, older record versions built byte by
 * byte, and input that must be rejected with a given archive cause. The last test feeds every
 * truncation and many randomly damaged copies of a full project to the reader.
 */
#include "ArchiveFixtures.h"
#include "common/LayerFixtures.h"
#include "common/TestRegistry.h"

#include "imaging/CacheMan.h"
#include "model/ProjectRecords.h"
#include "model/UndoBuffer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using fixtures::Fill;
using fixtures::Hex;
using fixtures::LoadFailure;
using fixtures::Stored;

using RecordWriter = std::function<void(CArchive&)>;
Q_DECLARE_METATYPE(RecordWriter)

namespace {

// The exact bytes a fresh undo buffer stores, 61 in all; the rejection rows below patch single
// bytes of it at fixed offsets.
const QByteArray freshProject = Hex("8D0000 360100 01000000 00000000 3D0100 "
                                    "00000000000000000000000000000000 330000 01 00000000 "
                                    "00000000 00000000 0000 00 00 00000000 00000000");

// A base record of version 1.
void WriteBase(CArchive& ar, int x, int y, int w, int h) {
    // Version 1 carries only the four ints; the version-0 row in olderVersions adds five more
    // bytes after them.
    ar.WriteHeader(0x3D, 1);
    ar.WriteI32(x);
    ar.WriteI32(y);
    ar.WriteI32(w);
    ar.WriteI32(h);
}

// Reads one layer record of the given type; false when the read fails.
bool ReadLayerBack(int type, const QByteArray& bytes, LayerPtr& layer, const CacheManPtr& cacheMan,
                   bool internal) {
    // The layer is created empty for the type and then reads its record into itself; layer stays
    // set even when the read fails.
    layer = CreateLayer(type, cacheMan);
    return !LoadFailure(bytes, [&](CArchive& ar) { layer->SerializeRecord(ar, internal); });
}

} // namespace

class TestProjectRecords : public QObject {
    Q_OBJECT

    CacheManPtr cacheMan;

    // Puts bytes into the store as a picture file and returns its key.
    QString StorePicture(const QByteArray& content) {
        const QString key = *cacheMan->GetStore().NewFileName();
        QFile file(*cacheMan->GetStore().FullPath(key));
        // A failed or short write stops the run, since later comparisons would otherwise test the
        // wrong bytes.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write a store file");
        return key;
    }

    QByteArray StoredContent(const QString& key) {
        QFile file(*cacheMan->GetStore().FullPath(key));
        // An unreadable file reads as empty, which then fails the content comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A project with every kind of layer, a selection and a pivot.
    LayerListPtr RichList() {
        // The values are non-default: non-ASCII names, negative positions and an unsorted
        // selection, so a field that is dropped or misread shows in the comparison.
        auto list = std::make_shared<CKLayerList>(cacheMan);
        auto canvas = list->Canvas();
        canvas->autoSize = false;
        canvas->fixedWidth = 640;
        canvas->fixedHeight = 480;
        canvas->color = 0xFF102030;
        auto image = fixtures::Image(40, 30, -5, 7, 1.5f);
        image->cacheMan = cacheMan;
        image->name = QStringLiteral("写真.png");
        // These bytes are no valid picture; reading must carry them over without decoding them.
        image->imageKey = StorePicture("not decoded while reading");
        image->interpolate = true;
        image->opacity = 42.5f;
        image->rotation = -1234.5f;
        image->flipHorizontal = true;
        image->negative = true;
        image->hasPivot = true;
        image->layerPivotX = 3.25f;
        image->layerPivotY = -1;
        list->layers.push_back(image);
        auto ellipse = Fill(1, 2, 3, 4, QStringLiteral("円"));
        ellipse->ellipse = true;
        ellipse->color = 0x7F00FF00;
        list->layers.push_back(ellipse);
        list->selection = {2, 0};
        list->pivotMode = true;
        list->pivotPlaced = true;
        list->pivotX = 12.5f;
        list->pivotY = -3;
        return list;
    }

    LayerListPtr ReadList(const QByteArray& bytes, bool internal,
                          std::optional<CArchiveException::Cause>* failure = nullptr) {
        // On failure the cause goes to failure when it is given and the list is discarded, so a
        // null result means the read failed.
        auto list = std::make_shared<CKLayerList>(cacheMan);
        const auto cause =
            LoadFailure(bytes, [&](CArchive& ar) { list->SerializeList(ar, internal); });
        if (failure)
            *failure = cause;
        return cause ? nullptr : list;
    }

private Q_SLOTS:
    // A new cache manager per test keeps one test's store files and budget use out of the next.
    void init() { cacheMan = std::make_shared<CCacheMan>(CCacheMan::BudgetFromMegabytes(16)); }
    void cleanup() { cacheMan.reset(); }

    void freshProjectIsSixtyOneBytes() {
        CUndoBuffer undo(cacheMan);
        undo.Reset(std::make_shared<CKLayerList>(cacheMan));
        const QByteArray bytes = Stored([&](CArchive& ar) { undo.SerializeUndo(ar); });
        // Both the size and every byte are fixed, so any change to what a fresh project writes
        // shows up here.
        QCOMPARE(bytes.size(), 61);
        QCOMPARE(bytes, freshProject);
    }

    void freshProjectReadsBack() {
        CUndoBuffer undo(cacheMan);
        // Reading it back yields one undo state, not modified, holding just a canvas equal to a
        // freshly made one.
        QVERIFY(!LoadFailure(freshProject, [&](CArchive& ar) { undo.SerializeUndo(ar); }));
        QCOMPARE(int(undo.states.size()), 1);
        QVERIFY(!undo.IsModified());
        const CKLayerList& list = *undo.Current();
        QCOMPARE(list.Count(), 1);
        QVERIFY(list.layers[0]->Equals(*CreateLayer(LayerTypeCanvas, nullptr)));
        QCOMPARE(list.GetCanvasSize(), QSize(100, 100));
    }

    void storingMarksTheSnapshotSaved() {
        CUndoBuffer undo(cacheMan);
        undo.Reset(std::make_shared<CKLayerList>(cacheMan));
        // Pushing a state marks the buffer modified, and storing it clears that mark.
        undo.PushState();
        QVERIFY(undo.IsModified());
        Stored([&](CArchive& ar) { undo.SerializeUndo(ar); });
        QVERIFY(!undo.IsModified());
    }

    // Everything saved comes back equal, and the picture's bytes land in a new
    // store file of the reading document.
    void roundTrip_data() {
        QTest::addColumn<bool>("internal");
        QTest::newRow("self-contained") << false;
        QTest::newRow("internal") << true;
    }
    void roundTrip() {
        QFETCH(bool, internal);
        const LayerListPtr list = RichList();
        const QByteArray bytes = Stored([&](CArchive& ar) { list->SerializeList(ar, internal); });
        const LayerListPtr read = ReadList(bytes, internal);
        QVERIFY(read);
        QCOMPARE(read->Count(), list->Count());
        const auto original = std::static_pointer_cast<CKLayerI>(list->layers[1]);
        const auto copy = std::static_pointer_cast<CKLayerI>(read->layers[1]);
        // Internal records keep the store key, so the picture layer is equal as it is.
        // Self-contained records embed the bytes, which the reader writes to a new store file
        // under a new key. The key is therefore copied back before the field-by-field comparison.
        if (internal) {
            QVERIFY(copy->Equals(*original)); // the same key
        } else {
            QVERIFY(copy->imageKey != original->imageKey);
            QCOMPARE(StoredContent(copy->imageKey), StoredContent(original->imageKey));
            copy->imageKey = original->imageKey;
        }
        for (int i = 0; i < list->Count(); ++i)
            QVERIFY2(read->layers[i]->Equals(*list->layers[i]), qPrintable(QString::number(i)));
        QVERIFY(copy->hasPivot);
        QCOMPARE(copy->layerPivotX, 3.25f);
        QCOMPARE(copy->layerPivotY, -1.0f);
        // The selection comes back in its stored order, 2 then 0.
        QCOMPARE(read->selection, list->selection);
        QVERIFY(read->pivotMode && read->pivotPlaced);
        QCOMPARE(read->pivotX, 12.5f);
        QCOMPARE(read->pivotY, -3.0f);
    }

    void transientFieldsAreNotWritten() {
        const LayerListPtr list = RichList();
        const QByteArray before = Stored([&](CArchive& ar) { list->SerializeList(ar, true); });
        auto image = std::static_pointer_cast<CKLayerI>(list->layers[1]);
        // These fields are changed only after the first store; identical bytes show that none of
        // them is written.
        image->BeginPendingGeometry();
        image->pendingX = 77;
        image->positionUndetermined = true;
        image->renderMark = true;
        list->Canvas()->pendingResize = true;
        list->listTopIndex = 9;
        QCOMPARE(Stored([&](CArchive& ar) { list->SerializeList(ar, true); }), before);
    }

    // Older record versions, crafted byte by byte, read as current records.
    void olderVersions_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<RecordWriter>("old");
        QTest::addColumn<RecordWriter>("current");

        // Version 1 of the second record has four spare bytes after the name, which reading skips;
        // version 0 has none. Both must read as version 2.
        QTest::newRow("fill v1 with 4 spare bytes = v2") << 2 << RecordWriter([](CArchive& ar) {
            WriteBase(ar, 1, 2, 3, 4);
            ar.WriteHeader(0x9E, 1);
            ar.WriteColor(0x11223344);
            ar.WriteBool(true);
            ar.WriteString(QStringLiteral("n"));
            ar.WriteU32(0xDEADBEEF);
        }) << RecordWriter([](CArchive& ar) {
            WriteBase(ar, 1, 2, 3, 4);
            ar.WriteHeader(0x9E, 2);
            ar.WriteColor(0x11223344);
            ar.WriteBool(true);
            ar.WriteString(QStringLiteral("n"));
        });
        QTest::newRow("fill v0 has no spare bytes") << 2 << RecordWriter([](CArchive& ar) {
            WriteBase(ar, 1, 2, 3, 4);
            ar.WriteHeader(0x9E, 0);
            ar.WriteColor(0x11223344);
            ar.WriteBool(false);
            ar.WriteString(QString());
        }) << RecordWriter([](CArchive& ar) {
            WriteBase(ar, 1, 2, 3, 4);
            ar.WriteHeader(0x9E, 2);
            ar.WriteColor(0x11223344);
            ar.WriteBool(false);
            ar.WriteString(QString());
        });
        // In a version-0 base record, five spare bytes, one and then four, follow the four ints
        // and are skipped; the record after the base is written the same way in both.
        QTest::newRow("base v0 with 5 spare bytes") << 0 << RecordWriter([](CArchive& ar) {
            ar.WriteHeader(0x3D, 0);
            for (int v : {9, 8, 7, 6})
                ar.WriteI32(v);
            ar.WriteU8(0xAA);
            ar.WriteU32(0xBBBBBBBB);
            ar.WriteHeader(0x33, 0);
            ar.WriteBool(false);
            ar.WriteI32(5);
            ar.WriteI32(6);
            ar.WriteColor(0xFFFFFFFF);
        }) << RecordWriter([](CArchive& ar) {
            WriteBase(ar, 9, 8, 7, 6);
            ar.WriteHeader(0x33, 0);
            ar.WriteBool(false);
            ar.WriteI32(5);
            ar.WriteI32(6);
            ar.WriteColor(0xFFFFFFFF);
        });
        // Version 0 derives the scales from the stored size.
        const auto imageV5 = [](float sx, float sy, float rotation, bool flipV, bool negative,
                                bool pivot) {
            // Builds a version-5 image record on a 50 by 30 base with its other fields fixed, so
            // the rows differ only in scales, rotation, the first flip, negative and pivot.
            return RecordWriter([=](CArchive& ar) {
                WriteBase(ar, 0, 0, 50, 30);
                ar.WriteHeader(0x4D, 5);
                ar.WriteString(QStringLiteral("a.png"));
                ar.WriteString(QStringLiteral("TMP00003"));
                ar.WriteI32(100);
                ar.WriteI32(0);
                ar.WriteF32(sx);
                ar.WriteF32(sy);
                ar.WriteBool(true);
                ar.WriteF32(80);
                ar.WriteF32(rotation);
                ar.WriteBool(flipV);
                ar.WriteBool(false);
                ar.WriteBool(negative);
                ar.WriteBool(pivot);
                ar.WriteF32(pivot ? 2.0f : 0.0f);
                ar.WriteF32(pivot ? 3.0f : 0.0f);
            });
        };
        // Builds the same record at an older version: scales appear from version 1, a spare byte
        // up to version 1, rotation and two flips from version 3, and a pivot from version 4.
        const auto imageOld = [](uint16_t version) {
            return RecordWriter([=](CArchive& ar) {
                WriteBase(ar, 0, 0, 50, 30);
                ar.WriteHeader(0x4D, version);
                ar.WriteString(QStringLiteral("a.png"));
                ar.WriteString(QStringLiteral("TMP00003"));
                ar.WriteI32(100);
                ar.WriteI32(0);
                if (version >= 1) {
                    ar.WriteF32(0.25f);
                    ar.WriteF32(2.0f);
                }
                ar.WriteBool(true);
                ar.WriteF32(80);
                if (version <= 1)
                    ar.WriteU8(0x5A);
                if (version >= 3) {
                    ar.WriteF32(9000);
                    ar.WriteBool(true);
                    ar.WriteBool(false);
                }
                if (version >= 4) {
                    ar.WriteBool(true);
                    ar.WriteF32(2);
                    ar.WriteF32(3);
                }
            });
        };
        // Version 0 stores no scales. The stored width 50 over the natural width 100 gives 0.5,
        // and the natural height of 0 gives 1 rather than a division by zero.
        QTest::newRow("image v0: scales from the size, 1 for a zero natural size")
            << 1 << imageOld(0) << imageV5(0.5f, 1.0f, 0, false, false, false);
        QTest::newRow("image v1") << 1 << imageOld(1) << imageV5(0.25f, 2, 0, false, false, false);
        QTest::newRow("image v2") << 1 << imageOld(2) << imageV5(0.25f, 2, 0, false, false, false);
        // From version 3 the stored rotation 9000 and the first flip are set, while negative stays
        // off; the pivot 2, 3 appears only in version 4.
        QTest::newRow("image v3") << 1 << imageOld(3)
                                  << imageV5(0.25f, 2, 9000, true, false, false);
        QTest::newRow("image v4") << 1 << imageOld(4) << imageV5(0.25f, 2, 9000, true, false, true);
    }
    void olderVersions() {
        QFETCH(int, type);
        QFETCH(RecordWriter, old);
        QFETCH(RecordWriter, current);
        LayerPtr fromOld;
        LayerPtr fromCurrent;
        QVERIFY(ReadLayerBack(type, Stored(old), fromOld, cacheMan, true));
        QVERIFY(ReadLayerBack(type, Stored(current), fromCurrent, cacheMan, true));
        // Pivot and negative are also compared on their own, besides going through Equals.
        QVERIFY(fromOld->Equals(*fromCurrent));
        QCOMPARE(fromOld->HasPivot(), fromCurrent->HasPivot());
        if (auto image = std::dynamic_pointer_cast<CKLayerI>(fromOld)) {
            auto expected = std::static_pointer_cast<CKLayerI>(fromCurrent);
            QCOMPARE(image->layerPivotX, expected->layerPivotX);
            QCOMPARE(image->negative, expected->negative);
        }
    }

    void listVersion0KeepsPivotDefaults() {
        // A version-0 list record has no pivot fields, so both flags keep their defaults, while
        // the single-canvas list and its selection of 0 still read.
        const QByteArray bytes = Stored([](CArchive& ar) {
            ar.WriteHeader(0x36, 0);
            ar.WriteI32(1);
            ar.WriteI32(0);
            WriteBase(ar, 0, 0, 0, 0);
            ar.WriteHeader(0x33, 0);
            ar.WriteBool(true);
            ar.WriteI32(0);
            ar.WriteI32(0);
            ar.WriteColor(0);
            ar.WriteCount(1);
            ar.WriteU32(0);
        });
        const LayerListPtr list = ReadList(bytes, false);
        QVERIFY(list);
        QVERIFY(!list->pivotMode && !list->pivotPlaced);
        QCOMPARE(list->selection, std::vector<uint32_t>{0});
    }

    void selectionPastTheLayersIsDropped() {
        const LayerListPtr list = RichList();
        list->selection = {7, 1, 3, 0xFFFFFFFF, 2};
        // Indices past the last layer, here 7, 3 and 0xFFFFFFFF, are dropped on reading, and the
        // rest keep their order.
        const LayerListPtr read =
            ReadList(Stored([&](CArchive& ar) { list->SerializeList(ar, true); }), true);
        QVERIFY(read);
        QCOMPARE(read->selection, (std::vector<uint32_t>{1, 2}));
    }

    void rejected_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("cause");
        const int format = CArchiveException::Generic;
        const int end = CArchiveException::EndOfFile;
        QByteArray project = freshProject;
        // Each row patches one byte of the fresh project as its name says. Format faults give the
        // generic cause, and running out of bytes gives end of file.
        QTest::newRow("undo record version 1") << project.replace(1, 1, "\x01") << format;
        project = freshProject;
        QTest::newRow("list record version 2") << project.replace(4, 1, "\x02") << format;
        project = freshProject;
        QTest::newRow("canvas record version 1") << project.replace(34, 1, "\x01") << format;
        project = freshProject;
        QTest::newRow("wrong base tag") << project.replace(14, 1, "\x3E") << format;
        project = freshProject;
        QTest::newRow("unknown layer type") << project.replace(10, 1, "\x07") << format;
        project = freshProject;
        QTest::newRow("first layer is a fill") << project.replace(10, 1, "\x02") << format;
        project = freshProject;
        QTest::newRow("no layers")
            << project.replace(6, 1, "\x00") << format; // the canvas bytes become trailing data
        // 40 of the 61 bytes end inside a record, so the read runs out.
        QTest::newRow("truncated") << freshProject.left(40) << end;
        QTest::newRow("empty") << QByteArray() << end;

        // Two canvases.
        project = freshProject;
        // The canvas layer, type code and records, spans bytes 10 to 48.
        const QByteArray canvasLayer = freshProject.mid(10, 39);
        // The layer count becomes 2 and a copy of the canvas layer follows the first, so the
        // second layer is also a canvas, which is rejected.
        project.replace(6, 1, "\x02");
        project.insert(49, canvasLayer);
        QTest::newRow("second canvas") << project << format;

        // An image record of version 6.
        QTest::newRow("image record version 6") << Stored([](CArchive& ar) {
            ar.WriteHeader(0x8D, 0);
            ar.WriteHeader(0x36, 1);
            ar.WriteI32(2);
            ar.Write(freshProject.constData() + 10, 39); // type 0 and the canvas
            ar.WriteI32(1);
            WriteBase(ar, 0, 0, 1, 1);
            ar.WriteHeader(0xF8, 6);
        }) << format;
        QTest::newRow("embedded picture cut short") << Stored([](CArchive& ar) {
            ar.WriteHeader(0x8D, 0);
            ar.WriteHeader(0x36, 1);
            ar.WriteI32(2);
            ar.Write(freshProject.constData() + 10, 39);
            ar.WriteI32(1);
            WriteBase(ar, 0, 0, 1, 1);
            ar.WriteHeader(0xF8, 5);
            ar.WriteString(QString());
            for (int i = 0; i < 2; ++i)
                ar.WriteI32(1);
            for (int i = 0; i < 2; ++i)
                ar.WriteF32(1);
            ar.WriteBool(false);
            ar.WriteF32(100);
            ar.WriteF32(0);
            for (int i = 0; i < 4; ++i)
                ar.WriteBool(false);
            ar.WriteF32(0);
            ar.WriteF32(0);
            // The record states 1000 embedded bytes but only five follow; this is reported with
            // the generic cause, not end of file.
            ar.WriteU64(1000);
            ar.Write("short", 5);
        }) << format;
    }
    void rejected() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, cause);
        CUndoBuffer undo(cacheMan);
        const auto failure = LoadFailure(bytes, [&](CArchive& ar) { undo.SerializeUndo(ar); });
        QVERIFY(failure.has_value());
        QCOMPARE(int(*failure), cause);
    }

    // Every cut of a real project, and random damage with a fixed seed, either
    // reads or fails with an archive error: never a crash, a hang or a huge
    // allocation (the sanitizers watch the rest).
    void damagedProjectsFailCleanly() {
        CUndoBuffer source(cacheMan);
        source.Reset(RichList());
        const QByteArray project = Stored([&](CArchive& ar) { source.SerializeUndo(ar); });

        // With random damage only survival matters, so the result is ignored.
        const auto readsOrFails = [&](const QByteArray& bytes) {
            CUndoBuffer undo(cacheMan);
            LoadFailure(bytes, [&](CArchive& ar) { undo.SerializeUndo(ar); });
        };
        int failures = 0;
        for (int length = 0; length < project.size(); ++length) {
            CUndoBuffer undo(cacheMan);
            failures += LoadFailure(project.left(length), [&](CArchive& ar) {
                            undo.SerializeUndo(ar);
                        }).has_value();
        }
        // Every proper prefix must fail, so the count of failures equals the number of lengths
        // tried.
        QCOMPARE(failures, int(project.size())); // no proper prefix is a whole project

        // A fixed seed makes every run damage the same bytes, so a failure can be repeated.
        QRandomGenerator random(20261216);
        for (int round = 0; round < 600; ++round) {
            QByteArray damaged = project;
            // Each round sets one to four bytes, at random positions, to random values.
            const int changes = 1 + random.bounded(4);
            for (int c = 0; c < changes; ++c)
                damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
            readsOrFails(damaged);
        }
    }
};

VITRELLE_TEST(TestProjectRecords);
#include "tst_ProjectRecords.moc"
