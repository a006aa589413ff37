/*
 * Tests the layer block exchange format. WriteLayerBlock turns the selected layers of a document's
 * current layer list into bytes. ReadLayerBlock turns those bytes back into layers bound to a
 * given cache manager, or returns a result that tests false when it refuses the block. Each test
 * builds an ExchangeDoc fixture, adds fills or pictures, selects layers by index, then round-trips
 * a block and checks positions, the canvas, picture bytes and hidden flags. Other tests check that
 * bad input is refused. The boolean given to both calls picks the internal or self-contained mode,
 * and a block reads back only in the mode it was written in.
 */
#include "ExchangeFixtures.h"
#include "common/TestRegistry.h"
#include "exchange/LayerBlock.h"
#include "model/Archive.h"
#include "model/KLayerC.h"
#include "model/ProjectRecords.h"

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace fixtures;

namespace {

// Returns the whole file the store holds for key, or an empty array when the store finds none (the
// empty path then fails to open) or the file cannot be read, so two results compare picture
// contents across stores.
QByteArray FileBytes(const std::shared_ptr<CCacheMan>& cacheMan, const QString& key) {
    QFile file(cacheMan->GetStore().FindFile(key).value_or(QString()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLayerBlock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The selected layers sit at (30,40) and (10,50), so their top-left corner is (10,40);
    // subtracting it gives A (20,0) and B (0,10), which is what the checks below expect.
    void blockStartsAtTheOrigin() {
        ExchangeDoc source;
        source.AddFill(30, 40, 5, 5, "A");
        source.AddFill(10, 50, 5, 5, "B");
        source.Select({1, 2});
        const QByteArray block = WriteLayerBlock(*source.doc.Current(), false);
        const auto layers = ReadLayerBlock(block, source.doc.cacheMan, false);
        QVERIFY(layers && layers->size() == 2);
        // Front to back: B, then A.
        QCOMPARE(QPoint(layers->at(0)->x, layers->at(0)->y), QPoint(0, 10));
        QCOMPARE(QPoint(layers->at(1)->x, layers->at(1)->y), QPoint(20, 0));
        // The document keeps its positions.
        QCOMPARE(source.doc.Current()->layers[1]->x, 30);
        QCOMPARE(source.doc.Current()->layers[2]->y, 50);
    }

    // The canvas, index 0, is selected together with A; it comes out last, keeps its color, and A
    // still lands at (0,0).
    void canvasTravelsUnchanged() {
        ExchangeDoc source;
        source.AddFill(30, 40, 5, 5, "A");
        auto canvas = source.doc.Current()->Canvas();
        canvas->color = 0xff102030;
        source.Select({1, 0});
        const auto layers = ReadLayerBlock(WriteLayerBlock(*source.doc.Current(), false),
                                           source.doc.cacheMan, false);
        QVERIFY(layers && layers->size() == 2);
        QCOMPARE(layers->at(1)->GetType(), int(LayerTypeCanvas));
        // The static cast relies on the type check just above.
        QCOMPARE(std::static_pointer_cast<CKLayerC>(layers->at(1))->color, 0xff102030u);
        QCOMPARE(QPoint(layers->at(0)->x, layers->at(0)->y), QPoint(0, 0));
    }

    // A self-contained block carries the picture's bytes into another store.
    void selfContainedCarriesPictures() {
        // Reading into a second fixture must write a new file into that fixture's store with the
        // same bytes, bind the copy to its cache manager, keep the natural size and leave the
        // image loadable there.
        ExchangeDoc source;
        const ImageLayerPtr image = source.AddImage(5, 6, ExchangeDoc::Picture(7, 3, 0xff00ff00));
        source.Select({1});
        const QByteArray block = WriteLayerBlock(*source.doc.Current(), false);

        ExchangeDoc other;
        const auto layers = ReadLayerBlock(block, other.doc.cacheMan, false);
        QVERIFY(layers && layers->size() == 1);
        const auto copy = std::dynamic_pointer_cast<CKLayerI>(layers->front());
        QVERIFY(copy);
        QCOMPARE(copy->cacheMan, other.doc.cacheMan);
        QCOMPARE(FileBytes(other.doc.cacheMan, copy->imageKey),
                 FileBytes(source.doc.cacheMan, image->imageKey));
        QCOMPARE(QSize(copy->naturalWidth, copy->naturalHeight), QSize(7, 3));
        QVERIFY(other.doc.cacheMan->GetImage(copy->imageKey));
    }

    // An internal block is taken back only by the store that wrote it.
    void internalBlockNeedsItsOwnStore() {
        ExchangeDoc source;
        const ImageLayerPtr image = source.AddImage(0, 0, ExchangeDoc::Picture(2, 2, 0xffff0000));
        source.Select({1});
        const QByteArray block = WriteLayerBlock(*source.doc.Current(), true);

        // Read back by the store that wrote it, the layer keeps the very same image key.
        const auto same = ReadLayerBlock(block, source.doc.cacheMan, true);
        QVERIFY(same && same->size() == 1);
        QCOMPARE(std::static_pointer_cast<CKLayerI>(same->front())->imageKey, image->imageKey);

        ExchangeDoc other;
        // A different fixture's store has its own identity folder, so the same bytes are refused.
        QVERIFY(!ReadLayerBlock(block, other.doc.cacheMan, true));
        // Read in the other mode, a block is no block at all.
        QVERIFY(!ReadLayerBlock(block, source.doc.cacheMan, false));
        QVERIFY(!ReadLayerBlock(WriteLayerBlock(*source.doc.Current(), false), source.doc.cacheMan,
                                true));
    }

    // The internal block embeds the store identity's folder path as UTF-16, and changing the case
    // of one letter in it must make the read fail, so the comparison is case-sensitive.
    void identityIsComparedExactly() {
        ExchangeDoc source;
        source.AddFill(0, 0, 1, 1, "A");
        source.Select({1});
        QByteArray block = WriteLayerBlock(*source.doc.Current(), true);
        const QString folder = source.doc.cacheMan->GetStore().GetIdentity()->folder;
        // The folder's name ends in "TMPnnnnn": change the case of its "T".
        const QByteArray utf16(reinterpret_cast<const char*>(folder.utf16()), folder.size() * 2);
        const qsizetype at = block.indexOf(utf16);
        // A match above zero also proves the path is not the first thing in the block.
        QVERIFY(at > 0);
        // Doubling the character index of "TMP" gives the byte offset of its first UTF-16 unit,
        // and 't' is written into that unit's first byte.
        const qsizetype t = at + (folder.lastIndexOf(QStringLiteral("TMP")) * 2);
        block[t] = 't';
        QVERIFY(!ReadLayerBlock(block, source.doc.cacheMan, true));
    }

    // Hidden layers stay hidden when pasted or dropped, in either mode.
    void hiddenLayersTravel_data() {
        // The hidden-flag test runs once per mode.
        QTest::addColumn<bool>("internal");
        QTest::newRow("self-contained") << false;
        QTest::newRow("internal") << true;
    }
    void hiddenLayersTravel() {
        QFETCH(bool, internal);
        ExchangeDoc source;
        source.AddFill(3, 4, 5, 6, "A");
        source.AddFill(1, 1, 5, 6, "B")->hidden = true;
        // Selecting {2, 1} puts the hidden B first; the flag must travel with B and not spread to
        // A.
        source.Select({2, 1});
        const auto layers = ReadLayerBlock(WriteLayerBlock(*source.doc.Current(), internal),
                                           source.doc.cacheMan, internal);
        QVERIFY(layers && layers->size() == 2);
        QCOMPARE(layers->at(0)->GetDisplayName(), QStringLiteral("B"));
        QVERIFY(layers->at(0)->hidden);
        QVERIFY(!layers->at(1)->hidden);
    }

    // A block with hidden layers is the block of before with the extension
    // after its layers, where the readers of earlier versions stop: such a
    // reader takes the layers, all shown.
    void earlierReadersTakeBlocksWithHiddenLayers() {
        ExchangeDoc source;
        source.AddFill(3, 4, 5, 6, "A");
        source.Select({1});
        const QByteArray plain = WriteLayerBlock(*source.doc.Current(), false);
        source.doc.Current()->layers[1]->hidden = true;
        const QByteArray block = WriteLayerBlock(*source.doc.Current(), false);
        // Hiding A lengthens the block, while its start equals the plain block byte for byte, so
        // the extra data only follows the layers.
        QVERIFY(block.size() > plain.size());
        QCOMPARE(block.left(plain.size()), plain);

        QBuffer buffer;
        buffer.setData(block);
        buffer.open(QIODevice::ReadOnly);
        // Reads the block as an earlier reader would: a header with tag 0x8D and version 0, a
        // count, then one layer type and its record.
        CArchive ar(buffer, CArchive::Load);
        ar.ReadHeader(0x8D, 0);
        QCOMPARE(ar.ReadI32(), 1);
        const LayerPtr layer = CreateLayer(ar.ReadI32(), source.doc.cacheMan);
        QVERIFY(layer);
        layer->SerializeRecord(ar, false);
        QCOMPARE(layer->GetDisplayName(), QStringLiteral("A"));
        QVERIFY(!layer->hidden);
        // Bytes are still left after the record, and an earlier reader never reaches them.
        QVERIFY(!ar.AtEnd());
    }

    void malformedBlocks_data() {
        // Every row must be refused; apart from the empty one, each is a short block close in form
        // to the valid zero-layer block read in emptyBlockIsNoLayers.
        QTest::addColumn<QByteArray>("block");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("newer version") << QByteArray::fromHex("8d0100"
                                                              "00000000");
        QTest::newRow("other tag") << QByteArray::fromHex("8e0000"
                                                          "00000000");
        QTest::newRow("negative count") << QByteArray::fromHex("8d0000"
                                                               "ffffffff");
        QTest::newRow("unknown layer type") << QByteArray::fromHex("8d0000"
                                                                   "01000000"
                                                                   "07000000");
        QTest::newRow("count beyond the data") << QByteArray::fromHex("8d0000"
                                                                      "ffffff7f");
    }

    void malformedBlocks() {
        QFETCH(QByteArray, block);
        ExchangeDoc doc;
        QVERIFY(!ReadLayerBlock(block, doc.doc.cacheMan, false));
    }

    // A well-formed block with a count of zero succeeds with an empty list, unlike the malformed
    // rows.
    void emptyBlockIsNoLayers() {
        ExchangeDoc doc;
        const auto layers = ReadLayerBlock(QByteArray::fromHex("8d0000"
                                                               "00000000"),
                                           doc.doc.cacheMan, false);
        QVERIFY(layers && layers->empty());
    }

    // Every cut of a real block and random damage with a fixed seed read or fail
    // cleanly, and a failed read leaves no picture file behind.
    void damagedBlocksFailCleanly() {
        ExchangeDoc source;
        source.AddFill(3, 4, 5, 6, "A");
        source.AddImage(1, 2, ExchangeDoc::Picture(4, 4, 0x80123456));
        source.AddImage(9, 9, ExchangeDoc::Picture(3, 5, 0xff654321), "second.png");
        source.Select({0, 1, 2, 3});
        const QByteArray block = WriteLayerBlock(*source.doc.Current(), false);

        ExchangeDoc target;
        // Every strict prefix, from zero bytes up to one short of the whole block, must be
        // refused, and the target store must still hold no files afterwards.
        for (int length = 0; length < block.size(); ++length) {
            QVERIFY(!ReadLayerBlock(block.left(length), target.doc.cacheMan, false));
            QCOMPARE(target.StoreFiles(), QStringList());
        }
        // A fixed seed makes the same damage happen on every run.
        QRandomGenerator random(20261216);
        for (int round = 0; round < 600; ++round) {
            QByteArray damaged = block;
            // Each round overwrites one to four random bytes; damage may still give a readable
            // block, so the store is compared only when the read fails.
            const int changes = 1 + random.bounded(4);
            for (int c = 0; c < changes; ++c)
                damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
            const QStringList before = target.StoreFiles();
            if (!ReadLayerBlock(damaged, target.doc.cacheMan, false))
                QCOMPARE(target.StoreFiles(), before);
        }
    }
};

VITRELLE_TEST(TestLayerBlock);
#include "tst_LayerBlock.moc"
