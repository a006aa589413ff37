/*
 * Runs the info, render and compose commands, each on its own document with a console prompt. info
 * prints a description of the opened project as JSON on standard output. render writes a project's
 * composite picture to a file. compose builds a new project from pictures and saves it to the
 * output path. Each returns 0 on success and 1 on failure.
 */
#include "cli/Commands.h"

#include "cli/ConsolePrompt.h"
#include "cli/ProjectInfo.h"
#include "document/CompositeExport.h"
#include "document/OvrelaDoc.h"
#include "imaging/CacheMan.h"
#include "model/KLayerI.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>

#include <cstdio>

namespace {

// The cache budget of a fresh installation.
const qint64 cacheBudget = CCacheMan::BudgetFromMegabytes(512);

int Fail(const QString& message) {
    PrintError(message);
    return 1;
}

} // namespace

int RunInfo(const QString& projectPath) {
    CConsolePrompt prompt;
    COvrelaDoc doc(prompt, cacheBudget);
    if (!doc.OnOpenDocument(projectPath))
        return 1;
    const QByteArray json = QJsonDocument(ProjectInfo(*doc.Current())).toJson();
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    return 0;
}

int RunRender(const QString& projectPath, const QString& outputPath) {
    CConsolePrompt prompt;
    COvrelaDoc doc(prompt, cacheBudget);
    if (!doc.OnOpenDocument(projectPath))
        return 1;
    // The document's prompt prints its messages, as for every other failure.
    return ExportCompositePicture(doc, outputPath) ? 0 : 1;
}

int RunCompose(const QString& outputPath, std::optional<float> opacity, const QStringList& images) {
    CConsolePrompt prompt(outputPath);
    COvrelaDoc doc(prompt, cacheBudget);
    doc.OnNewDocument();
    for (qsizetype i = 0; i < images.size(); ++i) {
        const ImageLayerPtr layer = CreateImageLayer(doc.cacheMan, nullptr, images[i]);
        if (!layer)
            return Fail(QCoreApplication::translate("Commands", "%1を開けません。")
                            .arg(QFileInfo(images[i]).absoluteFilePath()));
        // The first picture keeps the opacity it was loaded with; the option applies only to the
        // pictures after it.
        if (i > 0 && opacity)
            layer->opacity = *opacity;
        // Each picture is inserted at the end of the list in an edit of its own.
        doc.DoEdit(nullptr, HINT_ALL,
                   [&](CKLayerList& list) { list.InsertLayers({layer}, -1, false); });
    }
    // The save goes to the path the prompt was built with.
    return doc.SaveAs() ? 0 : 1;
}
