/*
 * Runs the compare command. Each input is loaded as a decoded picture or, when it is a project
 * file, as its rendered composite. The two are then diffed, a highlight picture is written when
 * asked for, and the counts are printed as text or JSON. Two plain pictures load in parallel,
 * while a project makes loading sequential. The exit status tells a match, a difference and any
 * error apart, including a failed allocation during the diff.
 */
#include "cli/CompareCommand.h"

#include "cli/ConsolePrompt.h"
#include "compare/ImageDiff.h"
#include "document/OvrelaDoc.h"
#include "imaging/BitmapHolder.h"
#include "imaging/CacheMan.h"
#include "imaging/ImageCodec.h"
#include "imaging/Platform.h"
#include "model/FileErrors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <future>
#include <optional>
#include <system_error>

namespace {

constexpr int exitMatch = 0;
constexpr int exitDiffer = 1;
constexpr int exitError = 2;

const qint64 cacheBudget = CCacheMan::BudgetFromMegabytes(512);

struct Request {
    QString first;
    QString second;
    CDiffOptions options;
    QString diffPath;
    bool json = false;
};

int UsageError(const char* problem) {
    std::fprintf(stderr,
                 "ovrela-cli: %s\nUsage: ovrela-cli compare A B [--threshold T] "
                 "[--antialiasing] [--diff OUT] [--json]\n",
                 problem);
    return exitError;
}

// Reads the arguments; a message when they do not make a request.
std::optional<Request> Parse(QStringList args, const char*& problem) {
    Request request;
    QStringList files;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--threshold")) {
            bool ok = false;
            // With no value ok stays false, so the option fails like a bad number. The negated
            // range test also rejects NaN, as well as values such as 1.5.
            const double value = args.isEmpty() ? -1 : args.takeFirst().toDouble(&ok);
            if (!ok || !(value >= 0 && value <= 1)) {
                problem = "--threshold needs a number from 0 to 1";
                return std::nullopt;
            }
            request.options.threshold = value;
        } else if (arg == QLatin1String("--antialiasing")) {
            request.options.ignoreAntialiasing = true;
        } else if (arg == QLatin1String("--diff")) {
            if (args.isEmpty()) {
                problem = "--diff needs a file name";
                return std::nullopt;
            }
            request.diffPath = args.takeFirst();
        } else if (arg == QLatin1String("--json")) {
            request.json = true;
        } else if (arg == QLatin1String("--")) {
            files += args;
            args.clear();
        } else if (arg.startsWith(u'-') && arg.size() > 1) {
            problem = "unknown option for compare";
            return std::nullopt;
        } else {
            files << arg;
        }
    }
    if (files.size() != 2) {
        problem = "compare needs two pictures or projects";
        return std::nullopt;
    }
    request.first = files[0];
    request.second = files[1];
    return request;
}

bool IsProject(const QString& path) {
    // A project is recognised by its extension alone, with case ignored.
    return path.endsWith(projectExtension, Qt::CaseInsensitive);
}

// What a file gave: its picture, or the message that says why there is none.
struct Loaded {
    QImage picture;
    QString failure;
};

// A file that cannot be opened is told as the system tells why.
std::optional<QString> OpenFailure(const QString& path) {
    // Opens and closes the file only to get the system's error code, so a missing or unreadable
    // file gets a precise message; a file that opens gives no failure.
    int error = 0;
    const int fd = os::OpenForReading(path, error);
    if (fd < 0)
        return FileErrorText(error, QFileInfo(path).absoluteFilePath());
    os::CloseFile(fd);
    return std::nullopt;
}

Loaded LoadPicture(const QString& path) {
    if (const auto failure = OpenFailure(path))
        return {{}, *failure};
    // A file that opens but does not decode gets its own message.
    const BitmapPtr bitmap = DecodeImageFile(path);
    if (!bitmap || !bitmap->HasBitmap())
        return {
            {},
            QCoreApplication::translate("CompareCommand", "%1 を画像として読み込めませんでした。")
                .arg(QFileInfo(path).absoluteFilePath())};
    return {bitmap->Bitmap(), {}};
}

Loaded LoadComposite(const QString& path) {
    if (const auto failure = OpenFailure(path))
        return {{}, *failure};
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    CConsolePrompt prompt;
    COvrelaDoc doc(prompt, cacheBudget);
    // The project path goes to the document as given; only the messages use the absolute path.
    if (!doc.OnOpenDocument(path))
        return {{},
                QCoreApplication::translate("CompareCommand",
                                            "%1 をプロジェクトとして開けませんでした。")
                    .arg(fullPath)};
    bool hasTransparency = false;
    const BitmapPtr composite = doc.RenderDocumentBitmap(hasTransparency);
    if (!composite || !composite->HasBitmap())
        return {{},
                QCoreApplication::translate("CompareCommand", "%1 の合成画像を作成できません。")
                    .arg(fullPath)};
    return {composite->Bitmap(), {}};
}

