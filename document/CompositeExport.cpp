#include "document/CompositeExport.h"

#include "document/OvrelaDoc.h"
#include "imaging/BitmapHolder.h"
#include "imaging/ImageCodec.h"
#include "imaging/PathNames.h"
#include "model/UserPrompt.h"

namespace {

const QString png = QStringLiteral(".png");

const QString transparentFilter =
    QStringLiteral("pngファイル (*.png)|*.png|すべてのファイル (*.*)|*.*||");
const QString opaqueFilter =
    QStringLiteral("pngファイル (*.png)|*.png|jpgファイル (*.jpg;*.jpeg)|*.jpg;*.jpeg|bmpファイル "
                   "(*.bmp)|*.bmp|すべてのファイル (*.*)|*.*||");

bool Is(const QString& extension, const QString& expected) {
    return extension.compare(expected, Qt::CaseInsensitive) == 0;
}

int FilterIndexFor(const QString& defaultExtension) {
    const QByteArray encoder = ImageTypeForExtension(u'.' + defaultExtension);
    return encoder == "png" ? 1 : encoder == "jpeg" ? 2 : encoder == "bmp" ? 3 : 4;
}

void Tell(CUserPrompt& prompt, const QString& text) {
    prompt.ShowMessage(text, CUserPrompt::Ok, CUserPrompt::NoIcon);
}

// The picture path to save to: from the document's project path, or chosen in
// the dialog. Nothing when the user cancels or the name cannot hold the picture.
std::optional<PathParts> ChoosePicturePath(COvrelaDoc& doc, bool ask, bool hasTransparency) {
    CUserPrompt& prompt = doc.Prompt();
    PathParts parts;
    const bool neverSaved = doc.GetPathName().isEmpty();
    if (neverSaved)
        ask = true;
    else
        parts = SplitExtension(SplitExtension(doc.GetPathName()).base);

    if (hasTransparency && !Is(parts.extension, png)) {
        if (!ask)
            Tell(prompt,
                 QStringLiteral("透明度を維持して保存するために拡張子をpngに変更してください。"
                                "\r\n\r\nまたは、キャンバスの色を不透明にしてから保存して"
                                "ください。"));
        parts.extension = png;
        ask = true;
    } else if (!hasTransparency && ImageTypeForExtension(parts.extension).isEmpty()) {
        if (!ask)
            Tell(prompt, QStringLiteral("拡張子をpng、jpg、jpeg、bmpのいずれかにしてください。"));
        parts.extension = png;
        ask = true;
    }
    if (!ask)
        return parts;

    CUserPrompt::SaveDialog dialog;
    dialog.initialName = neverSaved ? QString() : parts.base + parts.extension;
    dialog.defaultExtension =
        parts.extension.isEmpty() ? QStringLiteral("png") : parts.extension.mid(1);
    if (hasTransparency) {
        dialog.filter = transparentFilter;
        dialog.defaultExtension = QStringLiteral("png");
        dialog.filterIndex = 1;
    } else {
        dialog.filter = opaqueFilter;
        dialog.filterIndex = FilterIndexFor(dialog.defaultExtension);
    }
    const std::optional<QString> chosen = prompt.AskSaveFileName(dialog);
    if (!chosen)
        return std::nullopt;
    parts = SplitExtension(*chosen);
    // A project name typed in the dialog means the picture beside it.
    if (Is(parts.extension, projectExtension))
        parts = SplitExtension(parts.base);
    return parts;
}

} // namespace

QString PictureRefusal(const QString& extension, bool hasTransparency) {
    if (hasTransparency && !Is(extension, png))
        return QStringLiteral("保存できませんでした。\r\n\r\n透明度を維持して保存するために"
                              "拡張子はpngを指定してください。\r\nまたは、キャンバスの色を"
                              "不透明にしてから保存してください。");
    if (ImageTypeForExtension(extension).isEmpty())
        return QStringLiteral("保存できませんでした。\r\n\r\n拡張子はpng、jpg、jpeg、bmpの"
                              "いずれかを指定してください。");
    return {};
}

bool WriteCompositePicture(const CBitmapHolder& composite, bool hasTransparency,
                           const QString& path) {
    if (hasTransparency)
        return composite.SaveToFile(path);
    CBitmapHolder opaque;
    return opaque.CopyRgb24From(composite.Bitmap()) && opaque.SaveToFile(path);
}

bool SaveComposite(COvrelaDoc& doc, bool ask) {
    CUserPrompt& prompt = doc.Prompt();
    bool hasTransparency = false;
    prompt.BeginWait();
    const BitmapPtr composite = doc.RenderDocumentBitmap(hasTransparency);
    prompt.EndWait();
    if (!composite) {
        Tell(prompt, QStringLiteral("保存用の画像を作成できません。"));
        return false;
    }

    const std::optional<PathParts> parts = ChoosePicturePath(doc, ask, hasTransparency);
    if (!parts)
        return false;
    if (const QString refusal = PictureRefusal(parts->extension, hasTransparency);
        !refusal.isEmpty()) {
        Tell(prompt, refusal);
        return false;
    }

    const QString picturePath = parts->base + parts->extension;
    const bool pictureWritten = WriteCompositePicture(*composite, hasTransparency, picturePath);
    if (!pictureWritten)
        Tell(prompt, QStringLiteral("画像をファイルに保存できません。"));
    const bool projectWritten = doc.WriteProjectFile(picturePath + projectExtension);
    return pictureWritten && projectWritten;
}

bool COvrelaDoc::Save() {
    return SaveComposite(*this, false);
}

bool COvrelaDoc::SaveAs() {
    return SaveComposite(*this, true);
}
