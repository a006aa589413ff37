#pragma once

#include "common/CommandSink.h"
#include "common/FakePrompt.h"
#include "common/LayerFixtures.h"
#include "common/ScopedTmpDir.h"
#include "document/OvrelaDoc.h"
#include "gui/CommandTable.h"
#include "panes/LayerIcons.h"
#include "panes/LayerListView.h"

#include <QApplication>
#include <QDrag>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace fixtures {

// Layers for the list from a short layout text, back to front after the canvas:
// "R" a rectangle, "E" an ellipse, "I" an image layer, each optionally named
// after a colon: "R:A I:photo.png E".
inline std::vector<LayerPtr> LayersFromLayout(const QString& layout) {
    std::vector<LayerPtr> layers;
    for (const QString& item : layout.split(u' ', Qt::SkipEmptyParts)) {
        const QString name = item.section(u':', 1);
        if (item.startsWith(u'I')) {
            auto image = Image(40, 30);
            image->name = name;
            layers.push_back(image);
            continue;
        }
        auto fill = Fill(0, 0, 10, 10, name);
        fill->ellipse = item.startsWith(u'E');
        layers.push_back(fill);
    }
    return layers;
}

// A shown layer list pane on a fresh document, with a text field below it in
// a window that records the commands posted to it, a command table for its
// menu, and the answers of the copy-or-move question.
struct ListKit {
    ScopedTmpDir tmp;
    FakePrompt prompt;
    COvrelaDoc doc{prompt, 64 << 20};
    CCommandTable commands;
    CommandSink window;
    CLayerListView& pane = *new CLayerListView(doc, commands, &window);
    QLineEdit& other = *new QLineEdit(&window);
    QList<bool> asked; // moveAllowed of every copy-or-move question
    int answer = 0;    // what the question answers

    explicit ListKit(const QString& layout = {}, QSize size = QSize(220, 300)) {
        doc.OnNewDocument();
        if (!layout.isEmpty())
            Add(LayersFromLayout(layout));
        pane.askDropEffect = [this](bool moveAllowed) {
            asked << moveAllowed;
            return answer;
        };
        pane.setGeometry(QRect(QPoint(), size));
        other.setGeometry(0, size.height(), size.width(), 24);
        window.resize(size.width(), size.height() + 24);
        window.show();
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        doc.InitialUpdateAllViews();
    }

    // Appends the layers as one edit, without selecting them.
    void Add(const std::vector<LayerPtr>& layers) {
        doc.DoEdit(nullptr, HINT_ALL, [&](CKLayerList& list) {
            list.layers.insert(list.layers.end(), layers.begin(), layers.end());
        });
    }
    CKLayerList& List() { return *doc.Current(); }
    void Select(std::vector<uint32_t> selection) {
        List().selection = std::move(selection);
        doc.UpdateAllViews(nullptr, HINT_SELECTION);
    }
    int Steps() const { return int(doc.undo->states.size()); }

    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < pane.topLevelItemCount(); ++i)
            rows << pane.topLevelItem(i)->text(0);
        return rows;
    }
    QList<int> SelectedRows() const {
        QList<int> rows;
        for (int i = 0; i < pane.topLevelItemCount(); ++i) {
            if (pane.topLevelItem(i)->isSelected())
                rows << i;
        }
        return rows;
    }
    QRect RowRect(int row) const { return pane.visualItemRect(pane.topLevelItem(row)); }
    QWidget* Viewport() const { return pane.viewport(); }
};

inline void Touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// What an icon shows at the list's size and at twice the pixel density.
inline QImage IconImage(const QIcon& icon, qreal dpr = 1) {
    return icon.pixmap(QSize(16, 16), dpr).toImage();
}

// The selection as a list, for comparing.
inline QList<uint32_t> Selection(const CKLayerList& list) {
    return QList<uint32_t>(list.selection.begin(), list.selection.end());
}

} // namespace fixtures