Loaded Load(const QString& path) {
    return IsProject(path) ? LoadComposite(path) : LoadPicture(path);
}

// Both inputs; two pictures are decoded side by side, one on each core.
std::pair<Loaded, Loaded> LoadBoth(const Request& request) {
    // When a project is involved, the two inputs are loaded one after the other.
    if (IsProject(request.first) || IsProject(request.second))
        return {Load(request.first), Load(request.second)};
    try {
        // The second picture decodes on another thread while this one decodes the first.
        auto second = std::async(std::launch::async, LoadPicture, request.second);
        Loaded first = LoadPicture(request.first);
        return {std::move(first), second.get()};
    } catch (const std::system_error&) {
        return {LoadPicture(request.first), LoadPicture(request.second)};
    }
}

QString Percent(double value) {
    return QString::number(value, 'f', 4);
}

void PrintResult(const Request& request, const CDiffResult& result) {
    const double largest = result.largest;
    if (request.json) {
        QJsonObject json{{"width", result.size.width()},
                         {"height", result.size.height()},
                         {"comparedPixels", result.Compared()},
                         {"differingPixels", result.differing},
                         {"percentage", result.Percentage()},
                         {"largestDifference", largest},
                         {"antialiasedPixels", result.antialiased},
                         {"threshold", request.options.threshold},
                         {"antialiasing", request.options.ignoreAntialiasing},
                         {"match", result.Matches()}};
        // The highlight's path is reported in absolute form.
        if (!request.diffPath.isEmpty())
            json["diff"] = QFileInfo(request.diffPath).absoluteFilePath();
        const QByteArray text = QJsonDocument(json).toJson();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        return;
    }
    // Percent keeps four decimals, so 1.23456 prints as 1.2346%.
    std::printf("size: %d x %d\n", result.size.width(), result.size.height());
    std::printf("differing pixels: %lld (%s%%)\n", static_cast<long long>(result.differing),
                Percent(result.Percentage()).toUtf8().constData());
    std::printf("largest difference: %s\n", QString::number(largest, 'f', 4).toUtf8().constData());
    if (request.options.ignoreAntialiasing)
        std::printf("anti-aliased pixels not counted: %lld\n",
                    static_cast<long long>(result.antialiased));
}

} // namespace

int RunCompare(QStringList args) {
    const char* problem = "";
    const std::optional<Request> request = Parse(std::move(args), problem);
    if (!request)
        return UsageError(problem);

    auto [first, second] = LoadBoth(*request);
    // The first failure, checked in the order A then B, is printed and ends the command.
    for (const Loaded* loaded : {&first, &second}) {
        if (!loaded->failure.isEmpty()) {
            PrintError(loaded->failure);
            return exitError;
        }
    }
    // The highlight is drawn into the first picture's pixels, and the second
    // goes before it is written: two photos' worth of memory is the most used.
    QImage highlight;
    // With no diff path, only the counts are computed. Otherwise the first picture is moved into
    // the highlight, so its pixels are not used again.
    const CDiffResult result = request->diffPath.isEmpty()
                                   ? DiffImages(first.picture, second.picture, request->options)
                                   : HighlightDifferences(std::move(first.picture), second.picture,
                                                          request->options, highlight);
    first.picture = QImage();
    second.picture = QImage();
    // An empty result size, or a requested highlight that came back null, is taken to mean memory
    // could not be allocated.
    if (result.size.isEmpty() || (!request->diffPath.isEmpty() && highlight.isNull())) {
        PrintError(
            QCoreApplication::translate("CompareCommand", "比較に必要なメモリを確保できません。"));
        return exitError;
    }
    if (!request->diffPath.isEmpty() && !SaveImageToFile(highlight, request->diffPath)) {
        PrintError(QCoreApplication::translate("CompareCommand", "%1 に差分画像を保存できません。")
                       .arg(QFileInfo(request->diffPath).absoluteFilePath()));
        return exitError;
    }
    PrintResult(*request, result);
    // The result is printed whether the pictures match or not; only the exit status tells the two
    // apart.
    return result.Matches() ? exitMatch : exitDiffer;
}
