// A second program on the clipboard, for the tests that need a real X server:
//   clipboard_peer copy PICTURE...       copies the pictures with an ellipse in
//                                         front, everything selected as by Ctrl+A
//   clipboard_peer composite PICTURE...  copies the composite of the pictures
//   clipboard_peer paste                  pastes into an empty project and prints the layers
// The copying modes serve the clipboard until their standard input closes.

#include "common/PeerProgram.h"
#include "document/OvrelaDoc.h"
#include "exchange/ClipboardCommands.h"
#include "exchange/Import.h"
#include "exchange/LayerCommands.h"
#include "imaging/CacheMan.h"
#include "model/KLayerI.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>

namespace {

using namespace fixtures;

void PrintLayers(COvrelaDoc& doc) {
    for (const LayerPtr& layer : doc.Current()->layers) {
        // The canvas has no size of its own: show the composite's.
        const QSize size = layer->GetType() == LayerTypeCanvas ? doc.Current()->GetCanvasSize()
                                                               : QSize(layer->width, layer->height);
        std::printf("%s %d %d", layer->GetDisplayName().toUtf8().constData(), size.width(),
                    size.height());
        if (const auto* image = dynamic_cast<const CKLayerI*>(layer.get())) {
            const BitmapPtr picture = doc.cacheMan->GetImage(image->imageKey);
            std::printf(" %08x", picture ? picture->Bitmap().pixel(0, 0) : 0u);
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    QuietPrompt prompt;
    COvrelaDoc doc(prompt, CCacheMan::BudgetFromMegabytes(64));
    doc.OnNewDocument();
    QClipboard& clipboard = *QGuiApplication::clipboard();

    if (args[0] == QLatin1String("paste")) {
        const QMimeData* data = clipboard.mimeData();
        if (!data || !Paste(doc, nullptr, *data, {}))
            return 1;
        PrintLayers(doc);
        return 0;
    }

    for (const QString& path : args.mid(1)) {
        const ImageLayerPtr layer = CreateImageLayer(doc.cacheMan, nullptr, path);
        if (!layer)
            return 1;
        doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) { list.layers.push_back(layer); });
    }
    if (args[0] == QLatin1String("copy")) {
        AddFillLayer(doc, nullptr, true);
        doc.Current()->SelectAll();
        CopyLayers(doc, clipboard);
    } else {
        for (int i = 1; i < doc.Current()->Count(); ++i)
            doc.Current()->selection.push_back(uint32_t(i));
        CopyComposite(doc, clipboard);
    }
    PrintLine(QStringLiteral("ready"));

    return RunUntilInputCloses(app);
}
