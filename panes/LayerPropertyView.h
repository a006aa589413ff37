#pragma once

#include "document/OvrelaDoc.h"
#include "edits/LayerEdits.h"
#include "model/DocView.h"

#include <QPointer>
#include <QScrollArea>

#include <array>
#include <functional>
#include <map>
#include <memory>

class CAppSettings;
class CColorSwatch;
class CEditX;
class CFloatingSliderTriggerCtrl;
class CImageGeometryFields;
class CKLayerC;
class CKLayerF;
class CKLayerI;
class CXSelectColorDialog;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The pane beside the canvas where the user reads and types the properties of
// the one selected layer. It shows one of four sections: image, fill, canvas,
// or a line saying that nothing or several layers are selected. Every change
// made here is an undoable edit of the document; a field commits on every
// keystroke that changes its text and again on Enter, and undo returns the
// focus and the caret to the field they were in.
class CLayerPropertyView : public QScrollArea, public CDocView {
    Q_OBJECT
public:
    // Control ids of the form.
    enum Control : int {
        // Image section.
        idImageName = 1000,
        idRotation = 1009,
        idOpacity = 1028,
        idNameLabel = 1022,
        idOpacityLabel = 1027,
        idRotationLabel = 1026,
        idSizeButton = 1144,
        idOpacityButton = 1072,
        idOpacityTrigger = 5000,
        idStep15 = 1149,
        idStep1 = 1150,
        idStep005 = 1151,
        idRotationZero = 1136,
        idFlipVertical = 1152,
        idFlipHorizontal = 1153,
        idNegative = 1154,
        // Fill section.
        idFillName = 1014,
        idFillX = 1015,
        idFillY = 1016,
        idFillWidth = 1047,
        idFillHeight = 1052,
        idFillSwatch = 1069,
        idFillColorButton = 1071,
        // Canvas section.
        idCanvasAuto = 1129,
        idCanvasWidth = 1075,
        idCanvasHeight = 1078,
        idCanvasSwatch = 1099,
        idCanvasColorButton = 1101,
        // Empty section.
        idMessage = 1085,
    };
    enum Section { SectionImage, SectionFill, SectionCanvas, SectionEmpty };

    static QString noneSelected() { return tr("(選択されていません)"); }
    static QString severalSelected() { return tr("(複数選択されています)"); }
    static QString colorDialogTitle() { return tr("色の設定"); }

    CLayerPropertyView(COvrelaDoc& doc, CAppSettings& settings, QWidget* parent = nullptr);
    ~CLayerPropertyView() override;

    void OnUpdate(CDocView* sender, int hint) override;
    void OnAppMessage(AppMessage message) override;

    // The pane's natural size: room for the largest section and its margins.
    QSize sizeHint() const override;

    Section CurrentSection() const { return section; }
    // Any control of the form by its id, and the fields and check boxes typed.
    QWidget* ControlById(int id) const;
    CEditX* Field(int id) const;
    QCheckBox* CheckBox(int id) const;
    CFloatingSliderTriggerCtrl* OpacityTrigger() const { return trigger; }
    CXSelectColorDialog* ColorDialog() const;
    bool KeepAspect() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // LayerPropertyView.cpp: the form.
    void BuildImageSection(QVBoxLayout* form);
    void BuildFillSection(QVBoxLayout* form);
    void BuildCanvasSection(QVBoxLayout* form);
    void BuildEmptySection(QVBoxLayout* form);
    QWidget* NewSection(QVBoxLayout* form, Section which);
    CEditX* AddField(int id, int widthUnits, QWidget* parent);
    QPushButton* AddButton(int id, const QString& text, int widthUnits, QWidget* parent);
    QCheckBox* AddCheckBox(int id, const QString& text, QWidget* parent);
    QLabel* AddLabel(int id, const QString& text, QWidget* parent);
    // A label, a colour swatch and "..." for the colour dialog.
    CColorSwatch* AddColorRow(QVBoxLayout* layout, int labelId, const QString& label, int swatchId,
                              int buttonId);
    void Register(int id, QWidget* control);

    // LayerPropertyView_Refresh.cpp
    void ShowSection(Section which);
    void ShowImageValues();
    void ShowFillValues();
    void ShowCanvasValues();
    void ApplyLiveEditableRule();
    void UpdateSwatches();
    void Hold(const LayerPtr& layer);

    // LayerPropertyView_Commit.cpp
    void OnValueCommit(int id, int reason);
    EditOutcome CommitField(int id);
    // The fields that follow a typed value of the picture shown, now changed
    // from before.
    void ShowFollowing(int typedId, const CKLayerI& before);
    // After the pane's own edit, the layer of the new state is the one shown.
    void HoldSelected();
    void CommitOpacity(int reason);
    void TurnTo(float hundredths);
    void OnRotationStep(int hundredths);
    void OnRotationZero();
    void OnImageCheckBox(int id, bool on);
    void OnCanvasAutoSize(bool on);
    void OpenSizeDialog();
    void OpenOpacityDialog();
    void OnSliderNotify(int what);

    // LayerPropertyView_Color.cpp
    void OnColorButton();
    void OnColorNotify(int what, uint32_t argb);
    // The colour of the canvas or fill layer shown, if any.
    const uint32_t* ShownColor() const;
    void ShowColorChange(uint32_t argb);
    void OnLayoutChanged();
    void GiveColorDialogLayerColor();

    // LayerPropertyView_Focus.cpp
    void SaveFocus();
    void RestoreFocus();
    void OnEditBegin();
    bool RouteFieldEvent(CEditX* edit, QEvent* event);

    COvrelaDoc& doc;
    CAppSettings& settings;

    LayerListPtr currentList;
    LayerPtr selected;
    CKLayerI* image = nullptr;
    CKLayerF* fill = nullptr;
    CKLayerC* canvas = nullptr;
    // A continuous edit the pane opened: a slider drag or a colour being picked.
    bool continuousEdit = false;
    // The colour dialog has begun a group of changes.
    bool colorGroupOpen = false;

    Section section = SectionEmpty;
    std::array<QWidget*, 4> sections{};
    std::map<int, QWidget*> controls;
    std::unique_ptr<CImageGeometryFields> geometry;
    CFloatingSliderTriggerCtrl* trigger = nullptr;
    CColorSwatch* fillSwatch = nullptr;
    CColorSwatch* canvasSwatch = nullptr;
    QLabel* message = nullptr;
    QPointer<CXSelectColorDialog> colorDialog;

    // Last, so the document lets go of the pane before anything else goes.
    CDocViewLink link;
};
