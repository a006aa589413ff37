// The alignment benchmark: every pair that make_align_pairs wrote, aligned by
// this program's automatic alignment and by Hugin's feature pipeline, each run
// as its own process from the picture files to the transform. For each pair:
// the mean distance between where the moving picture's corner pixels land and
// where they should (ours both as fitted and as the image layer holds it, in
// whole-pixel positions), the wall time and the peak resident memory.
//
//   align_table PAIR_FOLDER [NAME...]     (all pairs when no name is given)
//
// HUGIN=0 leaves the peer out. align_vs_hugin.sh installs the peer, makes the
// pairs and runs this.
#include "align/AutoAlign.h"
#include "align/LayerPlacement.h"
#include "imaging/BitmapHolder.h"
#include "model/KLayerI.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Pair {
    QString name, base, moving;
    double overlap = 0;
    AffineMap truth; // moving pixels to base pixels
};

struct Outcome {
    bool aligned = false;
    AffineMap fitted;
    AffineMap layer;
    double seconds = 0;
    double peakMegabytes = 0;
    int matches = 0;
    double share = 0;
};

std::vector<Pair> ReadPairs(const QString& relative) {
    std::vector<Pair> pairs;
    const QString folder = QDir(relative).absolutePath();
    QFile file(folder + "/pairs.tsv");
    if (!file.open(QIODevice::ReadOnly))
        return pairs;
    QTextStream in(&file);
    in.readLine();
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(u'\t');
        if (f.size() < 10)
            continue;
        Pair p{f[0], folder + "/" + f[1], folder + "/" + f[2], f[3].toDouble(), {}};
        p.truth = {f[4].toDouble(), f[5].toDouble(), f[7].toDouble(),
                   f[8].toDouble(), f[6].toDouble(), f[9].toDouble()};
        pairs.push_back(p);
    }
    return pairs;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Ours, in this process: both pictures decoded as the program decodes them,
// aligned, and the moving picture placed as an image layer at (0, 0).
std::optional<std::array<double, 14>> AlignHere(const Pair& pair) {
    // Both decoded side by side, as Hugin's tools load theirs.
    auto decodingBase = std::async(std::launch::async, [&] { return DecodeImageFile(pair.base); });
    const BitmapPtr moving = DecodeImageFile(pair.moving);
    const BitmapPtr base = decodingBase.get();
    if (!base || !moving)
        return std::nullopt;
    const AutoAlignResult result = AlignPictures(moving->Bitmap(), base->Bitmap());
    if (result.status != AutoAlignStatus::Aligned)
        return std::nullopt;
    CKLayerI layer(nullptr);
    layer.naturalWidth = layer.width = moving->Width();
    layer.naturalHeight = layer.height = moving->Height();
    ApplyPlacement(layer, PlacementFor(layer, result.transform));
    const AffineMap fitted = ToAffine(result.transform);
    const AffineMap placed = ToAffine(LayerTransform(layer));
    return std::array<double, 14>{fitted.a,
                                  fitted.b,
                                  fitted.c,
                                  fitted.d,
                                  fitted.tx,
                                  fitted.ty,
                                  placed.a,
                                  placed.b,
                                  placed.c,
                                  placed.d,
                                  placed.tx,
                                  placed.ty,
                                  double(result.matches),
                                  result.matchedShare};
}

// A child process runs fn; its wall time and peak memory are measured.
template <class Fn> bool InChild(Fn fn, double& seconds, double& peakMegabytes) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
        _exit(fn());
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return false;
    seconds = Seconds(start);
    peakMegabytes = std::max(peakMegabytes, double(usage.ru_maxrss) / 1024);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Outcome Ours(const Pair& pair) {
    Outcome outcome;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return outcome;
    const bool ok = InChild(
        [&] {
            close(pipeEnds[0]);
            const auto values = AlignHere(pair);
            if (!values)
                return 1;
            return write(pipeEnds[1], values->data(), sizeof *values) == sizeof *values ? 0 : 1;
        },
        outcome.seconds, outcome.peakMegabytes);
    close(pipeEnds[1]);
    std::array<double, 14> v{};
    if (ok && read(pipeEnds[0], v.data(), sizeof v) == sizeof v) {
        outcome.aligned = true;
        outcome.fitted = {v[0], v[1], v[2], v[3], v[4], v[5]};
        outcome.layer = {v[6], v[7], v[8], v[9], v[10], v[11]};
        outcome.matches = int(v[12]);
        outcome.share = v[13];
    }
    close(pipeEnds[0]);
    return outcome;
}

