#pragma once

#include <QObject>
#include <QString>

// Tells the windows, on the interface thread, when a picture decoded away
// from it has arrived in the cache manager, so that they show it.
class CPictureNotifier : public QObject {
    Q_OBJECT

Q_SIGNALS:
    // The picture of key, or the reduced copy that stands in for it, can be
    // shown now.
    void pictureArrived(const QString& key);
    // A picture file whose layer was made from its header alone did not
    // decode; its layer shows a transparent picture of the size it claimed.
    void pictureFailed(const QString& path);
};
