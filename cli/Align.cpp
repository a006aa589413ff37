/*
 * Runs the align command. The arguments are parsed into a request, and the base and moving
 * pictures are loaded as image layers of a new document. A transform from the moving picture onto
 * the base is then found, by fitting the given point pairs or by automatic feature matching. That
 * transform becomes the moving layer's placement, both layers are inserted and shifted onto the
 * canvas, and the document is saved. The report, as text or JSON, is printed only after the save
 * succeeds. The console prompt carries the output path, so the save writes there without asking.
 */
#include "cli/Align.h"

#include "align/AutoAlign.h"
#include "align/LayerPlacement.h"
#include "align/PointFit.h"
#include "cli/ConsolePrompt.h"
#include "document/OvrelaDoc.h"
#include "imaging/CacheMan.h"
#include "model/KLayerI.h"
#include "model/KLayerList.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <optional>
#include <variant>
#include <vector>

namespace {

const qint64 cacheBudget = CCacheMan::BudgetFromMegabytes(512);

// points being set chooses point fitting over automatic alignment; an unset opacity leaves the
// moving layer's opacity as loaded.
struct AlignRequest {
    QString base;
    QString moving;
    QString output;
    std::optional<std::vector<PointPair>> points;
    std::optional<float> opacity;
    bool keepAspect = false;
    bool json = false;
};

// "X1,Y1,X2,Y2;X1,Y1,X2,Y2;...": a point of the moving picture in its own
// pixels, then the point of the base it belongs on in the base's pixels.
std::optional<std::vector<PointPair>> ParsePoints(const QString& text) {
    std::vector<PointPair> pairs;
    // Empty segments from doubled or trailing semicolons are skipped, so "1,2,3,4;" gives a single
    // pair.
    for (const QString& pair : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList numbers = pair.split(u',');
        if (numbers.size() != 4)
            return std::nullopt;
        double v[4];
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            v[i] = numbers[i].trimmed().toDouble(&ok);
            // Text that does not parse is rejected, and so is a non-finite value, so one bad
            // number spoils the whole argument.
            if (!ok || !std::isfinite(v[i]))
                return std::nullopt;
        }
        pairs.push_back({{v[0], v[1]}, {v[2], v[3]}});
    }
    // An argument made only of separators gives no pairs and counts as malformed.
    if (pairs.empty())
        return std::nullopt;
    return pairs;
}

// The request, or the usage problem.
std::variant<AlignRequest, const char*> Parse(QStringList args) {
    AlignRequest request;
    QStringList pictures;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
            if (args.isEmpty())
                return "-o needs a file name";
            request.output = args.takeFirst();
        } else if (arg == QLatin1String("--points")) {
            // A missing value after --points is treated like a malformed one.
            request.points = args.isEmpty() ? std::nullopt : ParsePoints(args.takeFirst());
            if (!request.points)
                return "--points needs X1,Y1,X2,Y2 for each pair, pairs separated by ;";
        } else if (arg == QLatin1String("--opacity")) {
            bool ok = false;
            // With no value ok stays false and the option is refused; any number that parses is
            // accepted, and its range is not checked here.
            const float value = args.isEmpty() ? 0 : args.takeFirst().toFloat(&ok);
            if (!ok)
                return "--opacity needs a number (percent)";
            request.opacity = value;
        } else if (arg == QLatin1String("--keep-aspect")) {
            request.keepAspect = true;
        } else if (arg == QLatin1String("--json")) {
            request.json = true;
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            return "unknown option for align";
        } else {
            pictures << arg;
        }
    }
    // Exactly two names are needed: the first is the base, the second the moving picture.
    if (pictures.size() != 2)
        return "align needs BASE and MOVING";
    if (request.output.isEmpty())
        return "align needs -o OUTPUT";
    request.base = pictures[0];
    request.moving = pictures[1];
    return request;
}

const char* FitName(FitKind kind) {
    switch (kind) {
    case FitKind::None:
        return "none";
    case FitKind::Translation:
        return "translation";
    case FitKind::Similarity:
        return "similarity";
    case FitKind::PerAxis:
        return "per-axis";
    }
    return "";
}

const char* ProblemName(FitProblem problem) {
    switch (problem) {
    case FitProblem::None:
        return "";
    case FitProblem::InvalidPoints:
        return "invalid points";
    case FitProblem::CoincidentPoints:
        return "coincident points: moved only";
    case FitProblem::CollinearPoints:
        return "collinear points: one scale for both axes";
    case FitProblem::MirroredPoints:
        return "mirrored points";
    }
    return "";
}