bool Run(const std::vector<std::string>& command, const QString& folder, double& seconds,
         double& peak) {
    double taken = 0;
    const bool ok = InChild(
        [&] {
            if (chdir(QFile::encodeName(folder).constData()) != 0)
                return 127;
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            std::vector<char*> argv;
            for (const std::string& arg : command)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            return 127;
        },
        taken, peak);
    seconds += taken;
    return ok;
}

QSize PictureSize(const QString& path) {
    const BitmapPtr picture = DecodeImageFile(path);
    return picture ? QSize(picture->Width(), picture->Height()) : QSize();
}

// Hugin's pipeline on a narrow field of view, where its panorama model is
// closest to a flat turn, scale and move; the moving picture gets a lens of
// its own so that its field of view, and so its scale, is free. Corners go
// through pano_trafo forward from the moving picture and back into the base.
Outcome Hugin(const Pair& pair, QSize movingSize) {
    Outcome outcome;
    QTemporaryDir work;
    const QString dir = work.path();
    const std::string base = pair.base.toStdString(), moving = pair.moving.toStdString();
    double& s = outcome.seconds;
    double& m = outcome.peakMegabytes;
    if (!Run({"pto_gen", "-f", "1", "-o", "p.pto", base, moving}, dir, s, m) ||
        !Run({"pto_lensstack", "--new-lens", "i1", "-o", "p.pto", "p.pto"}, dir, s, m) ||
        !Run({"cpfind", "--multirow", "-o", "p1.pto", "p.pto"}, dir, s, m) ||
        !Run({"pto_var", "--opt", "y1,p1,r1,v1", "-o", "p2.pto", "p1.pto"}, dir, s, m) ||
        !Run({"autooptimiser", "-n", "-o", "p3.pto", "p2.pto"}, dir, s, m))
        return outcome;
    QFile found(dir + "/p1.pto");
    if (!found.open(QIODevice::ReadOnly) || found.readAll().count("\nc ") < 3)
        return outcome;
    const double r = movingSize.width() - 1, b = movingSize.height() - 1;
    QFile corners(dir + "/corners.txt");
    if (!corners.open(QIODevice::WriteOnly))
        return outcome;
    corners.write(QStringLiteral("0 0\n%1 0\n%1 %2\n0 %2\n").arg(r).arg(b).toLatin1());
    corners.close();
    const QString script =
        "pano_trafo p3.pto 1 < corners.txt > pano.txt && pano_trafo -r p3.pto 0 < pano.txt > "
        "back.txt";
    double unused = 0, unusedPeak = 0;
    if (!Run({"sh", "-c", script.toStdString()}, dir, unused, unusedPeak))
        return outcome;
    QFile back(dir + "/back.txt");
    if (!back.open(QIODevice::ReadOnly))
        return outcome;
    const QList<QByteArray> numbers = back.readAll().simplified().split(' ');
    if (numbers.size() != 8)
        return outcome;
    // The map through the corners (0, 0), (r, 0) and (0, b).
    const double x0 = numbers[0].toDouble(), y0 = numbers[1].toDouble();
    outcome.fitted = {(numbers[2].toDouble() - x0) / r,
                      (numbers[6].toDouble() - x0) / b,
                      (numbers[3].toDouble() - y0) / r,
                      (numbers[7].toDouble() - y0) / b,
                      x0,
                      y0};
    // The fourth corner is carried too: the mean error below uses all four
    // from the pipeline itself.
    outcome.layer = outcome.fitted;
    outcome.layer.tx = numbers[4].toDouble(); // (r, b) lands here
    outcome.layer.ty = numbers[5].toDouble();
    outcome.aligned = true;
    return outcome;
}

