/*
 * Asks the desktop portal on the session D-Bus for an interactive screenshot, and turns its one
 * asynchronous Response signal into one of three Qt signals. Request subscribes to the Response of
 * the request object it expects, makes the Screenshot call, and moves the subscription if the
 * reply names another object. OnResponse unsubscribes, clears requestPath and lets ReadAnswer
 * interpret the result. requestPath is the state the two share.
 */
#include "app/ScreenshotPortal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QRandomGenerator>
#include <QUrl>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// The portal's answers: 0 success, 1 cancelled by the user, 2 ended otherwise.
constexpr uint responseSuccess = 0;
constexpr uint responseCancelled = 1;

} // namespace

CScreenshotPortal::CScreenshotPortal(QObject* parent) : QObject(parent) {}

bool CScreenshotPortal::Request() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The request's object is named by our bus name and a token of ours, so
    // that its answer is listened for before the call can produce it.
    const QString token = QStringLiteral("vitrelle%1").arg(QRandomGenerator::global()->generate());
    // A unique bus name such as ":1.42" loses its colon and has its dots turned into underscores,
    // giving "1_42", the form used in request object paths.
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString path = portalPath + QStringLiteral("/request/") + sender + u'/' + token;
    // A request still waiting loses its subscription, so only the newest request's answer reaches
    // OnResponse.
    if (!requestPath.isEmpty())
        bus.disconnect(portalService, requestPath, requestInterface, QStringLiteral("Response"),
                       this, SLOT(OnResponse(uint, QVariantMap)));
    requestPath = path;
    bus.connect(portalService, requestPath, requestInterface, QStringLiteral("Response"), this,
                SLOT(OnResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, screenshotInterface, QStringLiteral("Screenshot"));
    const QVariantMap options{{QStringLiteral("handle_token"), token},
                              {QStringLiteral("interactive"), true},
                              {QStringLiteral("modal"), true}};
    // The first argument is the parent window's identifier, left empty here.
    call << QString() << options;
    const QDBusReply<QDBusObjectPath> reply = bus.call(call);
    // On a failed call requestPath stays set; the next Request drops that subscription.
    if (!reply.isValid())
        return false;
    // An older portal names its request object itself.
    if (reply.value().path() != requestPath) {
        bus.disconnect(portalService, requestPath, requestInterface, QStringLiteral("Response"),
                       this, SLOT(OnResponse(uint, QVariantMap)));
        requestPath = reply.value().path();
        bus.connect(portalService, requestPath, requestInterface, QStringLiteral("Response"), this,
                    SLOT(OnResponse(uint, QVariantMap)));
    }
    return true;
}

CScreenshotPortal::Answer CScreenshotPortal::ReadAnswer(uint response, const QVariantMap& results) {
    // Cancelled gives an Answer with no path and failed false, which OnResponse emits as
    // cancelled.
    if (response == responseCancelled)
        return {};
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    // Any other response code counts as failed, and so does success when the uri is missing or is
    // not a file URL.
    if (response != responseSuccess || !uri.isLocalFile())
        return {std::nullopt, true};
    return {uri.toLocalFile(), false};
}

void CScreenshotPortal::OnResponse(uint response, const QVariantMap& results) {
    // Unsubscribing first means each request yields at most one signal.
    QDBusConnection::sessionBus().disconnect(portalService, requestPath, requestInterface,
                                             QStringLiteral("Response"), this,
                                             SLOT(OnResponse(uint, QVariantMap)));
    requestPath.clear();
    const Answer answer = ReadAnswer(response, results);
    if (answer.path)
        Q_EMIT taken(*answer.path);
    else if (answer.failed)
        Q_EMIT failed();
    else
        Q_EMIT cancelled();
}
