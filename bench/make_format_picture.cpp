// Writes the 6000 x 4000 picture the format benchmark encodes: a photograph,
// cropped to 3:2 and scaled smoothly, or the photo-like fixture when none is
// given. Usage: make_format_picture OUT.png [PHOTO]
#include "bench/BenchFixtures.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_format_picture OUT.png [PHOTO]\n");
        return 2;
    }
    const QSize size(6000, 4000);
    QImage picture;
    if (argc > 2) {
        const QImage photo(QString::fromLocal8Bit(argv[2]));
        if (photo.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        const QSize crop = size.scaled(photo.size(), Qt::KeepAspectRatio);
        const QRect middle((photo.width() - crop.width()) / 2, (photo.height() - crop.height()) / 2,
                           crop.width(), crop.height());
        picture = photo.copy(middle).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        picture = bench::PhotoLike(size.width(), size.height(), 1);
    }
    return picture.convertToFormat(QImage::Format_RGB888).save(QString::fromLocal8Bit(argv[1])) ? 0
                                                                                                : 1;
}
