#pragma once

#include "common/FakePrompt.h"
#include "document/OvrelaDoc.h"
#include "model/DocView.h"

#include <QStringList>

namespace fixtures {

// Records every call the document makes, as "name:message" or "name:update hint".
class RecordingView : public CDocView {
public:
    RecordingView(QString name, QStringList& log) : name(std::move(name)), log(log) {}
    void OnUpdate(CDocView*, int hint) override {
        log << QStringLiteral("%1:update %2").arg(name).arg(hint);
    }
    void OnAppMessage(AppMessage message) override {
        log << QStringLiteral("%1:%2").arg(name).arg(MessageName(message));
    }

private:
    static QString MessageName(AppMessage message) {
        switch (message) {
        case WM_APP_SAVEFOCUS:
            return QStringLiteral("savefocus");
        case WM_APP_RESTOREFOCUS:
            return QStringLiteral("restorefocus");
        case WM_APP_EDITBEGIN:
            return QStringLiteral("editbegin");
        case WM_APP_EDITEND:
            return QStringLiteral("editend");
        default:
            return QString::number(message);
        }
    }
    QString name;
    QStringList& log;
};

// A recording view attached to a document for exactly its own lifetime, as the
// program's views are.
class LinkedView : public RecordingView {
public:
    LinkedView(COvrelaDoc& doc, QString name, QStringList& log)
        : RecordingView(std::move(name), log), link(doc, *this) {}

private:
    CDocViewLink link;
};

} // namespace fixtures
