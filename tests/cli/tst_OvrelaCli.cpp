/*
 * Runs ovrela-cli end to end for compose, info and render. It also covers version and help, usage
 * errors, newer image formats, refusal of oversized or hostile projects, memory peaks and cleanup
 * of stale temporary stores. Further tests check whether a save that is killed or runs out of room
 * leaves whole files. Most tests use Cli. Tests that need a resource limit, a redirected
 * descriptor or the peak resident memory fork and exec the tool themselves through CliArgv,
 * CliMeasured and CliWithFileSizeLimit. Pictures shared by several tests, including FIFOs and
 * links to devices, are made once in initTestCase in one temporary folder.
 */
#include "CliRun.h"
#include "common/FakePrompt.h"
#include "common/FixtureFiles.h"
#include "common/ScopedTmpDir.h"
#include "common/TestRegistry.h"

#include "document/OvrelaDoc.h"
#include "imaging/CacheMan.h"
#include "imaging/TempStore.h"
#include "model/KLayerC.h"
#include "model/KLayerF.h"
#include "model/KLayerI.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using fixtures::Cli;
using fixtures::Run;

namespace {

// The sanitizers reserve terabytes of address space: no limit of it can apply.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// The tool's command line as exec takes it.
class CliArgv {
public:
    // storage holds the tool path as argv[0], then each argument in the file-name encoding. The
    // pointers are gathered only after storage stops growing, and the array ends with the null
    // that execv requires.
    explicit CliArgv(const QStringList& args) : storage{QByteArray(OVRELA_CLI_PATH)} {
        for (const QString& arg : args)
            storage.push_back(QFile::encodeName(arg));
        for (QByteArray& arg : storage)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);
    }
    // The array stays valid only while this object lives. The forked child reaches it through its
    // copy of the parent's memory.
    char** Get() { return pointers.data(); }

private:
    std::vector<QByteArray> storage;
    std::vector<char*> pointers;
};

struct Measured {
    // Stays -1 when fork or wait4 fails, and becomes -2 when the tool did not exit normally.
    int status = -1;
    qint64 peakBytes = 0; // resident
};

// Runs the tool to its end, with at most addressSpace bytes of address space
// when that is not 0, and tells its exit status and its peak resident memory.
Measured CliMeasured(const QStringList& args, qint64 addressSpace) {
    CliArgv argv(args);
    // The child sets its limit before exec, so only the tool is limited and never the test
    // process.
    const pid_t pid = fork();
    if (pid == 0) {
        if (addressSpace > 0) {
            const rlimit limit{rlim_t(addressSpace), rlim_t(addressSpace)};
            setrlimit(RLIMIT_AS, &limit);
        }
        // Standard output goes to /dev/null, while standard error stays the test's own.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        execv(OVRELA_CLI_PATH, argv.Get());
        // This line is reached only when execv fails. _exit leaves the test's atexit handlers and
        // buffers untouched in the child.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 also returns the child's rusage. On Linux, ru_maxrss is given in kilobytes, hence the
    // multiplication by 1024.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return {};
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -2, qint64(usage.ru_maxrss) * 1024};
}

// The tool run to its end with writes limited to fileSize bytes a file, as a
// full disk would stop them; what it says on standard error goes to errPath.
int CliWithFileSizeLimit(const QStringList& args, qint64 fileSize, const QString& errPath) {
    CliArgv argv(args);
    const QByteArray errFile = QFile::encodeName(errPath);
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
        const rlimit limit{rlim_t(fileSize), rlim_t(fileSize)};
        // RLIMIT_FSIZE caps each file the tool writes, not the total of all its files.
        setrlimit(RLIMIT_FSIZE, &limit);
        // Standard error goes to a file because this child has no pipe back to the test.
        const int err = open(errFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, STDERR_FILENO);
        execv(OVRELA_CLI_PATH, argv.Get());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// A picture of random pixels, which compresses badly and so takes a while to
// write.
void SaveNoise(const QString& path, QSize size, quint32 seed) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        // Each pixel gets 32 random bits with its alpha byte forced full, so the picture is
        // opaque. The same seed always gives the same picture.
        for (int x = 0; x < size.width(); ++x)
            row[x] = random.generate() | 0xFF000000u;
    }
    if (!image.save(path))
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // Gives an empty array when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Also false when fewer bytes were written than asked.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The whole project file of a fresh project: 61 bytes.
const QByteArray freshProject =
    QByteArray::fromHex(QByteArray("8D0000 360100 01000000 00000000 3D0100 "
                                   "00000000000000000000000000000000 330000 01 00000000 "
                                   "00000000 00000000 0000 00 00 00000000 00000000")
                            .replace(' ', ""));

} // namespace

