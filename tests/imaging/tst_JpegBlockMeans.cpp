#include "Fixtures.h"
#include "common/PictureFixtures.h"
#include "common/TestRegistry.h"

#include "imaging/JpegBlockMeans.h"
#include "imaging/ReducedDecode.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// How a test JPEG is written.
struct JpegStyle {
    QString sampling = QStringLiteral("4:2:0"); // or 4:2:2, 4:4:4, grey
    int quality = 90;
    int restartRows = 0;
    enum { Sequential, Progressive, ComponentsApart } scans = Sequential;
    bool storedAsRgb = false;
};

JpegStyle Style(const char* sampling, bool progressive, int quality = 90) {
    JpegStyle style;
    style.sampling = QString::fromLatin1(sampling);
    style.scans = progressive ? JpegStyle::Progressive : JpegStyle::Sequential;
    style.quality = quality;
    return style;
}

// Encodes image with libjpeg itself, whose every choice the other encoders hide.
QByteArray Encode(const QImage& image, const JpegStyle& style) {
    const bool grey = style.sampling == QLatin1String("grey");
    const QImage pixels =
        image.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(pixels.width());
    info.image_height = JDIMENSION(pixels.height());
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, style.quality, TRUE);
    if (style.storedAsRgb)
        jpeg_set_colorspace(&info, JCS_RGB);
    if (!grey && !style.storedAsRgb) {
        const bool halfAcross = style.sampling != QLatin1String("4:4:4");
        const bool halfDown = style.sampling == QLatin1String("4:2:0");
        info.comp_info[0].h_samp_factor = halfAcross ? 2 : 1;
        info.comp_info[0].v_samp_factor = halfDown ? 2 : 1;
    }
    info.restart_in_rows = style.restartRows;
    // The means of every component first, or of one component after another.
    std::vector<jpeg_scan_info> apart;
    if (style.scans == JpegStyle::Progressive)
        jpeg_simple_progression(&info);
    if (style.scans == JpegStyle::ComponentsApart) {
        for (int frequencies : {0, 1}) {
            for (int c = 0; c < info.num_components; ++c) {
                jpeg_scan_info scan{};
                scan.comps_in_scan = 1;
                scan.component_index[0] = c;
                scan.Ss = frequencies;
                scan.Se = frequencies == 0 ? 0 : 63;
                apart.push_back(scan);
            }
        }
        info.scan_info = apart.data();
        info.num_scans = int(apart.size());
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPLE*>(pixels.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// Smooth colour, in which subsampled components lose little.
QImage Gradients(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y,
                qRgb(x * 255 / width, y * 255 / height, (x + y) * 127 / (width + height) + 64));
    }
    return image;
}

// Detail in every block, so that the codes run long and varied.
QImage Busy(int width, int height) {
    QImage image = Gradients(width, height);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 27) - 16;
            row[x] = qRgb(std::clamp(qRed(row[x]) + noise, 0, 255),
                          std::clamp(qGreen(row[x]) - noise, 0, 255), qBlue(row[x]));
        }
    }
    return image;
}

// The eighth libjpeg itself makes, read from a file: its own path.
QImage GeneralEighth(const QByteArray& jpeg) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("eighth.jpg"));
    if (!fixtures::WriteFile(path, jpeg))
        return {};
    const std::optional<ReducedPicture> reduced = DecodeReducedJpegFile(path, 8);
    return reduced ? reduced->image : QImage();
}

} // namespace

Q_DECLARE_METATYPE(JpegStyle)

