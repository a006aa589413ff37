#include "Fixtures.h"
#include "common/FileSizeLimit.h"
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"

#include "imaging/CacheMan.h"
#include "imaging/ImageCodec.h"
#include "imaging/PictureWorkers.h"
#include "imaging/ReducedDecode.h"
#include "imaging/SourceFile.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A picture of exactly size bytes in the manager's counting (4 a pixel).
BitmapPtr Picture(int pixels, QRgb colour = qRgb(1, 2, 3)) {
    QImage image(pixels, 1, QImage::Format_ARGB32);
    image.fill(colour);
    auto holder = std::make_shared<CBitmapHolder>();
    holder->CopyFrom(image);
    return holder;
}

// A picture whose PNG file is about as large as its pixels.
BitmapPtr Noise(int side, quint32 seed) {
    QImage noisy(side, side, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < noisy.height(); ++y) {
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, random.generate() | 0xFF000000u);
    }
    auto holder = std::make_shared<CBitmapHolder>();
    holder->CopyFrom(noisy);
    return holder;
}

// The files of the store's folder other than its lock.
QStringList StoreFiles(CCacheMan& cache) {
    const auto folder = cache.GetStore().GetIdentity();
    QStringList names = folder ? QDir(folder->folder).entryList(QDir::Files) : QStringList();
    names.removeAll(QStringLiteral("check.dat"));
    return names;
}

QImage StoredPicture(CCacheMan& cache, const QString& key) {
    const auto path = cache.GetStore().FindFile(key);
    return path ? DecodeImageData(fixtures::ReadFile(*path))
                      .image.convertToFormat(QImage::Format_ARGB32)
                : QImage();
}

// A photo too large to decode on the interface thread: quadrants, so that a
// turn shows, with the orientation tag given.
QByteArray LargeJpeg(quint16 orientation) {
    return fixtures::JpegWithExif(fixtures::Quadrants(2000, 1100), fixtures::ExifTiff(orientation));
}

// Holds every picture worker until released, so that the order in which
// queued work starts is known.
class HeldWorkers {
public:
    HeldWorkers() {
        for (int i = 0; i < PictureWorkers().maxThreadCount(); ++i) {
            auto gate = std::make_shared<std::promise<void>>();
            gates.push_back(gate);
            RunOnPictureWorker<int>(
                [wait = gate->get_future().share()] {
                    wait.wait();
                    return 0;
                },
                100);
        }
    }
    ~HeldWorkers() {
        while (!gates.empty())
            ReleaseOne();
    }
    void ReleaseOne() {
        gates.back()->set_value();
        gates.pop_back();
    }

private:
    std::vector<std::shared_ptr<std::promise<void>>> gates;
};

} // namespace

// Keys, the store files behind them, and the budget of decoded pictures.
class TestCacheMan : public QObject {
    Q_OBJECT

    std::unique_ptr<fixtures::ScopedTmpDir> temp;

    QString Path(const QString& name) const { return temp->filePath(name); }

private Q_SLOTS:
    // Stores go to a temporary folder of the test's own.
    void init() { temp = std::make_unique<fixtures::ScopedTmpDir>(); }
    void cleanup() { temp.reset(); }

    void budgetFromSetting_data() {
        QTest::addColumn<qint64>("megabytes");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("default 512") << qint64(512) << qint64(536870912);
        QTest::newRow("4095") << qint64(4095) << qint64(4293918720);
        QTest::newRow("4096") << qint64(4096) << qint64(4294967296);
        QTest::newRow("10000") << qint64(10000) << qint64(10485760000);
        QTest::newRow("negative") << qint64(-5) << qint64(0);
    }
    void budgetFromSetting() {
        QFETCH(qint64, megabytes);
        QFETCH(qint64, bytes);
        QCOMPARE(CCacheMan::BudgetFromMegabytes(megabytes), bytes);
    }

