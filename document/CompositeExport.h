#pragma once

#include <QString>

class COvrelaDoc;

class CBitmapHolder;

// The message refusing a composite for a picture with this extension: one with
// transparency goes only into PNG, any picture only into PNG, JPEG or BMP.
// Empty when the picture may be written.
QString PictureRefusal(const QString& extension, bool hasTransparency);

// Writes the composite: with its alpha when it has transparency, else as a
// 24-bit picture, so that JPEG and BMP carry no alpha and PNG files are 24-bit.
bool WriteCompositePicture(const CBitmapHolder& composite, bool hasTransparency,
                           const QString& path);

// Saves the project as its composite picture and, beside it, the project file
// named after the picture. Asks for a name when ask is set, when the project has
// never been saved, or when its picture type cannot hold the composite. True
// only when both files were written.
bool SaveComposite(COvrelaDoc& doc, bool ask);