// A JPEG reduced by eight from the means of its blocks, read in parts that
// begin anywhere in the codes: the same picture as libjpeg's own eighth, and
// nothing where the codes are not what it reads.
class TestJpegBlockMeans : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesTheGeneralEighth_data() {
        QTest::addColumn<JpegStyle>("style");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("tolerance");
        // Grey means are exactly what libjpeg's eighth computes; colour
        // differs by the rounding of the colour conversion. Over a block of
        // a subsampled component libjpeg's colour changes, as it reads the
        // next frequencies too, where the mean's is one colour: on these
        // gradients by up to a tenth of the range. A progressive picture's
        // eighth comes from its first scan, which leaves out the means' last
        // bit; libjpeg reading that scan guesses the next frequencies from the
        // neighbouring means, a little more colour again.
        const QSize size(203, 121);
        for (const int parts : {1, 3}) {
            QTest::addRow("grey, %d parts", parts)
                << Style("grey", false) << false << size << parts << 0;
            QTest::addRow("4:4:4, %d parts", parts)
                << Style("4:4:4", false) << false << size << parts << 2;
            QTest::addRow("4:2:2, %d parts", parts)
                << Style("4:2:2", false) << false << size << parts << 12;
            QTest::addRow("4:2:0, %d parts", parts)
                << Style("4:2:0", false) << false << size << parts << 12;
            QTest::addRow("progressive grey, %d parts", parts)
                << Style("grey", true) << false << size << parts << 2;
            QTest::addRow("progressive 4:2:0, %d parts", parts)
                << Style("4:2:0", true) << false << size << parts << 16;
            // Blocks coded to their last frequency, without an end code,
            // and long runs of codes.
            QTest::addRow("busy grey at quality 100, %d parts", parts)
                << Style("grey", false, 100) << true << size << parts << 0;
            QTest::addRow("busy 4:4:4 at quality 100, %d parts", parts)
                << Style("4:4:4", false, 100) << true << size << parts << 2;
        }
        QTest::newRow("a single block") << Style("4:2:0", false) << false << QSize(5, 3) << 2 << 16;
    }
    void matchesTheGeneralEighth() {
        QFETCH(JpegStyle, style);
        QFETCH(bool, busy);
        QFETCH(QSize, size);
        QFETCH(int, parts);
        QFETCH(int, tolerance);
        const QImage picture =
            busy ? Busy(size.width(), size.height()) : Gradients(size.width(), size.height());
        const QByteArray jpeg = Encode(picture, style);
        const std::optional<BlockMeans> means = DecodeJpegBlockMeans(jpeg, parts);
        QVERIFY(means);
        QCOMPARE(means->fullSize, size);
        QCOMPARE(means->image.format(), QImage::Format_RGB32);
        const QImage general = GeneralEighth(jpeg);
        QCOMPARE(means->image.size(), general.size());
        const int difference = render::LargestColourDifference(means->image, general);
        QVERIFY2(difference <= tolerance, qPrintable(QString::number(difference)));
    }

    // However many parts, wherever they begin, the picture is the one read
    // in one part from the start.
    void partsMeetWhereverTheyBegin_data() {
        QTest::addColumn<JpegStyle>("style");
        QTest::addColumn<int>("parts");
        for (const char* sampling : {"4:2:0", "4:4:4", "grey"}) {
            for (const int parts : {2, 5, 16})
                QTest::addRow("%s, %d parts", sampling, parts)
                    << Style(sampling, false, 95) << parts;
        }
        QTest::newRow("progressive, 2 parts") << Style("4:2:0", true, 95) << 2;
        QTest::newRow("progressive, 5 parts") << Style("4:2:0", true, 95) << 5;
    }
    void partsMeetWhereverTheyBegin() {
        QFETCH(JpegStyle, style);
        QFETCH(int, parts);
        const QByteArray jpeg = Encode(Busy(640, 360), style);
        const std::optional<BlockMeans> whole = DecodeJpegBlockMeans(jpeg, 1);
        const std::optional<BlockMeans> split = DecodeJpegBlockMeans(jpeg, parts);
        QVERIFY(whole && split);
        QCOMPARE(split->image, whole->image);
        QCOMPARE(split->fullSize, QSize(640, 360));
    }

    // What it does not read gives nothing, and the general decoder's
    // eighth stands in for it where there is one.
    void givesNothingItDoesNotRead_data() {
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<bool>("generalReads");
        const QImage picture = Busy(320, 200);
        JpegStyle apart;
        apart.scans = JpegStyle::ComponentsApart;
        JpegStyle restarts;
        restarts.restartRows = 2;
        JpegStyle rgb;
        rgb.storedAsRgb = true;
        const QByteArray baseline = Encode(picture, {});
        QTest::newRow("progressive, one component's means first") << Encode(picture, apart) << true;
        QTest::newRow("restart markers") << Encode(picture, restarts) << true;
        QTest::newRow("stored as RGB") << Encode(picture, rgb) << true;
        QTest::newRow("cut short in its codes") << baseline.left(baseline.size() / 2) << true;
        QByteArray damaged = baseline;
        // Ones throughout: no code of a JPEG is all ones.
        for (qsizetype i = damaged.size() / 2; i < damaged.size() / 2 + 64; i += 2)
            damaged.replace(i, 2, QByteArray("\xFF\x00", 2));
        QTest::newRow("damaged codes") << damaged << true;
        QTest::newRow("cut in its header") << baseline.left(100) << false;
        QTest::newRow("png") << fixtures::Encode(picture, "png") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void givesNothingItDoesNotRead() {
        QFETCH(QByteArray, jpeg);
        QFETCH(bool, generalReads);
        QVERIFY(!DecodeJpegBlockMeans(jpeg, 2));
        QCOMPARE(bool(DecodeReducedJpeg(jpeg, 8)), generalReads);
    }

    void cancelledGivesNothing() {
        const QByteArray jpeg = Encode(Busy(320, 200), {});
        const std::atomic<bool> cancel = true;
        QVERIFY(!DecodeJpegBlockMeans(jpeg, 2, &cancel));
        const std::atomic<bool> goOn = false;
        QVERIFY(DecodeJpegBlockMeans(jpeg, 2, &goOn));
    }
};

VITRELLE_TEST(TestJpegBlockMeans);
#include "tst_JpegBlockMeans.moc"