// What was found, for the report.
struct Alignment {
    PictureTransform transform;
    QJsonObject details;
    QString summary;
};

std::optional<Alignment> FromPoints(const std::vector<PointPair>& points,
                                    const PictureTransform& current, bool keepAspect) {
    // The pairs are fitted without mirroring first. When that fit reports that a mirrored fit
    // would match better, they are fitted again with mirroring, and the report marks the result as
    // flipped.
    PointFit fit = FitPointPairs(points, current, {keepAspect, false});
    bool flipped = false;
    if (fit.mirrorFitsBetter) {
        fit = FitPointPairs(points, current, {keepAspect, true});
        flipped = true;
    }
    Alignment a{fit.transform, {}, {}};
    QJsonArray residuals;
    for (double r : fit.residuals)
        residuals.append(r);
    a.details = {{"method", "points"},
                 {"fit", FitName(fit.kind)},
                 {"residual", fit.rms},
                 {"residuals", residuals},
                 {"flipped", flipped}};
    // The JSON carries a problem key only when the fit reported one.
    if (fit.problem != FitProblem::None)
        a.details.insert("problem", ProblemName(fit.problem));
    a.summary = QStringLiteral("fit: %1 from %2 pairs%3\nresidual: %4 px (rms)")
                    .arg(FitName(fit.kind))
                    .arg(points.size())
                    .arg(fit.problem != FitProblem::None
                             ? QStringLiteral(" (%1)").arg(ProblemName(fit.problem))
                             : QString())
                    .arg(fit.rms, 0, 'f', 3);
    return a;
}

std::optional<Alignment> Automatically(const QImage& moving, const QImage& base, bool keepAspect) {
    AutoAlignOptions options;
    options.keepAspect = keepAspect;
    const AutoAlignResult result = AlignPictures(moving, base, options);
    // Any status other than Aligned prints its message and gives no alignment, so the command
    // exits with 1.
    if (result.status != AutoAlignStatus::Aligned) {
        PrintError(AutoAlignMessage(result.status));
        return std::nullopt;
    }
    Alignment a{result.transform, {}, {}};
    a.details = {{"method", "features"},
                 {"residual", result.residual},
                 {"matches", result.matches},
                 {"matchedShare", result.matchedShare}};
    // The matched share is shown as a rounded percent: 0.374 prints as 37 %.
    a.summary = QStringLiteral("matches: %1 (%2 % of the moving picture's features)\n"
                               "residual: %3 px (rms)")
                    .arg(result.matches)
                    .arg(qRound(result.matchedShare * 100))
                    .arg(result.residual, 0, 'f', 3);
    return a;
}

QJsonObject TransformJson(const PictureTransform& t) {
    return {{"rotation", t.rotation}, {"scaleX", t.scaleX},      {"scaleY", t.scaleY},
            {"mirrored", t.mirrored}, {"offsetX", t.offset.x()}, {"offsetY", t.offset.y()}};
}

QJsonObject PlacementJson(const ImageLayerPlacement& p) {
    return {{"x", p.x},
            {"y", p.y},
            {"scaleX", double(p.scaleX)},
            {"scaleY", double(p.scaleY)},
            {"rotation", double(p.rotation)},
            {"flipHorizontal", p.flipHorizontal},
            {"flipVertical", p.flipVertical}};
}

// The transform is in the base's pixels; the layer's fields are as saved,
// with the base at shift.
void Report(const Alignment& a, const ImageLayerPlacement& p, QPoint shift, bool json) {
    if (json) {
        QJsonObject out = a.details;
        out.insert("transform", TransformJson(a.transform));
        out.insert("layer", PlacementJson(p));
        out.insert("base", QJsonObject{{"x", shift.x()}, {"y", shift.y()}});
        const QByteArray text = QJsonDocument(out).toJson();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return;
    }
    const PictureTransform& t = a.transform;
    const QString text =
        QStringLiteral("%1\ntransform: moved to (%2, %3), turned %4°, scaled %5 x %6%7\n"
                       "layer: x %8, y %9, scale %10 % x %11 %, rotation %12°%13\n")
            .arg(a.summary)
            .arg(t.offset.x(), 0, 'f', 3)
            .arg(t.offset.y(), 0, 'f', 3)
            .arg(t.rotation, 0, 'f', 3)
            .arg(t.scaleX, 0, 'f', 5)
            .arg(t.scaleY, 0, 'f', 5)
            .arg(t.mirrored ? QStringLiteral(", mirrored") : QString())
            .arg(p.x)
            .arg(p.y)
            .arg(double(p.scaleX) * 100, 0, 'f', 3)
            .arg(double(p.scaleY) * 100, 0, 'f', 3)
            .arg(double(p.rotation) / 100, 0, 'f', 2)
            .arg(p.flipHorizontal || p.flipVertical
                     ? QStringLiteral(", flipped %1")
                           .arg(p.flipHorizontal ? u"horizontally" : u"vertically")
                     : QString());
    // The base line is left out when BringOntoCanvas moved nothing.
    const QString base = shift.isNull()
                             ? QString()
                             : QStringLiteral("base: x %1, y %2\n").arg(shift.x()).arg(shift.y());
    std::fputs((text + base).toUtf8().constData(), stdout);
}

