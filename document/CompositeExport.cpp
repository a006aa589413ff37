#include "document/CompositeExport.h"

#include "document/OvrelaDoc.h"
#include "imaging/BitmapHolder.h"
#include "imaging/CacheMan.h"
#include "imaging/ImageCodec.h"
#include "imaging/PathNames.h"
#include "model/KLayerI.h"
#include "model/UserPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString png = QStringLiteral(".png");
const QString webp = QStringLiteral(".webp");

QString TransparentFilter() {
    return QCoreApplication::translate(
        "CompositeExport",
        "pngファイル (*.png)|*.png|webpファイル (*.webp)|*.webp|すべてのファイル (*.*)|*.*||");
}

QString OpaqueFilter() {
    return QCoreApplication::translate(
        "CompositeExport",
        "pngファイル (*.png)|*.png|jpgファイル (*.jpg;*.jpeg)|*.jpg;*.jpeg|bmpファイル "
        "(*.bmp)|*.bmp|webpファイル (*.webp)|*.webp|すべてのファイル (*.*)|*.*||");
}

bool Is(const QString& extension, const QString& expected) {
    return extension.compare(expected, Qt::CaseInsensitive) == 0;
}

int FilterIndexFor(const QString& defaultExtension) {
    const QByteArray encoder = ImageTypeForExtension(u'.' + defaultExtension);
    return encoder == "png"    ? 1
           : encoder == "jpeg" ? 2
           : encoder == "bmp"  ? 3
           : encoder == "webp" ? 4
                               : 5;
}

void Tell(CUserPrompt& prompt, const QString& text) {
    prompt.ShowMessage(text, CUserPrompt::Ok, CUserPrompt::NoIcon);
}

// Why a picture extension cannot take the composite: one with transparency
// goes only into PNG or lossless WebP, any picture only into PNG, JPEG, BMP or
// WebP.
enum class Unfit { No, NeedsAlpha, UnknownType };

Unfit UnfitExtension(const QString& extension, bool hasTransparency) {
    if (hasTransparency && !Is(extension, png) && !Is(extension, webp))
        return Unfit::NeedsAlpha;
    if (ImageTypeForExtension(extension).isEmpty())
        return Unfit::UnknownType;
    return Unfit::No;
}

// Asked before the dialog when the name the project was saved under does not fit.
QString ChangeRequest(Unfit why) {
    if (why == Unfit::NeedsAlpha)
        return QCoreApplication::translate(
            "CompositeExport",
            "透明度を維持して保存するために拡張子をpngかwebpに変更してください。"
            "\r\n\r\nまたは、キャンバスの色を不透明にしてから保存してください。");
    return QCoreApplication::translate(
        "CompositeExport", "拡張子をpng、jpg、jpeg、bmp、webpのいずれかにしてください。");
}

// Told when the final name does not fit; nothing is saved then.
QString Refusal(Unfit why) {
    if (why == Unfit::NeedsAlpha)
        return QCoreApplication::translate(
            "CompositeExport", "保存できませんでした。\r\n\r\n透明度を維持して保存するために"
                               "拡張子はpngかwebpを指定してください。\r\nまたは、キャンバスの色を"
                               "不透明にしてから保存してください。");
    return QCoreApplication::translate(
        "CompositeExport", "保存できませんでした。\r\n\r\n拡張子はpng、jpg、jpeg、bmp、webpの"
                           "いずれかを指定してください。");
}

// The save dialog, proposing the picture name proposed (none for a project
// never saved). Nothing when the user cancels.
std::optional<PathParts> AskPicturePath(CUserPrompt& prompt, const PathParts& proposed,
                                        bool neverSaved, bool hasTransparency) {
    CUserPrompt::SaveDialog dialog;
    dialog.initialName = neverSaved ? QString() : proposed.base + proposed.extension;
    if (hasTransparency) {
        // The two formats that keep alpha; WebP stays chosen once it was.
        const bool keepWebp = Is(proposed.extension, webp);
        dialog.filter = TransparentFilter();
        dialog.defaultExtension = keepWebp ? QStringLiteral("webp") : QStringLiteral("png");
        dialog.filterIndex = keepWebp ? 2 : 1;
    } else {
        dialog.filter = OpaqueFilter();
        dialog.defaultExtension =
            proposed.extension.isEmpty() ? QStringLiteral("png") : proposed.extension.mid(1);
        dialog.filterIndex = FilterIndexFor(dialog.defaultExtension);
    }
    const std::optional<QString> chosen = prompt.AskSaveFileName(dialog);
    if (!chosen)
        return std::nullopt;
    const PathParts parts = SplitExtension(*chosen);
    // A project name typed in the dialog means the picture beside it.
    return Is(parts.extension, projectExtension) ? SplitExtension(parts.base) : parts;
}

struct ChosenPicture {
    PathParts parts;
    bool fromDialog = false;
};

// The picture path to save to: the one the project was saved under, or chosen
// in the dialog when asked, when never saved or when that one does not fit.
// Nothing when the user cancels.
std::optional<ChosenPicture> ChoosePicturePath(COvrelaDoc& doc, bool ask, bool hasTransparency) {
    const bool neverSaved = doc.GetPathName().isEmpty();
    const bool dialogComes = ask || neverSaved;
    // A saved project is named after its picture plus the project extension.
    PathParts parts =
        neverSaved ? PathParts() : SplitExtension(SplitExtension(doc.GetPathName()).base);
    const Unfit unfit = UnfitExtension(parts.extension, hasTransparency);
    if (unfit == Unfit::No && !dialogComes)
        return ChosenPicture{parts, false};
    if (unfit != Unfit::No) {
        if (!dialogComes)
            Tell(doc.Prompt(), ChangeRequest(unfit));
        parts.extension = png;
    }
    const std::optional<PathParts> chosen =
        AskPicturePath(doc.Prompt(), parts, neverSaved, hasTransparency);
    if (!chosen)
        return std::nullopt;
    return ChosenPicture{*chosen, true};
}

