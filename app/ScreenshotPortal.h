#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// The desktop portal's screenshot, where the desktop gives no other way to
// see the screen (a Wayland session): the desktop asks the user what to take
// (the whole screen or an area, in its own dialog) and hands back a picture
// file. Asynchronous: one of the signals follows every Request.
class CScreenshotPortal : public QObject {
    Q_OBJECT
public:
    explicit CScreenshotPortal(QObject* parent = nullptr);

    // False, and nothing follows, when no portal answers on the session bus.
    bool Request();

    // What the portal's answer means: the picture file's path, or nothing
    // when the user cancelled or the portal failed (failed says which).
    struct Answer {
        std::optional<QString> path;
        bool failed = false;
    };
    static Answer ReadAnswer(uint response, const QVariantMap& results);

Q_SIGNALS:
    void taken(const QString& path);
    void cancelled();
    void failed();

private Q_SLOTS:
    void OnResponse(uint response, const QVariantMap& results);

private:
    QString requestPath;
};
