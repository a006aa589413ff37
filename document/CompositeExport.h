#pragma once

#include <QCoreApplication>
#include <QString>

class COvrelaDoc;

// Told when a picture of the composite cannot be made, for saving or for the
// clipboard: it would pass the pixel memory ceiling, or memory ran out.
inline QString CannotCreatePictureText() {
    return QCoreApplication::translate("CompositeExport", "保存用の画像を作成できません。");
}

// Saves the project as its composite picture and, beside it, the project file
// named after the picture. Asks for a name when ask is set, when the project has
// never been saved, or when its picture type cannot hold the composite: one with
// transparency goes only into PNG or lossless WebP, any picture only into PNG,
// JPEG, BMP or WebP. True
// only when both files were written; every failure is told through the
// document's prompt.
bool SaveComposite(COvrelaDoc& doc, bool ask);

// Writes the composite alone to path, under the same rules and with the same
// messages as a save, without asking for a name and without the project file.
bool ExportCompositePicture(COvrelaDoc& doc, const QString& path);
