#pragma once

#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class CCacheMan;
class CKLayerList;

// What a copy or a drag of layers offers. The internal block is there at once;
// the self-contained block, the PNG file and the bitmaps are made only when a
// program asks for them, from a snapshot of the list taken at the copy. The
// pictures are offered only when the copied area fits under the pixel memory
// ceiling. The data keeps the copying document's cache manager, and with it
// the store the internal block names, alive for as long as it is offered.
class CLayerMimeData : public QMimeData {
public:
    enum Contents {
        LayersAndPictures, // a copy: layers for the program, pictures for others
        PicturesOnly,      // the composite of the whole canvas, no layer formats
        LayersOnly,        // a drag out of the layer list: nobody takes it as a picture
    };

    CLayerMimeData(std::shared_ptr<CCacheMan> cacheMan, std::shared_ptr<CKLayerList> snapshot,
                   Contents contents);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    // A copy with every offered format made now, except the internal block,
    // whose file references end with this process: what stays on the clipboard
    // once the program has ended.
    QMimeData* RenderAll() const;

    Contents Offered() const { return contents; }
    bool OffersPictures() const { return picturesOffered; }

    // A drag's layers taken by another instance as a move: that instance asks
    // for the move confirmation once it holds them, and only then may the
    // source let them go. Called at most once, from the request.
    std::function<void()> onTakenAsMove;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    const QByteArray& SelfContainedBlock() const;
    const QList<QUrl>& FileList() const;
    const QImage& CopiedArea() const;
    const QImage& Bitmap() const;
    const QByteArray& PngBytes() const;
    const QByteArray& BmpBytes() const;
    QByteArray ConfirmMove() const;

    std::shared_ptr<CCacheMan> cacheMan;
    std::shared_ptr<CKLayerList> snapshot;
    Contents contents;
    bool picturesOffered = false;
    // Made on the first request and kept for later ones.
    mutable std::optional<QByteArray> selfContained;
    mutable std::optional<QList<QUrl>> fileList;
    mutable std::optional<QImage> area;
    mutable std::optional<QImage> bitmap;
    mutable std::optional<QByteArray> png;
    mutable std::optional<QByteArray> bmp;
    mutable bool moveConfirmed = false;
};