    // Budgets scaled down: 512 "MiB" as 512 bytes, pictures of 100 bytes.
    void trimsToBudget_data() {
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("kept");
        QTest::newRow("sixth of 100 in 512 drops the oldest") << qint64(512) << 25 << 6 << 5;
        QTest::newRow("five of 100 in 512 all stay") << qint64(512) << 25 << 5 << 5;
        QTest::newRow("reaching the budget exactly drops") << qint64(500) << 25 << 5 << 4;
        QTest::newRow("larger than the budget goes at once") << qint64(512) << 200 << 3 << 0;
        QTest::newRow("4096 MiB budget keeps all")
            << CCacheMan::BudgetFromMegabytes(4096) << 25 << 8 << 8;
    }
    void trimsToBudget() {
        QFETCH(qint64, budget);
        QFETCH(int, pixels);
        QFETCH(int, added);
        QFETCH(int, kept);
        CCacheMan cache(budget);
        QStringList keys;
        for (int i = 0; i < added; ++i) {
            QString key;
            QVERIFY(cache.AddImage(Picture(pixels), key));
            keys.append(key);
        }
        QCOMPARE(cache.CachedKeys(), keys.mid(added - kept));
    }

    void keysAreFreshStoreNames() {
        CCacheMan cache(1 << 20);
        const QString source = Path("named.png");
        QVERIFY(fixtures::WriteFile(source, fixtures::Encode(fixtures::Quadrants(), "png")));
        QString first, second;
        const BitmapPtr holder = cache.AddImageFile(source, first);
        QVERIFY(holder);
        QCOMPARE(first, QString("TMP00000"));
        QCOMPARE(cache.AddImage(holder, second), holder);
        QCOMPARE(second, QString("TMP00001"));
        QVERIFY(QFile::exists(*cache.GetStore().FullPath(second)));
    }

    // An evicted picture decodes again from its store file, pixel for pixel.
    void decodesEvictedPictures_data() {
        QTest::addColumn<QImage>("image");
        QImage translucent = fixtures::Quadrants();
        translucent.setPixel(3, 3, qRgba(10, 20, 30, 0));
        translucent.setPixel(4, 3, qRgba(200, 20, 30, 77));
        QTest::newRow("opaque") << fixtures::Quadrants();
        QTest::newRow("translucent") << translucent;
    }
    void decodesEvictedPictures() {
        QFETCH(QImage, image);
        CCacheMan cache(1); // every picture leaves the list at once
        auto holder = std::make_shared<CBitmapHolder>();
        QVERIFY(holder->CopyFrom(image));
        QString key;
        QCOMPARE(cache.AddImage(holder, key), holder); // the caller still gets it
        QVERIFY(cache.CachedKeys().isEmpty());
        const std::weak_ptr<CBitmapHolder> weak = holder;
        holder.reset();
        QVERIFY(weak.expired()); // the list held it no longer
        const BitmapPtr again = cache.GetImage(key);
        QVERIFY(again);
        QCOMPARE(again->Bitmap(), image);
    }

    void keysIgnoreCase() {
        CCacheMan cache(1 << 20);
        QString a, b;
        const BitmapPtr first = cache.AddImage(Picture(4), a);
        QVERIFY(cache.AddImage(Picture(4), b));
        QCOMPARE(cache.CachedKeys(), (QStringList{a, b}));
        QCOMPARE(cache.GetImage(a.toLower()), first);
        QCOMPARE(cache.CachedKeys(), (QStringList{b, a})); // now the most recent
    }

    void evictedKeysIgnoreCase() {
        CCacheMan cache(1);
        QString key;
        QVERIFY(cache.AddImage(Picture(4, qRgb(9, 8, 7)), key));
        const BitmapPtr again = cache.GetImage(key.toLower());
        QVERIFY(again);
        QCOMPARE(again->Bitmap().pixel(3, 0), qRgb(9, 8, 7));
    }