class TestOvrelaCli : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // red is 30 x 20 and blue is 10 x 40, so composing both gives a 30 x 40 canvas where they
    // overlap in the top-left 10 x 20.
    QString red, blue, broken;

    QString PathOf(const QString& name) const { return folder.filePath(name); }

    static QString SavePicture(const QString& path, QSize size, QRgb colour) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        if (!image.save(path))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void initTestCase() {
        red = SavePicture(PathOf(QStringLiteral("red.png")), {30, 20}, qRgb(255, 0, 0));
        blue = SavePicture(PathOf(QStringLiteral("blue.png")), {10, 40}, qRgb(0, 0, 255));
        broken = PathOf(QStringLiteral("broken.png"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        // Names that are no regular files: opening a FIFO waits for a writer,
        // and a device never ends.
        for (const char* name : {"fifo.png", "fifo.ovrelaproj"})
            QCOMPARE(
                ::mkfifo(QFile::encodeName(PathOf(QString::fromLatin1(name))).constData(), 0600),
                0);
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), PathOf(QStringLiteral("zero.png"))));
        QVERIFY(QFile::link(QStringLiteral("/dev/urandom"), PathOf(QStringLiteral("random.jpg"))));
        QVERIFY(
            QFile::link(QStringLiteral("/dev/zero"), PathOf(QStringLiteral("zero.ovrelaproj"))));
    }

    void helpAndVersion() {
        const Run version = Cli({QStringLiteral("--version")});
        QCOMPARE(version.status, 0);
        // The version is printed exactly, followed by a single newline.
        QCOMPARE(version.out, QByteArray("1.4.1.1\n"));
        const Run help = Cli({QStringLiteral("--help")});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.contains("compose -o OUTPUT"));
    }

    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("unknown command") << QStringList{QStringLiteral("paint")};
        QTest::newRow("info without project") << QStringList{QStringLiteral("info")};
        QTest::newRow("compose without output") << QStringList{QStringLiteral("compose")};
        // A non-numeric --opacity is an argument error with usage text, like a missing command or
        // output.
        QTest::newRow("opacity not a number")
            << QStringList{QStringLiteral("compose"), QStringLiteral("-o"), QStringLiteral("x.png"),
                           QStringLiteral("--opacity"), QStringLiteral("half")};
    }
    void usageErrors() {
        QFETCH(QStringList, args);
        const Run run = Cli(args);
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.contains(QStringLiteral("Usage:")));
    }

    void composeThenInfoThenRender() {
        const QString out = PathOf(QStringLiteral("stack.png"));
        // Although --opacity comes before both pictures, info below shows the first, back layer at
        // 100 and only the front one at 50.
        Run run = Cli({QStringLiteral("compose"), QStringLiteral("-o"), out,
                       QStringLiteral("--opacity"), QStringLiteral("50"), red, blue});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        QVERIFY(QFile::exists(out + ".ovrelaproj"));
        const QImage composite(out);
        QCOMPARE(composite.size(), QSize(30, 40));
        QCOMPARE(composite.pixel(20, 5), qRgb(255, 0, 0)); // red alone
        QCOMPARE(qAlpha(composite.pixel(20, 30)), 0);      // nothing there
        // Blue at half opacity over red gives about 128 in both red and blue, with one step
        // allowed for rounding.
        const QRgb mixed = composite.pixel(5, 5);          // blue at half over red
        QVERIFY(qAbs(qRed(mixed) - 128) <= 1 && qGreen(mixed) == 0 &&
                qAbs(qBlue(mixed) - 128) <= 1);

        run = Cli({QStringLiteral("info"), out + ".ovrelaproj"});
        QCOMPARE(run.status, 0);
        const QJsonObject info = QJsonDocument::fromJson(run.out).object();
        const QJsonObject canvas = info[QStringLiteral("canvas")].toObject();
        QCOMPARE(canvas[QStringLiteral("canvasWidth")].toInt(), 30);
        QCOMPARE(canvas[QStringLiteral("canvasHeight")].toInt(), 40);
        QCOMPARE(canvas[QStringLiteral("color")].toString(), QStringLiteral("#00000000"));
        const QJsonArray layers = info[QStringLiteral("layers")].toArray();
        // The canvas entry comes first, then the pictures from back to front in command-line
        // order.
        QCOMPARE(layers.size(), 3);
        QCOMPARE(layers[0].toObject()[QStringLiteral("type")].toString(), QStringLiteral("canvas"));
        const QJsonObject back = layers[1].toObject();
        const QJsonObject front = layers[2].toObject();
        QCOMPARE(back[QStringLiteral("type")].toString(), QStringLiteral("image"));
        QCOMPARE(back[QStringLiteral("name")].toString(), QStringLiteral("red.png"));
        QCOMPARE(back[QStringLiteral("opacity")].toDouble(), 100.0);
        QCOMPARE(back[QStringLiteral("naturalWidth")].toInt(), 30);
        // imageBytes is the size of red.png on disk.
        QCOMPARE(back[QStringLiteral("imageBytes")].toInteger(), QFile(red).size());
        QCOMPARE(front[QStringLiteral("name")].toString(), QStringLiteral("blue.png"));
        QCOMPARE(front[QStringLiteral("opacity")].toDouble(), 50.0);
        QCOMPARE(front[QStringLiteral("height")].toInt(), 40);
        // The last layer added is the one left selected.
        QCOMPARE(info[QStringLiteral("selection")].toArray(), QJsonArray{2});
        QCOMPARE(info[QStringLiteral("pivotMode")].toBool(), false);

        const QString rendered = PathOf(QStringLiteral("again.png"));
        run = Cli({QStringLiteral("render"), out + ".ovrelaproj", rendered});
        QCOMPARE(run.status, 0);
        // Both images are converted to ARGB32, so the comparison is of pixels and not of the
        // formats each file decoded to.
        QCOMPARE(QImage(rendered).convertToFormat(QImage::Format_ARGB32),
                 composite.convertToFormat(QImage::Format_ARGB32));
    }

    // Pictures of every format read beyond the classic ones are laid into a
    // project, which keeps them as PNG, and the project renders again to the
    // very same composite.
    void composesTheNewFormatsIntoAProjectThatRendersAgain() {
        QStringList pictures;
        // Each of the five newer formats must be decoded by compose.
        for (const char* name : {"webp-alpha.webp", "tiff-pages.tif", "avif-turn-mirror.avif",
                                 "heic-alpha.heic", "jxl-exif6.jxl"})
            pictures << fixtures::FixturePath(QStringLiteral("formats/") + QLatin1String(name));
        const QString out = PathOf(QStringLiteral("formats.png"));
        Run run = Cli(QStringList{QStringLiteral("compose"), QStringLiteral("-o"), out} + pictures);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        run = Cli({QStringLiteral("info"), out + ".ovrelaproj"});
        const QJsonArray layers =
            QJsonDocument::fromJson(run.out).object()[QStringLiteral("layers")].toArray();
        QCOMPARE(layers.size(), 6);
        // Index 3 is the AVIF picture, since index 0 is the canvas entry.
        QCOMPARE(layers[3].toObject()[QStringLiteral("naturalWidth")].toInt(), 32); // turned
        const QString rendered = PathOf(QStringLiteral("formats-again.png"));
        run = Cli({QStringLiteral("render"), out + ".ovrelaproj", rendered});
        QCOMPARE(run.status, 0);
        const QImage composite = QImage(out).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(composite.size(), QSize(48, 48));
        QCOMPARE(QImage(rendered).convertToFormat(QImage::Format_ARGB32), composite);
    }

    void composeNothingWritesTheFreshProject() {
        const QString out = PathOf(QStringLiteral("empty.png"));
        // compose with no pictures still writes both a picture and a project, and the project is
        // exactly the 61-byte freshProject.
        QCOMPARE(Cli({QStringLiteral("compose"), QStringLiteral("-o"), out}).status, 0);
        QFile project(out + ".ovrelaproj");
        QVERIFY(project.open(QIODevice::ReadOnly));
        QCOMPARE(project.readAll(), freshProject);
        const QImage picture(out);
        // An empty project renders as a 100 x 100 picture that is transparent in the middle.
        QCOMPARE(picture.size(), QSize(100, 100));
        QCOMPARE(qAlpha(picture.pixel(50, 50)), 0);
    }

    void renderFormats_data() {
        QTest::addColumn<bool>("transparent");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString refusedTransparency = QStringLiteral("透明度を維持して保存するために");
        const QString refusedExtension =
            QStringLiteral("拡張子はpng、jpg、jpeg、bmp、webpのいずれか");
        // Only JPEG refuses transparency, while PNG and WebP keep it. Matching the extension
        // ignores case, as o.BMP shows.
        QTest::newRow("transparent into png") << true << "t.png" << 0 << "";
        QTest::newRow("transparent into jpg") << true << "t.jpg" << 1 << refusedTransparency;
        QTest::newRow("transparent into webp") << true << "t.webp" << 0 << "";
        QTest::newRow("opaque into webp") << false << "o.webp" << 0 << "";
        QTest::newRow("opaque into jpg") << false << "o.jpg" << 0 << "";
        QTest::newRow("opaque into BMP") << false << "o.BMP" << 0 << "";
        // GIF and a missing extension both fail the extension check.
        QTest::newRow("opaque into gif") << false << "o.gif" << 1 << refusedExtension;
        QTest::newRow("no extension") << false << "o" << 1 << refusedExtension;
    }
    void renderFormats() {
        QFETCH(bool, transparent);
        QFETCH(QString, output);
        QFETCH(int, status);
        QFETCH(QString, message);
        // A single opaque picture covers its whole canvas.
        const QString project =
            PathOf(transparent ? QStringLiteral("t-src.png") : QStringLiteral("o-src.png"));
        QStringList compose{QStringLiteral("compose"), QStringLiteral("-o"), project, red};
        // red alone fills its canvas, so its render is opaque. Adding the taller blue leaves
        // transparent space below red's 20 rows.
        if (transparent)
            compose << blue;
        QCOMPARE(Cli(compose).status, 0);

        const Run run = Cli({QStringLiteral("render"), project + ".ovrelaproj", PathOf(output)});
        QCOMPARE(run.status, status);
        // A refused render writes no file at all.
        QCOMPARE(QFile::exists(PathOf(output)), status == 0);
        if (!message.isEmpty())
            QVERIFY2(run.err.contains(message), qPrintable(run.err));
        if (status == 0)
            QCOMPARE(QImage(PathOf(output)).hasAlphaChannel(), transparent);
    }

    // Projects crafted to claim gigantic canvases, fixed or automatic, are
    // refused with the save's message before anything of their size is made.
    void refusesCanvasesPastTheCeiling_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("canvas");
        // 100000 x 60000 is 6 000 000 000 pixels, more than an int can count.
        QTest::newRow("fixed 100000 x 60000") << "fixed.ovrelaproj" << QSize(100000, 60000);
        // Two layers 785131905 rows apart make the automatic canvas that tall, 7 x 785131905 = 5
        // 495 923 335 pixels, while the project file stays small.
        QTest::newRow("automatic 7 x 785131905") << "auto.ovrelaproj" << QSize(7, 785131905);
    }
    void refusesCanvasesPastTheCeiling() {
        QFETCH(QString, name);
        QFETCH(QSize, canvas);
        fixtures::FakePrompt prompt;
        // A 16 MB cache budget keeps the document itself small.
        COvrelaDoc doc(prompt, CCacheMan::BudgetFromMegabytes(16));
        doc.OnNewDocument();
        doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) {
            if (name.startsWith(u"fixed")) {
                list.Canvas()->autoSize = false;
                list.Canvas()->fixedWidth = canvas.width();
                list.Canvas()->fixedHeight = canvas.height();
                return;
            }
            // One small layer at the top left, one far below it.
            auto near = std::make_shared<CKLayerF>(list.cacheMan);
            near->width = canvas.width();
            near->height = 1;
            // far copies near and is then moved to the last row, so the automatic canvas spans
            // canvas.height() rows.
            auto far = std::make_shared<CKLayerF>(*near);
            far->y = canvas.height() - 1;
            list.InsertLayers({near, far}, -1, false);
        });
        const QString project = PathOf(name);
        QVERIFY(doc.WriteProjectFile(project));
        if (name.startsWith(u"fixed"))
            QCOMPARE(QFileInfo(project).size(), 61);

        const Run info = Cli({QStringLiteral("info"), project});
        const QJsonObject shown =
            QJsonDocument::fromJson(info.out).object()[QStringLiteral("canvas")].toObject();
        // info reports the claimed size unchanged.
        QCOMPARE(shown[QStringLiteral("canvasWidth")].toInt(), canvas.width());
        QCOMPARE(shown[QStringLiteral("canvasHeight")].toInt(), canvas.height());
        const QString output = PathOf(name + ".png");
        // 0 sets no address-space limit, so only the peak resident memory is checked.
        const Measured render = CliMeasured({QStringLiteral("render"), project, output}, 0);
        QCOMPARE(render.status, 1);
        QVERIFY(!QFile::exists(output));
        // A peak under 200 MiB shows that the render stopped before allocating anything of the
        // canvas's size.
        QVERIFY2(render.peakBytes < (qint64(200) << 20),
                 qPrintable(QString::number(render.peakBytes)));
    }

    // The hostile projects open under the sanitizers: the canvas is reported
    // as it is, cut at the box limit where it goes past it, and a render either
    // refuses it with the save's message or draws it.
    void hostileProjects_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<int>("renderStatus");
        // 1 << 30 is the box limit at which the reported canvas is cut.
        const int limit = 1 << 30;
        // Turned layers with an extreme scale or angle give a 1 x 1 canvas and render. Projects
        // whose extents overflow report the limit and are refused.
        QTest::newRow("turned, huge scale") << "turned-huge-scale.ovrelaproj" << QSize(1, 1) << 0;
        QTest::newRow("turned from the lowest int")
            << "turned-int-min.ovrelaproj" << QSize(1, 1) << 0;
        QTest::newRow("right edge past the int range")
            << "rect-overflow.ovrelaproj" << QSize(limit, limit) << 1;
        QTest::newRow("canvas extent past the int range")
            << "canvas-extent-overflow.ovrelaproj" << QSize(1, limit) << 1;
    }
    void hostileProjects() {
        QFETCH(QString, name);
        QFETCH(QSize, canvas);
        QFETCH(int, renderStatus);
        // These projects come ready-made from the fixture folder rather than being built here.
        const QString project = fixtures::FixturePath("hostile/" + name);
        const Run info = Cli({QStringLiteral("info"), project});
        QCOMPARE(info.status, 0);
        const QJsonObject shown =
            QJsonDocument::fromJson(info.out).object()[QStringLiteral("canvas")].toObject();
        QCOMPARE(shown[QStringLiteral("canvasWidth")].toInt(), canvas.width());
        QCOMPARE(shown[QStringLiteral("canvasHeight")].toInt(), canvas.height());

        const QString output = PathOf(name + ".png");
        const Run render = Cli({QStringLiteral("render"), project, output});
        QCOMPARE(render.status, renderStatus);
        if (renderStatus == 0)
            QCOMPARE(QImage(output).size(), canvas);
        else
            QVERIFY2(render.err.contains(QStringLiteral("保存用の画像を作成できません。")),
                     qPrintable(render.err));
    }

    // A legitimate 100-megapixel composite renders within its documented peak:
    // 4 bytes a pixel for the composite and 3 for the 24-bit copy of an opaque
    // one, about 0.7 GB, and 1 GB with the program. Unsanitized, it does so
    // under that limit of address space (ulimit -v).
    void rendersHundredMegapixelsWithinItsPeak() {
        fixtures::FakePrompt prompt;
        COvrelaDoc doc(prompt, CCacheMan::BudgetFromMegabytes(16));
        doc.OnNewDocument();
        // An RGB32 picture stays opaque, so the render takes the 24-bit copy counted in the
        // documented peak.
        QImage small(100, 100, QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                small.setPixel(x, y, qRgb(x * 2, y * 2, 128));
        QVERIFY(small.save(PathOf(QStringLiteral("small.png"))));
        const ImageLayerPtr layer =
            CreateImageLayer(doc.cacheMan, nullptr, PathOf(QStringLiteral("small.png")));
        QVERIFY(layer);
        layer->SetScaleXValue(100, true); // 10000 x 10000
        doc.DoEdit(nullptr, HINT_ALL,
                   [&](CKLayerList& list) { list.InsertLayers({layer}, -1, false); });
        const QString project = PathOf(QStringLiteral("large.png.ovrelaproj"));
        QVERIFY(doc.WriteProjectFile(project));

        const qint64 documentedPeak = qint64(1) << 30;
        // Thread stacks take address space but hardly any memory.
        const qint64 addressSpace =
            sanitized ? 0 : documentedPeak + (qint64(8) << 20) * QThread::idealThreadCount();
        qputenv("MALLOC_ARENA_MAX", "1"); // one heap, not one reserved per thread
        const QString output = PathOf(QStringLiteral("large.png"));
        const Measured render =
            CliMeasured({QStringLiteral("render"), project, output}, addressSpace);
        // The variable is unset after the run, so the child processes of later tests use the usual
        // heaps.
        qunsetenv("MALLOC_ARENA_MAX");
        QCOMPARE(render.status, 0);
        // QImageReader reads the size without decoding 100 megapixels into the test process.
        QCOMPARE(QImageReader(output).size(), QSize(10000, 10000));
        QVERIFY2(render.peakBytes < documentedPeak, qPrintable(QString::number(render.peakBytes)));
    }

    // Stores left behind by killed instances are cleaned when the tool starts.
    void cleansStaleStoresAtStart() {
        const fixtures::ScopedTmpDir temp; // the tool inherits TMPDIR
        // A folder with a store-like name and two files stands for what a killed run would leave
        // behind.
        const QString stale = *CTempStore::RootFolder() + "/F20200101000000deadbeef";
        QVERIFY(QDir().mkpath(stale));
        for (const char* name : {"check.dat", "TMP00000"}) {
            QFile file(stale + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString project = temp.filePath(QStringLiteral("fresh.ovrelaproj"));
        QFile file(project);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(freshProject);
        file.close();
        // Running info on a fresh project is enough to trigger the cleanup.
        QCOMPARE(Cli({QStringLiteral("info"), project}).status, 0);
        QVERIFY(!QFileInfo::exists(stale));
    }

    // A save killed at any moment leaves the picture and the project each
    // either as they were or complete in their new form, never in part.
    void saveKilledAtAnyMomentLeavesWholeFiles() {
        const fixtures::ScopedTmpDir temp; // for the stores the killed runs leave
        const QString before = PathOf(QStringLiteral("before.png"));
        const QString after = PathOf(QStringLiteral("after.png"));
        // Noise compresses badly, so saving the larger after.png takes long enough to be killed
        // partway through.
        SaveNoise(before, {600, 400}, 1);
        SaveNoise(after, {1600, 1200}, 2);
        const QString picture = PathOf(QStringLiteral("saved.png"));
        const QString project = picture + QStringLiteral(".ovrelaproj");
        const QStringList composeBefore{QStringLiteral("compose"), QStringLiteral("-o"), picture,
                                        before};
        const QStringList composeAfter{QStringLiteral("compose"), QStringLiteral("-o"), picture,
                                       after};
        QCOMPARE(Cli(composeBefore).status, 0);
        const QByteArray oldPicture = ReadAll(picture), oldProject = ReadAll(project);
        QElapsedTimer whole;
        whole.start();
        QCOMPARE(Cli(composeAfter).status, 0);
        // The duration is in microseconds, the unit QThread::usleep takes.
        const qint64 duration = whole.nsecsElapsed() / 1000;
        const QByteArray newPicture = ReadAll(picture), newProject = ReadAll(project);
        // Both files must change, or a killed save could not be told apart from a finished one.
        QVERIFY(newPicture != oldPicture && newProject != oldProject);

        constexpr int moments = 16;
        int interrupted = 0;
        // The 16 kill moments are spread over one full save's duration: at k = 8 the test waits
        // half the measured time.
        for (int k = 0; k < moments; ++k) {
            // Each round starts from the old files, so any partial write would show in the
            // comparison.
            QVERIFY(WriteAll(picture, oldPicture) && WriteAll(project, oldProject));
            QProcess save;
            save.start(QStringLiteral(OVRELA_CLI_PATH), composeAfter);
            QVERIFY(save.waitForStarted());
            QThread::usleep(quint64(duration * k / moments));
            save.kill();
            save.waitForFinished();
            // Only runs that the kill actually stopped are counted; a run that finished first
            // exits normally.
            if (save.exitStatus() == QProcess::CrashExit)
                ++interrupted;
            const QByteArray nowPicture = ReadAll(picture), nowProject = ReadAll(project);
            QVERIFY2(nowPicture == oldPicture || nowPicture == newPicture,
                     qPrintable(QString("picture after %1 of %2").arg(k).arg(moments)));
            QVERIFY2(nowProject == oldProject || nowProject == newProject,
                     qPrintable(QString("project after %1 of %2").arg(k).arg(moments)));
        }
        // At least one kill must land mid-run, or the loop would have checked only finished saves.
        QVERIFY(interrupted > 0);
    }

    // A save that runs out of room reports both files as not saved and leaves
    // the previous ones as they were.
    void saveOutOfRoomKeepsThePreviousFiles() {
        const fixtures::ScopedTmpDir temp;
        // Each picture, and so each store file, fits under the limit; the
        // composite of both and the project holding both do not.
        const QString before = PathOf(QStringLiteral("small-before.png"));
        const QString wide = PathOf(QStringLiteral("wide-after.png"));
        const QString tall = PathOf(QStringLiteral("tall-after.png"));
        SaveNoise(before, {60, 40}, 3);
        SaveNoise(wide, {400, 100}, 4);
        SaveNoise(tall, {100, 400}, 5);
        // 160 KiB is 163 840 bytes per file.
        const qint64 limit = 160 * 1024;
        // Each noise picture stays under the limit on its own, so reading the inputs is not what
        // fails.
        QVERIFY(QFileInfo(wide).size() < limit && QFileInfo(tall).size() < limit);
        const QString picture = PathOf(QStringLiteral("full.png"));
        const QString project = picture + QStringLiteral(".ovrelaproj");
        QCOMPARE(Cli({QStringLiteral("compose"), QStringLiteral("-o"), picture, before}).status, 0);
        const QByteArray oldPicture = ReadAll(picture), oldProject = ReadAll(project);

        const QString errPath = PathOf(QStringLiteral("full.err"));
        const int status = CliWithFileSizeLimit(
            {QStringLiteral("compose"), QStringLiteral("-o"), picture, wide, tall}, limit, errPath);
        const QString err = QString::fromLocal8Bit(ReadAll(errPath));
        QCOMPARE(status, 1);
        QVERIFY2(err.contains(QStringLiteral("画像をファイルに保存できません。")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("プロジェクトをファイルに保存できません。")),
                 qPrintable(err));
        // Both files keep their previous bytes after the failed saves.
        QCOMPARE(ReadAll(picture), oldPicture);
        QCOMPARE(ReadAll(project), oldProject);
    }

    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message"); // %1: the folder
        QTest::newRow("missing project")
            << QStringList{QStringLiteral("info"), QStringLiteral("%1/none.ovrelaproj")}
            << "%1/none.ovrelaproj が見つかりませんでした。";
        // A file without the .ovrelaproj extension is refused as a project on its name alone.
        QTest::newRow("not a project file")
            << QStringList{QStringLiteral("info"), QStringLiteral("%1/red.png")}
            << "拡張子.ovrelaproj以外のファイルはプロジェクトとして開けません。";
        QTest::newRow("undecodable picture")
            << QStringList{QStringLiteral("compose"), QStringLiteral("-o"),
                           QStringLiteral("%1/x.png"), QStringLiteral("%1/broken.png")}
            << "%1/broken.pngを開けません。";
        // FIFOs and device links given as pictures get the same message as an undecodable file,
        // with exit 1.
        for (const char* name : {"fifo.png", "zero.png", "random.jpg"}) {
            const QString picture = QStringLiteral("%1/") + QString::fromLatin1(name);
            QTest::addRow("picture that is no regular file: %s", name)
                << QStringList{QStringLiteral("compose"), QStringLiteral("-o"),
                               QStringLiteral("%1/x.png"), picture}
                << picture + QStringLiteral("を開けません。");
        }
        // Given as projects, the same kinds of files get the access-denied message instead.
        for (const char* name : {"fifo.ovrelaproj", "zero.ovrelaproj"}) {
            const QString project = QStringLiteral("%1/") + QString::fromLatin1(name);
            QTest::addRow("project that is no regular file: %s", name)
                << QStringList{QStringLiteral("info"), project}
                << project + QStringLiteral(" へのアクセスは拒否されました。");
        }
    }
    void failures() {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        for (QString& arg : args)
            arg = arg.arg(folder.path());
        const Run run = Cli(args);
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
        // Messages without %1 are used as they stand.
        QVERIFY2(run.err.contains(
                     message.contains(QStringLiteral("%1")) ? message.arg(folder.path()) : message),
                 qPrintable(run.err));
    }
};

VITRELLE_TEST(TestOvrelaCli);
#include "tst_OvrelaCli.moc"