// Both layers moved by whole pixels so that neither starts left of or above
// the canvas, which would cut it off; the move made.
QPoint BringOntoCanvas(CKLayerList& list) {
    // Starting at 0 means only negative corners lower the minimum, so layers already on the canvas
    // are never pushed further right or down.
    int left = 0, top = 0;
    // Only entries from index 1 onward are measured and moved. Example: a box at (-12, 5) gives
    // left -12 and top 0, so every layer moves 12 pixels right and (12, 0) is returned.
    for (int i = 1; i < list.Count(); ++i) {
        const QRect box = list.layers[size_t(i)]->GetBounds();
        left = std::min(left, box.x());
        top = std::min(top, box.y());
    }
    for (int i = 1; i < list.Count(); ++i) {
        list.layers[size_t(i)]->x -= left;
        list.layers[size_t(i)]->y -= top;
    }
    return {-left, -top};
}

int RunAlign(const AlignRequest& request) {
    // The prompt holds the output path, which the save takes as its file name and replaces without
    // asking.
    CConsolePrompt prompt(request.output);
    COvrelaDoc doc(prompt, cacheBudget);
    doc.OnNewDocument();
    std::vector<ImageLayerPtr> layers;
    // The base is loaded first and the moving picture second, so layers[1] is the moving one.
    for (const QString& path : {request.base, request.moving}) {
        const ImageLayerPtr layer = CreateImageLayer(doc.cacheMan, nullptr, path);
        if (!layer) {
            PrintError(QCoreApplication::translate("Align", "%1を開けません。")
                           .arg(QFileInfo(path).absoluteFilePath()));
            return 1;
        }
        layers.push_back(layer);
    }
    const ImageLayerPtr& moving = layers[1];
    std::optional<Alignment> alignment;
    if (request.points) {
        // The fit starts from the moving layer's current transform.
        alignment = FromPoints(*request.points, LayerTransform(*moving), request.keepAspect);
    } else {
        const BitmapPtr base = doc.cacheMan->GetImage(layers[0]->imageKey);
        const BitmapPtr picture = doc.cacheMan->GetImage(moving->imageKey);
        // If either bitmap is missing from the cache, alignment stays empty and the command
        // returns 1 without printing anything.
        if (base && picture)
            alignment = Automatically(picture->Bitmap(), base->Bitmap(), request.keepAspect);
    }
    if (!alignment)
        return 1;
    // The placement is applied before the layer is inserted, so the document is saved with the
    // moving picture already aligned.
    ApplyPlacement(*moving, PlacementFor(*moving, alignment->transform));
    if (request.opacity)
        moving->opacity = *request.opacity;
    QPoint shift;
    // Both layers are inserted at the end, base first, and shifted together in one edit.
    doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) {
        list.InsertLayers({layers[0]}, -1, false);
        list.InsertLayers({moving}, -1, false);
        shift = BringOntoCanvas(list);
    });
    if (!doc.SaveAs())
        return 1;
    // The placement is read back after the shift, so the reported x and y include it.
    Report(*alignment, PlacementOf(*moving), shift, request.json);
    return 0;
}

} // namespace

// A usage problem is handed to usageError, whose return becomes the exit status; otherwise the
// result is 0 on success and 1 on any failure.
int RunAlignCommand(QStringList args, const std::function<int(const char*)>& usageError) {
    const auto parsed = Parse(std::move(args));
    if (const auto* problem = std::get_if<const char*>(&parsed))
        return usageError(*problem);
    return RunAlign(std::get<AlignRequest>(parsed));
}