double CornerError(const AffineMap& got, const AffineMap& truth, QSize size) {
    const double r = size.width() - 1, b = size.height() - 1;
    double sum = 0;
    for (const QPointF c : {QPointF(0, 0), QPointF(r, 0), QPointF(r, b), QPointF(0, b)}) {
        const QPointF d = got.Map(c) - truth.Map(c);
        sum += std::hypot(d.x(), d.y());
    }
    return sum / 4;
}

// Hugin's four corners as carried, not through an affine map.
double HuginCornerError(const Outcome& o, const AffineMap& truth, QSize size) {
    const double r = size.width() - 1, b = size.height() - 1;
    const std::array<QPointF, 4> picture{QPointF(0, 0), QPointF(r, 0), QPointF(r, b),
                                         QPointF(0, b)};
    const std::array<QPointF, 4> landed{o.fitted.Map(picture[0]), o.fitted.Map(picture[1]),
                                        QPointF(o.layer.tx, o.layer.ty), o.fitted.Map(picture[3])};
    double sum = 0;
    for (size_t i = 0; i < 4; ++i) {
        const QPointF d = landed[i] - truth.Map(picture[i]);
        sum += std::hypot(d.x(), d.y());
    }
    return sum / 4;
}

QString Error(bool aligned, double error) {
    return aligned ? QString::number(error, 'f', 3) : QStringLiteral("lost");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: align_table PAIR_FOLDER [NAME...]\n");
        return 2;
    }
    const bool withHugin = qEnvironmentVariable("HUGIN") != QLatin1String("0");
    const QStringList only = args.mid(2);
    std::printf("| pair | overlap | ours: corner error fitted / as layer (px) | time (s) | "
                "peak (MB) | matches | Hugin: corner error (px) | time (s) | peak (MB) | "
                "goals |\n|---|---|---|---|---|---|---|---|---|---|\n");
    int missed = 0;
    for (const Pair& pair : ReadPairs(args[1])) {
        if (!only.isEmpty() && !only.contains(pair.name))
            continue;
        const QSize size = PictureSize(pair.moving);
        const Outcome ours = Ours(pair);
        const double fitted = CornerError(ours.fitted, pair.truth, size);
        const double placed = CornerError(ours.layer, pair.truth, size);
        Outcome peer;
        double peerError = 0;
        if (withHugin) {
            peer = Hugin(pair, size);
            peerError = HuginCornerError(peer, pair.truth, size);
        }
        // Goals: 0.6 px as the layer holds it, in whole pixels, from 30 %
        // overlap on; and the alignment, as fitted, never worse than the
        // peer's where the peer aligned.
        QStringList goals;
        if (pair.overlap >= 0.295 && (!ours.aligned || placed > 0.6))
            goals << QStringLiteral("error > 0.6");
        if (withHugin && peer.aligned && (!ours.aligned || fitted > peerError))
            goals << QStringLiteral("worse than Hugin");
        missed += goals.isEmpty() ? 0 : 1;
        const QString line =
            QStringLiteral("| %1 | %2 % | %3 / %4 | %5 | %6 | %7 | %8 | %9 | %10 | %11 |\n")
                .arg(pair.name)
                .arg(qRound(pair.overlap * 100))
                .arg(Error(ours.aligned, fitted), Error(ours.aligned, placed))
                .arg(ours.seconds, 0, 'f', 2)
                .arg(qRound(ours.peakMegabytes))
                .arg(QStringLiteral("%1 (%2 %)").arg(ours.matches).arg(qRound(ours.share * 100)))
                .arg(withHugin ? Error(peer.aligned, peerError) : QStringLiteral("-"))
                .arg(withHugin ? QString::number(peer.seconds, 'f', 2) : QStringLiteral("-"))
                .arg(withHugin ? QString::number(qRound(peer.peakMegabytes)) : QStringLiteral("-"))
                .arg(goals.isEmpty() ? QStringLiteral("met") : goals.join(QStringLiteral(", ")));
        std::fputs(line.toUtf8().constData(), stdout);
        std::fflush(stdout);
    }
    return missed == 0 ? 0 : 1;
}