// Before either file is written, every picture the project embeds has its
// store file: pictures held in memory are written again where they are
// missing (the store vanished, or a write failed for want of room), and the
// save waits for that. A layer whose picture is gone from memory and store
// alike is named to the user; nothing is written then.
bool PicturesReadyToSave(COvrelaDoc& doc) {
    if (!doc.cacheMan)
        return false;
    doc.Prompt().BeginWait();
    const bool stored = doc.cacheMan->StoreEveryPicture();
    doc.Prompt().EndWait();
    if (!stored) {
        Tell(doc.Prompt(), QCoreApplication::translate("CompositeExport",
                                                       "プロジェクトをファイルに保存できません。"));
        return false;
    }
    QStringList lost;
    for (const LayerPtr& layer : doc.Current()->layers) {
        const auto* image = dynamic_cast<const CKLayerI*>(layer.get());
        if (image && !doc.cacheMan->GetStore().FindFile(image->imageKey))
            lost << image->GetDisplayName();
    }
    if (lost.isEmpty())
        return true;
    Tell(doc.Prompt(),
         QCoreApplication::translate(
             "CompositeExport",
             "保存できませんでした。\r\n\r\n次のレイヤーの画像がテンポラリファイルから"
             "失われました。\r\n%1")
             .arg(lost.join(QStringLiteral("\r\n"))));
    return false;
}

// The composite to save, made under the wait cursor; nothing, once the user
// has been told, when it cannot be made.
BitmapPtr RenderToSave(COvrelaDoc& doc, bool& hasTransparency) {
    doc.Prompt().BeginWait();
    const BitmapPtr composite = doc.RenderDocumentBitmap(hasTransparency);
    doc.Prompt().EndWait();
    if (!composite)
        Tell(doc.Prompt(), CannotCreatePictureText());
    return composite;
}

// True, after telling the user, when the extension cannot take the composite.
bool Refused(CUserPrompt& prompt, const QString& extension, bool hasTransparency) {
    const Unfit unfit = UnfitExtension(extension, hasTransparency);
    if (unfit != Unfit::No)
        Tell(prompt, Refusal(unfit));
    return unfit != Unfit::No;
}

// Writes the composite: with its alpha when it has transparency, else as a
// 24-bit picture, so that JPEG and BMP carry no alpha and PNG files are 24-bit.
// The PNG and WebP writers leave the alpha of an opaque picture out by
// themselves.
bool WriteCompositePicture(const CBitmapHolder& composite, bool hasTransparency,
                           const QString& path) {
    const QByteArray type = ImageTypeForPath(path);
    if (hasTransparency || type == "png" || type == "webp")
        return composite.SaveToFile(path);
    CBitmapHolder opaque;
    return opaque.CopyRgb24From(composite.Bitmap()) && opaque.SaveToFile(path);
}

// The same, telling the user when the file cannot be written.
bool WritePicture(CUserPrompt& prompt, const CBitmapHolder& composite, bool hasTransparency,
                  const QString& path) {
    if (WriteCompositePicture(composite, hasTransparency, path))
        return true;
    Tell(prompt,
         QCoreApplication::translate("CompositeExport", "画像をファイルに保存できません。"));
    return false;
}

// After the dialog: when the picture or the project beside it exists, the user
// is asked once, with the files that would be replaced named.
bool MayReplace(CUserPrompt& prompt, const QString& picturePath) {
    QStringList existing;
    for (const QString& path : {picturePath, picturePath + projectExtension}) {
        // A folder in the way is no file to replace; writing there fails.
        if (const QFileInfo file(path); file.exists() && !file.isDir())
            existing << QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    }
    if (existing.isEmpty())
        return true;
    const QString question =
        QCoreApplication::translate("CompositeExport", "%1 は既に存在します。\r\n上書きしますか？")
            .arg(existing.join(QStringLiteral("\r\n")));
    return prompt.AskReplace(question) == CUserPrompt::AnswerYes;
}

} // namespace

bool SaveComposite(COvrelaDoc& doc, bool ask) {
    if (!PicturesReadyToSave(doc))
        return false;
    bool hasTransparency = false;
    const BitmapPtr composite = RenderToSave(doc, hasTransparency);
    if (!composite)
        return false;
    const std::optional<ChosenPicture> chosen = ChoosePicturePath(doc, ask, hasTransparency);
    if (!chosen || Refused(doc.Prompt(), chosen->parts.extension, hasTransparency))
        return false;
    const QString picturePath = chosen->parts.base + chosen->parts.extension;
    if (chosen->fromDialog && !MayReplace(doc.Prompt(), picturePath))
        return false;
    // A picture that cannot be written still leaves the project saved.
    const bool pictureWritten =
        WritePicture(doc.Prompt(), *composite, hasTransparency, picturePath);
    const bool projectWritten = doc.WriteProjectFile(picturePath + projectExtension);
    return pictureWritten && projectWritten;
}

bool ExportCompositePicture(COvrelaDoc& doc, const QString& path) {
    bool hasTransparency = false;
    const BitmapPtr composite = RenderToSave(doc, hasTransparency);
    return composite && !Refused(doc.Prompt(), SplitExtension(path).extension, hasTransparency) &&
           WritePicture(doc.Prompt(), *composite, hasTransparency, path);
}

bool COvrelaDoc::Save() {
    return SaveComposite(*this, false);
}

bool COvrelaDoc::SaveAs() {
    return SaveComposite(*this, true);
}
