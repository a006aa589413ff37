#pragma once

#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <memory>
#include <optional>

class CCacheMan;
class CKLayerList;

// What a copy or a drag of layers offers. The internal block is there at once;
// the self-contained block, the PNG file and the bitmap are made only when a
// program asks for them, from a snapshot of the list taken at the copy. The
// data keeps the copying document's cache manager, and with it the store the
// internal block names, alive for as long as it is offered.
class CLayerMimeData : public QMimeData {
public:
    // imageOnly: the composite of the whole canvas, no layer formats.
    CLayerMimeData(std::shared_ptr<CCacheMan> cacheMan, std::shared_ptr<CKLayerList> snapshot,
                   bool imageOnly);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    // A copy with every offered format made now, except the internal block,
    // whose file references end with this process: what stays on the clipboard
    // once the program has ended.
    QMimeData* RenderAll() const;

    bool ImageOnly() const { return imageOnly; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    const QByteArray& SelfContainedBlock() const;
    const QList<QUrl>& FileList() const;
    const QImage& CopiedArea() const;
    const QImage& Bitmap() const;
    const QByteArray& PngBytes() const;

    std::shared_ptr<CCacheMan> cacheMan;
    std::shared_ptr<CKLayerList> snapshot;
    bool imageOnly;
    // Made on the first request and kept for later ones.
    mutable std::optional<QByteArray> selfContained;
    mutable std::optional<QList<QUrl>> fileList;
    mutable std::optional<QImage> area;
    mutable std::optional<QImage> bitmap;
    mutable std::optional<QByteArray> png;
};
