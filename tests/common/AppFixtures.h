#pragma once

#include "app/FramePanes.h"
#include "app/MainFrame.h"
#include "app/RecentFiles.h"
#include "common/FakePrompt.h"
#include "document/OvrelaDoc.h"
#include "gui/AppSettings.h"
#include "gui/CommandIds.h"
#include "gui/CommandTable.h"
#include "gui/SettingsStore.h"

#include <QTemporaryDir>

#include <memory>

namespace fixtures {

// A settings file of its own in a fresh folder.
struct TempSettings {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.ini"));
    CSettingsStore store{path};
};

// A main frame on a document, with everything it needs and a scripted prompt.
struct FrameKit {
    explicit FrameKit(CSettingsStore& store) : settings(store), recent(store, recentFileCount) {
        settings.Load();
        frame = std::make_unique<CMainFrame>(doc, settings, commands, recent);
        frame->SetPanes(CreateFramePanes(*frame, doc, settings));
        doc.OnNewDocument();
    }

    FakePrompt prompt;
    COvrelaDoc doc{prompt, 64 << 20};
    CAppSettings settings;
    CCommandTable commands;
    CRecentFiles recent;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace fixtures