    void unknownKeysFindNothing_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("never added") << "TMP00042";
        QTest::newRow("empty") << "";
        QTest::newRow("outside the store") << "../named.png";
    }
    void unknownKeysFindNothing() {
        QFETCH(QString, key);
        QVERIFY(
            fixtures::WriteFile(Path("named.png"), fixtures::Encode(fixtures::Quadrants(), "png")));
        CCacheMan cache(1 << 20);
        QVERIFY(!cache.GetImage(key));
        QVERIFY(cache.CachedKeys().isEmpty());
    }

    // A PNG that needs no turning is stored as its own bytes; anything else
    // is encoded upright.
    void storesFilesUpright() {
        CCacheMan cache(1);
        const QString png = Path("a.png");
        QVERIFY(fixtures::WriteFile(png, fixtures::Encode(fixtures::Quadrants(), "png")));
        QString pngKey;
        QVERIFY(cache.AddImageFile(png, pngKey));
        QCOMPARE(fixtures::ReadFile(*cache.GetStore().FullPath(pngKey)), fixtures::ReadFile(png));

        const QString jpeg = Path("b.jpg");
        QVERIFY(fixtures::WriteFile(
            jpeg, fixtures::JpegWithExif(fixtures::Quadrants(), fixtures::ExifTiff(6))));
        QString jpegKey;
        const BitmapPtr turned = cache.AddImageFile(jpeg, jpegKey);
        QVERIFY(turned);
        QCOMPARE(turned->Bitmap().size(), QSize(32, 64));
        const QByteArray stored = fixtures::ReadFile(*cache.GetStore().FullPath(jpegKey));
        QVERIFY(stored.startsWith("\x89PNG"));
        const BitmapPtr again = cache.GetImage(jpegKey);
        QVERIFY(again);
        QCOMPARE(again->Bitmap(), turned->Bitmap());
    }

    void failedAddsLeaveNoItem() {
        CCacheMan cache(1 << 20);
        QString key = "stale";
        QVERIFY(!cache.AddImageFile(Path("missing.png"), key));
        QVERIFY(key.isEmpty());
        QVERIFY(fixtures::WriteFile(Path("bad.png"), "garbage"));
        QVERIFY(!cache.AddImageFile(Path("bad.png"), key));
        QVERIFY(!cache.AddImage(std::make_shared<CBitmapHolder>(), key));
        QVERIFY(!cache.AddImage(nullptr, key));
        QVERIFY(cache.CachedKeys().isEmpty());
        QCOMPARE(*cache.GetStore().NewFileName(), QString("TMP00000"));
    }

    // Store files are never overwritten: a name taken by something that is not
    // a store file is passed over.
    void takenNameIsPassedOver() {
        CCacheMan cache(1 << 20);
        QVERIFY(QDir().mkdir(*cache.GetStore().FullPath("TMP00000")));
        QString key;
        QVERIFY(cache.AddImage(Picture(4), key));
        QCOMPARE(key, QString("TMP00001"));
        QVERIFY(QFileInfo(*cache.GetStore().FullPath("TMP00000")).isDir());
        QCOMPARE(cache.CachedKeys(), QStringList{"TMP00001"});
    }

    // A PNG stored as its own bytes is written at once; when that fails there
    // is neither an item nor a file.
    void failedWriteLeavesNoItem() {
        CCacheMan cache(1 << 20);
        QVERIFY(
            fixtures::WriteFile(Path("photo.png"), fixtures::Encode(fixtures::Quadrants(), "png")));
        QString key;
        {
            const fixtures::ScopedFileSizeLimit diskAlmostFull(16);
            QVERIFY(!cache.AddImageFile(Path("photo.png"), key));
        }
        QCOMPARE(key, QString("TMP00000"));
        QVERIFY(cache.CachedKeys().isEmpty());
        QVERIFY(!QFileInfo::exists(*cache.GetStore().FullPath(key)));
    }

    // Without a store nothing can be named or found.
    void withoutStore() {
        // A link planted at the user's temporary folder leaves no place for the store.
        QVERIFY(QDir().mkpath(Path("tmp")));
        QVERIFY(QFile::link(Path("elsewhere"), Path("tmp/vitrelle-%1").arg(getuid())));
        qputenv("TMPDIR", QFile::encodeName(Path("tmp")));
        CCacheMan cache(1 << 20);
        QVERIFY(!cache.GetStore().IsReady());
        QString key;
        QVERIFY(!cache.AddImage(Picture(4), key));
        QVERIFY(key.isEmpty());
        QVERIFY(!cache.GetImage("TMP00000"));
    }

    // Encoded pictures are written on another thread; whoever takes the store
    // finds every file complete.
    void storeFilesAreCompleteWhenTaken() {
        CCacheMan cache(1);
        QString key;
        const BitmapPtr added = cache.AddImage(Picture(5000, qRgb(4, 5, 6)), key);
        QVERIFY(added);
        const auto path = cache.GetStore().FindFile(key);
        QVERIFY(path);
        QCOMPARE(
            DecodeImageData(fixtures::ReadFile(*path)).image.convertToFormat(QImage::Format_ARGB32),
            added->Bitmap());
    }

    // A file that cannot be written leaves its picture in memory and nothing
    // under its key in the store, so that saving reports the loss instead of
    // embedding an incomplete file; the key is not given out again.
    void unwrittenPictureStaysInMemory() {
        CCacheMan cache(1); // nothing stays in the list of decoded pictures
        const BitmapPtr holder = Noise(300, 7);
        const QImage noisy = holder->Bitmap();
        QString key;
        {
            const fixtures::ScopedFileSizeLimit limit(1000);
            QVERIFY(cache.AddImage(holder, key));
            cache.FinishWrites();
        }
        QCOMPARE(cache.GetStore().FindFile(key), std::nullopt);
        QCOMPARE(StoreFiles(cache), QStringList()); // nothing incomplete stays
        const BitmapPtr again = cache.GetImage(key);
        QVERIFY(again);
        QCOMPARE(again->Bitmap(), noisy);
        QString next;
        QVERIFY(cache.AddImage(Picture(4), next));
        QCOMPARE(next, QString("TMP00001"));
        QVERIFY(cache.GetImage(next));
    }

    // A picture whose file could not be written for want of room is written
    // again before a save, so that the save succeeds once there is room; while
    // there is none, nothing incomplete is left.
    void failedWriteIsWrittenAgainWhenThereIsRoom() {
        CCacheMan cache(1);
        const BitmapPtr holder = Noise(300, 8);
        QString key;
        {
            const fixtures::ScopedFileSizeLimit diskAlmostFull(1000);
            QVERIFY(cache.AddImage(holder, key));
            cache.FinishWrites();
            QVERIFY(!cache.StoreEveryPicture());
            QCOMPARE(StoreFiles(cache), QStringList());
        }
        QVERIFY(cache.StoreEveryPicture());
        QCOMPARE(StoreFiles(cache), QStringList{key});
        QCOMPARE(StoredPicture(cache, key), holder->Bitmap());
    }

    // A store whose folder was removed under the program (a temp cleaner, the
    // user) is made anew and refilled with every picture still in memory; a
    // picture no longer in memory is gone, and nothing pretends otherwise.
    void vanishedStoreIsMadeAnew() {
        CCacheMan cache(1 << 20);
        QString held, dropped;
        QVERIFY(cache.AddImage(Picture(10, qRgb(10, 20, 30)), held));
        QVERIFY(cache.AddImage(Picture(20, qRgb(40, 50, 60)), dropped));
        cache.FinishWrites();
        cache.Release(dropped);
        const QString oldFolder = cache.GetStore().GetIdentity()->folder;
        QVERIFY(QDir(oldFolder).removeRecursively());

        QString added;
        const BitmapPtr picture = cache.AddImage(Picture(30, qRgb(70, 80, 90)), added);
        QVERIFY(picture);
        QCOMPARE(added, QStringLiteral("TMP00002")); // names go on counting
        QVERIFY(cache.StoreEveryPicture());
        const QString newFolder = cache.GetStore().GetIdentity()->folder;
        QVERIFY(newFolder != oldFolder);
        QCOMPARE(StoredPicture(cache, held).pixel(0, 0), qRgb(10, 20, 30));
        QCOMPARE(StoredPicture(cache, added).pixel(0, 0), qRgb(70, 80, 90));
        QVERIFY(!cache.GetStore().FindFile(dropped));
        QVERIFY(!cache.GetImage(dropped));
    }

    // Pictures decoded ahead on other threads are the stored pictures exactly,
    // whichever decoder their file takes and in whatever order they are asked.
    void prefetchesStoredPictures_data() {
        QTest::addColumn<bool>("reversed");
        QTest::newRow("in order") << false;
        QTest::newRow("last first") << true;
    }
    void prefetchesStoredPictures() {
        QFETCH(bool, reversed);
        CCacheMan cache(1 << 20);
        QImage translucent = fixtures::Quadrants();
        translucent.setPixel(4, 3, qRgba(200, 20, 30, 77));
        const QImage palette = fixtures::Quadrants().convertToFormat(QImage::Format_Indexed8);
        QVERIFY(fixtures::WriteFile(Path("palette.png"), fixtures::Encode(palette, "png")));
        QList<QImage> images;
        QStringList keys;
        for (int i = 0; i < 7; ++i) {
            QString key;
            images.append(i == 1 ? translucent : fixtures::Quadrants(64 + i, 32));
            auto holder = std::make_shared<CBitmapHolder>();
            QVERIFY(holder->CopyFrom(images.last()));
            QVERIFY(cache.AddImage(holder, key));
            keys.append(key);
        }
        QString key; // stored as the file's own bytes, read by the general decoder
        QVERIFY(cache.AddImageFile(Path("palette.png"), key));
        images.append(palette.convertToFormat(QImage::Format_ARGB32));
        keys.append(key);
        for (const QString& k : keys)
            cache.Release(k);
        QVERIFY(cache.CachedKeys().isEmpty());

        cache.Prefetch(keys);
        for (int n = 0; n < keys.size(); ++n) {
            const int i = reversed ? int(keys.size()) - 1 - n : n;
            const BitmapPtr picture = cache.GetImage(keys[i].toLower());
            QVERIFY(picture);
            QCOMPARE(picture->Bitmap(), images[i]);
        }
        QCOMPARE(cache.CachedKeys().size(), keys.size());
    }

    void prefetchedKeysIgnoreCase() {
        CCacheMan cache(1 << 20);
        QString key;
        QVERIFY(cache.AddImage(Picture(4, qRgb(9, 8, 7)), key));
        cache.Release(key);
        cache.Prefetch({key, key.toLower(), key});
        const BitmapPtr first = cache.GetImage(key.toLower());
        QVERIFY(first);
        QCOMPARE(cache.GetImage(key), first);
        QCOMPARE(cache.CachedKeys(), QStringList{key.toLower()});
    }

    // A store file that went bad or away yields nothing, ahead or not.
    void prefetchOfBadFilesFindsNothing() {
        CCacheMan cache(1 << 20);
        QString damaged, missing;
        QVERIFY(cache.AddImage(Picture(4), damaged));
        QVERIFY(cache.AddImage(Picture(4), missing));
        QVERIFY(fixtures::WriteFile(*cache.GetStore().FindFile(damaged), "not a picture"));
        QVERIFY(QFile::remove(*cache.GetStore().FindFile(missing)));
        cache.Release(damaged);
        cache.Release(missing);
        cache.Prefetch({damaged, missing, QStringLiteral("TMP00099")});
        QVERIFY(!cache.GetImage(damaged));
        QVERIFY(!cache.GetImage(missing));
        QVERIFY(cache.CachedKeys().isEmpty());
    }

    // Release lets go of the list's hold only: a caller keeps its picture, and
    // the next GetImage decodes the file again.
    void releaseLetsGo() {
        CCacheMan cache(1 << 20);
        QString kept, released;
        QVERIFY(cache.AddImage(Picture(4), kept));
        BitmapPtr holder = cache.AddImage(Picture(4, qRgb(9, 8, 7)), released);
        QVERIFY(holder);
        cache.Release(released.toLower());
        cache.Release(QStringLiteral("TMP00099"));
        QCOMPARE(cache.CachedKeys(), QStringList{kept});
        QCOMPARE(holder->Bitmap().pixel(3, 0), qRgb(9, 8, 7));
        const std::weak_ptr<CBitmapHolder> weak = holder;
        holder.reset();
        QVERIFY(weak.expired());
        const BitmapPtr again = cache.GetImage(released);
        QVERIFY(again);
        QCOMPARE(again->Bitmap().pixel(3, 0), qRgb(9, 8, 7));
    }

    // A manager that goes while its pictures are being decoded ahead waits for
    // those decodes and drops the rest before its store goes.
    void endsWithPrefetchesUnderWay() {
        QString folder;
        {
            CCacheMan cache(1 << 30);
            QStringList keys;
            for (int i = 0; i < 12; ++i) {
                QString key;
                QVERIFY(cache.AddImage(Picture(300 * 300), key));
                keys.append(key);
                cache.Release(key);
            }
            folder = cache.GetStore().GetIdentity()->folder;
            cache.Prefetch(keys);
        }
        QVERIFY(!QFileInfo::exists(folder));
    }

    void removesStoreWithManager() {
        QString folder;
        {
            CCacheMan cache(1 << 20);
            QString key;
            QVERIFY(cache.AddImage(Picture(4), key));
            folder = cache.GetStore().GetIdentity()->folder;
            QVERIFY(QFileInfo(folder).isDir());
        }
        QVERIFY(!QFileInfo::exists(folder));
    }

    // In background mode a large picture file gives its upright size from its
    // header at once; its reduced copy and then the picture itself follow,
    // and the picture and its store file are what a decode at once gives.
    void largeFileDecodesInBackground_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("standsIn");
        QTest::newRow("jpeg") << LargeJpeg(1) << "photo.jpg" << true;
        QTest::newRow("jpeg turned a quarter") << LargeJpeg(6) << "photo.jpg" << true;
        QTest::newRow("png, no reduced path")
            << fixtures::Encode(fixtures::Quadrants(2000, 1100), "png") << "picture.png" << false;
    }
    void largeFileDecodesInBackground() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(bool, standsIn);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(fixtures::WriteFile(path, bytes));
        const BitmapPtr atOnce = DecodeImageFile(path);
        QVERIFY(atOnce);
        CCacheMan cache(1 << 30);
        cache.SetDecodeInBackground(true);
        cache.SetScreenScale(0.25);
        QSignalSpy arrived(&cache.Notifier(), &CPictureNotifier::pictureArrived);
        QString key;
        std::optional<QSize> size;
        {
            HeldWorkers held;
            size = cache.AddPictureFile(path, key);
            QCOMPARE(size, std::optional(atOnce->Bitmap().size()));
            QVERIFY(cache.IsDecoding(key));
            QVERIFY(!cache.PeekImage(key));
            QVERIFY(cache.WritesPending());
            held.ReleaseOne(); // the stand-in goes first
            if (standsIn) {
                QVERIFY(arrived.wait(10000));
                QVERIFY(cache.IsDecoding(key));
                QCOMPARE(cache.StandIn(key).size(), ReducedSize(*size, 4));
            }
        }
        QTRY_VERIFY_WITH_TIMEOUT(!cache.IsDecoding(key), 10000);
        QVERIFY(cache.StandIn(key).isNull());
        const BitmapPtr picture = cache.PeekImage(key);
        QVERIFY(picture);
        QCOMPARE(picture->Bitmap(), atOnce->Bitmap());
        cache.FinishWrites();
        QCOMPARE(StoredPicture(cache, key), atOnce->Bitmap());
    }

    // GetImage does not wait for the notice: it takes the picture at once.
    void getImageWaitsForTheDecode() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(fixtures::WriteFile(path, LargeJpeg(8)));
        CCacheMan cache(1 << 30);
        cache.SetDecodeInBackground(true);
        QString key;
        QCOMPARE(cache.AddPictureFile(path, key), std::optional(QSize(1100, 2000)));
        const BitmapPtr picture = cache.GetImage(key);
        QVERIFY(picture);
        QCOMPARE(picture->Bitmap().size(), QSize(1100, 2000));
        QVERIFY(!cache.IsDecoding(key));
        QVERIFY(cache.GetStore().FindFile(key));
    }

    // Small pictures, and every picture outside background mode, are decoded
    // at once.
    void smallOrForegroundDecodesAtOnce_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("background");
        QTest::newRow("small, background") << QSize(300, 200) << true;
        QTest::newRow("large, foreground") << QSize(2000, 1100) << false;
    }
    void smallOrForegroundDecodesAtOnce() {
        QFETCH(QSize, size);
        QFETCH(bool, background);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(fixtures::WriteFile(
            path, fixtures::Encode(fixtures::Quadrants(size.width(), size.height()), "jpeg")));
        CCacheMan cache(1 << 30);
        cache.SetDecodeInBackground(background);
        QString key;
        QCOMPARE(cache.AddPictureFile(path, key), std::optional(size));
        QVERIFY(!cache.IsDecoding(key));
        QVERIFY(cache.CachedKeys().contains(key));
    }

    // A stored picture that is not in memory starts decoding when peeked at,
    // once, and is there when its notice comes.
    void peekDecodesStoredPictureInBackground() {
        CCacheMan cache(1 << 30);
        QString key;
        QVERIFY(cache.AddImage(Noise(1500, 3), key));
        cache.FinishWrites();
        cache.Release(key);
        cache.SetDecodeInBackground(true);
        QSignalSpy arrived(&cache.Notifier(), &CPictureNotifier::pictureArrived);
        QVERIFY(!cache.PeekImage(key));
        QVERIFY(cache.IsDecoding(key));
        QVERIFY(!cache.PeekImage(key));
        QVERIFY(arrived.wait(10000));
        QCOMPARE(arrived.count(), 1);
        const BitmapPtr picture = cache.PeekImage(key);
        QVERIFY(picture);
        QCOMPARE(picture->Bitmap(), Noise(1500, 3)->Bitmap());
    }

    // A picture lying inside another file (a project being opened) is copied
    // into the store on another thread. However it is asked for, it is the
    // picture whose bytes were there, also once that file is gone; one the
    // file no longer holds whole gives nothing, and no store file.
    void copiesStoreFileFromSource_data() {
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("prefetch");
        QTest::addColumn<int>("missingBytes"); // claimed beyond the file's end, past 7 more
        QTest::newRow("at once") << false << false << 0;
        QTest::newRow("prefetched") << false << true << 0;
        QTest::newRow("peeked in background") << true << false << 0;
        QTest::newRow("prefetched in background") << true << true << 0;
        QTest::newRow("file too short") << false << false << 100;
        QTest::newRow("file too short, in background") << true << false << 100;
    }
    void copiesStoreFileFromSource() {
        QFETCH(bool, background);
        QFETCH(bool, prefetch);
        QFETCH(int, missingBytes);
        static const BitmapPtr noise = Noise(1500, 9); // past the size decoded at once
        static const QByteArray png = fixtures::Encode(noise->Bitmap(), "png");
        const QByteArray before(1234, 'a');
        const QString path = Path("project");
        QVERIFY(fixtures::WriteFile(path, before + png + QByteArray(7, 'z')));
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const std::shared_ptr<const CSourceFile> source = CSourceFile::Share(fd);
        ::close(fd);
        QVERIFY(source && QFile::remove(path));

        CCacheMan cache(1 << 30);
        cache.SetDecodeInBackground(background);
        QSignalSpy arrived(&cache.Notifier(), &CPictureNotifier::pictureArrived);
        QString key;
        QVERIFY(cache.AddStoreFileFrom(source, before.size(), png.size() + missingBytes, key));
        if (prefetch)
            cache.Prefetch({key});
        if (background) {
            if (!prefetch)
                QVERIFY(!cache.PeekImage(key));
            QVERIFY(cache.IsDecoding(key));
            QVERIFY(arrived.wait(30000));
        }
        const BitmapPtr picture = cache.GetImage(key);
        const std::optional<QString> stored = cache.GetStore().FindFile(key);
        if (missingBytes > 0) {
            QVERIFY(!picture);
            QVERIFY(!stored);
            return;
        }
        QVERIFY(picture);
        QCOMPARE(picture->Bitmap(), noise->Bitmap());
        QVERIFY(stored);
        QCOMPARE(fixtures::ReadFile(*stored), png);
    }

    // A file whose header is good but whose pixels do not decode: its layer
    // was made already, so a transparent picture of the claimed size takes
    // its place, and the failure is told.
    void undecodableFileBecomesTransparent() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.png"));
        QByteArray garbage(20000, Qt::Uninitialized);
        QRandomGenerator random(5);
        for (char& byte : garbage)
            byte = char(random.bounded(256));
        QVERIFY(fixtures::WriteFile(
            path,
            fixtures::PngFromChunks(
                {{"IHDR", fixtures::PngHeader(2000, 1100, 2)}, {"IDAT", garbage}, {"IEND", {}}})));
        CCacheMan cache(1 << 30);
        cache.SetDecodeInBackground(true);
        QSignalSpy failed(&cache.Notifier(), &CPictureNotifier::pictureFailed);
        QString key;
        QCOMPARE(cache.AddPictureFile(path, key), std::optional(QSize(2000, 1100)));
        const BitmapPtr picture = cache.GetImage(key);
        QVERIFY(picture);
        QCOMPARE(picture->Bitmap().size(), QSize(2000, 1100));
        QCOMPARE(picture->Bitmap().pixel(1000, 500), 0u);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), path);
        QVERIFY(cache.GetStore().FindFile(key));
    }

    // The manager may go while its pictures decode: nothing of them is heard.
    void endsWithDecodesUnderWay() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(fixtures::WriteFile(path, LargeJpeg(1)));
        for (int i = 0; i < 3; ++i) {
            auto cache = std::make_unique<CCacheMan>(1 << 30);
            cache->SetDecodeInBackground(true);
            QString key;
            QVERIFY(cache->AddPictureFile(path, key));
            cache.reset();
        }
        PictureWorkers().waitForDone();
        QCoreApplication::processEvents();
    }

    // Reduced copies count toward the budget: one that fills it lets the
    // pictures before it go.
    void standInsCountTowardTheBudget() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        QVERIFY(fixtures::WriteFile(path, LargeJpeg(1)));
        const qint64 standIn = qint64(ReducedSize(QSize(2000, 1100), 2).width()) *
                               ReducedSize(QSize(2000, 1100), 2).height() * 4;
        CCacheMan cache(standIn + 40);
        QString small;
        QVERIFY(cache.AddImage(Picture(5), small)); // 20 bytes
        cache.SetDecodeInBackground(true);
        cache.SetScreenScale(0.5);
        QSignalSpy arrived(&cache.Notifier(), &CPictureNotifier::pictureArrived);
        QString key;
        {
            HeldWorkers held;
            QVERIFY(cache.AddPictureFile(path, key));
            held.ReleaseOne();
            QVERIFY(arrived.wait(10000));
        }
        QVERIFY(!cache.StandIn(key).isNull());
        QVERIFY(cache.CachedKeys().contains(small));
        QString second;
        QVERIFY(cache.AddImage(Picture(5), second)); // the sum reaches the budget at small
        QVERIFY(!cache.CachedKeys().contains(small));
        QVERIFY(cache.CachedKeys().contains(second));
        cache.FinishWrites();
    }
};

VITRELLE_TEST(TestCacheMan);
#include "tst_CacheMan.moc"
