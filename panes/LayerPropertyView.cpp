/*
 * Builds the property pane's form: a scroll area around one vertical layout that stacks four
 * section widgets (image, fill, canvas and the empty message), each made by its own Build helper.
 * Every control is stored in a map under its integer id, and ControlById, Field and CheckBox look
 * it up from there. Field input comes back through eventFilter, and commit, slider, colour and
 * layout messages come back through event(); both hand off to the pane's commit, colour and focus
 * handlers. The constructor must build the sections before it wires the fields, installs the
 * shortcut filter, paints the swatches and picks a section.
 */
#include "panes/LayerPropertyView.h"

#include "gui/AppSettings.h"
#include "gui/Shortcuts.h"
#include "gui/WindowMessages.h"
#include "panes/ColorSwatch.h"
#include "panes/DialogUnits.h"
#include "panes/EditX.h"
#include "panes/FloatingSlider.h"
#include "panes/FormRows.h"
#include "panes/ImageGeometryFields.h"
#include "panes/UpDownCtrl.h"
#include "panes/XSelectColorDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Rotation steps of the three step buttons, in hundredths of a degree.
constexpr int step15 = 1500;
constexpr int step1 = 100;
// Five hundredths is 0.05 degrees, so a step of 3 on this control turns the picture by 15
// hundredths.
constexpr int step005 = 5;

} // namespace

// The link gets the document and this pane in the initializer list, while the rest of the pane is
// still unbuilt.
CLayerPropertyView::CLayerPropertyView(COvrelaDoc& doc, CAppSettings& settings, QWidget* parent)
    : QScrollArea(parent), doc(doc), settings(settings), link(doc, *this) {
    setObjectName(QStringLiteral("propertyPane"));
    auto* formWidget = new QWidget;
    auto* form = new QVBoxLayout(formWidget);
    const CDialogUnits dlu(this);
    form->setContentsMargins(dlu.X(4), dlu.Y(2), dlu.X(4), dlu.Y(4));
    form->setSpacing(0);
    // The build order is the top-to-bottom order of the sections in the form; ShowSection below
    // picks which one is shown.
    BuildImageSection(form);
    BuildFillSection(form);
    BuildCanvasSection(form);
    BuildEmptySection(form);
    // The stretch pushes the sections to the top when the pane is taller than the form.
    form->addStretch();
    setWidget(formWidget);
    // A resizable widget follows the viewport's width, so the fields lay out in the pane's own
    // width.
    setWidgetResizable(true);

    // Every text change of a field is committed, and Enter commits again.
    for (const auto& [id, control] : controls) {
        // The loop runs after all sections are built, so it also reaches the geometry fields
        // registered in BuildImageSection; qobject_cast gives null for labels, buttons and check
        // boxes, which are skipped.
        if (auto* edit = qobject_cast<CEditX*>(control)) {
            edit->SetOwner(this);
            edit->installEventFilter(this);
            // Using edit as the context object means Qt drops this connection with the field.
            // COMMIT_CHANGE marks a text change, as against COMMIT_ENTER from RouteFieldEvent, and
            // CommitOpacity treats the two differently.
            connect(edit, &QLineEdit::textChanged, edit,
                    [edit] { edit->ReportCommit(COMMIT_CHANGE); });
        }
    }
    // Installed last, so it sees a key before the fields' own routing: Undo,
    // Redo and Save go to the document, every other key stays in the fields.
    new CShortcutFilter(undoShortcuts, this);

    // Paints the checkerboard into both swatches, which exist by now. The colour dialog is only
    // made later, in OnColorButton.
    OnLayoutChanged();
    // The pane starts on the message section; when the document already has a current state,
    // OnUpdate with HINT_ALL then fills in that state's values.
    ShowSection(SectionEmpty);
    if (doc.Current())
        OnUpdate(nullptr, HINT_ALL);
}

// colorDialog is a QPointer, so it reads null once the dialog is destroyed, and COLOR_CLOSED also
// clears it; deleting null does nothing.
CLayerPropertyView::~CLayerPropertyView() {
    // The colour dialog belongs to the pane, though the main window holds it.
    delete colorDialog;
}

// A second Register with the same id replaces the first entry in the map. Id 1028 gives the object
// name "control1028".
void CLayerPropertyView::Register(int id, QWidget* control) {
    controls[id] = control;
    control->setObjectName(QStringLiteral("control%1").arg(id));
}

// The section is stored at its enum index, which fills the four-entry array; sizeHint dereferences
// every entry, so all four sections must be built before it is asked.
QWidget* CLayerPropertyView::NewSection(QVBoxLayout* form, Section which) {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(CDialogUnits(this).Y(1));
    form->addWidget(widget);
    sections[which] = widget;
    return widget;
}

// The width is in dialog units, changed to pixels by the CDialogUnits made from this pane.
CEditX* CLayerPropertyView::AddField(int id, int widthUnits, QWidget* parent) {
    CEditX* edit = NewField(id, widthUnits, CDialogUnits(this), parent);
    Register(id, edit);
    return edit;
}

QPushButton* CLayerPropertyView::AddButton(int id, const QString& text, int widthUnits,
                                           QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFixedWidth(CDialogUnits(this).X(widthUnits));
    // Keeps the button from becoming a default button that Enter would press; RouteFieldEvent
    // claims Enter in the fields for commits.
    button->setAutoDefault(false);
    Register(id, button);
    return button;
}

QCheckBox* CLayerPropertyView::AddCheckBox(int id, const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    Register(id, box);
    return box;
}

QLabel* CLayerPropertyView::AddLabel(int id, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    Register(id, label);
    return label;
}

void CLayerPropertyView::BuildImageSection(QVBoxLayout* form) {
    QWidget* widget = NewSection(form, SectionImage);
    // The cast holds because NewSection gives every section a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(widget->layout());
    const CDialogUnits dlu(this);
    layout->addWidget(AddLabel(idNameLabel, tr("名前"), widget));
    layout->addWidget(AddField(idImageName, 84, widget));

    geometry = std::make_unique<CImageGeometryFields>(layout, widget, dlu);
    SpanPair(Field(idImageName), geometry->Field(CImageGeometryFields::idX), dlu);
    // Registers every id from idX through idScaleY in one range, so those geometry ids have to
    // stay consecutive.
    for (int id = CImageGeometryFields::idX; id <= CImageGeometryFields::idScaleY; ++id)
        Register(id, geometry->Field(id));
    Register(CImageGeometryFields::idPositionLabel, geometry->PositionLabel());
    Register(CImageGeometryFields::idKeepAspect, geometry->KeepAspect());
    Register(CImageGeometryFields::idInterpolate, geometry->Interpolate());
    // Keep-aspect starts on; the size and scale commits read it through KeepAspect().
    geometry->KeepAspect()->setChecked(true);
    // clicked fires only on user action and not on setChecked, so showing a layer's values never
    // makes an edit.
    connect(geometry->Interpolate(), &QCheckBox::clicked, this,
            [this](bool on) { OnImageCheckBox(CImageGeometryFields::idInterpolate, on); });
    QPushButton* sizeButton = AddButton(idSizeButton, QStringLiteral("..."), 12, widget);
    // Puts the size button at index 2 of the geometry's check row.
    geometry->CheckRow()->insertWidget(2, sizeButton);
    connect(sizeButton, &QPushButton::clicked, this, &CLayerPropertyView::OpenSizeDialog);

    // Opacity: the field, the slider's trigger right beside it, or "..." for
    // pictures too large to change live.
    layout->addSpacing(dlu.Y(2));
    auto* opacityRow = new QHBoxLayout;
    opacityRow->setSpacing(0);
    QLabel* opacityLabel = AddLabel(idOpacityLabel, tr("不透過率(%)"), widget);
    opacityLabel->setMinimumWidth(dlu.X(40));
    CEditX* opacity = AddField(idOpacity, 32, widget);
    // The trigger is bound to the opacity field, and its range of 0 to 100 matches the opacity
    // dialog's range.
    trigger = new CFloatingSliderTriggerCtrl(opacity, this, widget);
    trigger->SetRange(0, 100);
    Register(idOpacityTrigger, trigger);
    // Square trigger as tall as the field; the step buttons below take the same height.
    const int side = opacity->sizeHint().height();
    trigger->setFixedSize(side, side);
    QPushButton* opacityButton = AddButton(idOpacityButton, QStringLiteral("..."), 12, widget);
    connect(opacityButton, &QPushButton::clicked, this, &CLayerPropertyView::OpenOpacityDialog);
    opacityRow->addWidget(opacityLabel);
    opacityRow->addWidget(opacity);
    opacityRow->addWidget(trigger);
    opacityRow->addWidget(opacityButton);
    opacityRow->addStretch();
    layout->addLayout(opacityRow);

    layout->addWidget(AddLabel(idRotationLabel, tr("回転(度)"), widget));
    auto* rotationRow = new QHBoxLayout;
    rotationRow->setSpacing(0);
    rotationRow->addWidget(AddField(idRotation, 40, widget));
    // Each lambda keeps its own button's step. For example, Stepped(-1) on idStep15 calls
    // OnRotationStep(-1500), which turns the picture 15 degrees back.
    for (const auto& [id, hundredths] :
         {std::pair{idStep15, step15}, std::pair{idStep1, step1}, std::pair{idStep005, step005}}) {
        auto* steps = new CUpDownCtrl(id, widget);
        steps->setFixedSize(dlu.X(10), opacity->sizeHint().height());
        Register(id, steps);
        rotationRow->addWidget(steps);
        connect(steps, &CUpDownCtrl::Stepped, this,
                [this, hundredths](int count) { OnRotationStep(count * hundredths); });
    }
    rotationRow->addSpacing(dlu.X(2));
    QPushButton* zero = AddButton(idRotationZero, QStringLiteral("0"), 9, widget);
    connect(zero, &QPushButton::clicked, this, &CLayerPropertyView::OnRotationZero);
    rotationRow->addWidget(zero);
    rotationRow->addStretch();
    layout->addLayout(rotationRow);

    layout->addSpacing(dlu.Y(4));
    // Captures widget by reference, which holds because the lambda is only called within this
    // function.
    const auto addEffectBox = [&](int id, const QString& text) {
        QCheckBox* box = AddCheckBox(id, text, widget);
        connect(box, &QCheckBox::clicked, this, [this, id](bool on) { OnImageCheckBox(id, on); });
        return box;
    };
    auto* flipRow = new QHBoxLayout;
    flipRow->setSpacing(dlu.X(4));
    flipRow->addWidget(addEffectBox(idFlipVertical, tr("上下反転")));
    flipRow->addWidget(addEffectBox(idFlipHorizontal, tr("左右反転")));
    flipRow->addStretch();
    layout->addLayout(flipRow);
    // Aligned left so the check box is not stretched across the section's width.
    layout->addWidget(addEffectBox(idNegative, tr("ネガポジ反転")), 0, Qt::AlignLeft);
}

void CLayerPropertyView::BuildFillSection(QVBoxLayout* form) {
    QWidget* widget = NewSection(form, SectionFill);
    auto* layout = static_cast<QVBoxLayout*>(widget->layout());
    const CDialogUnits dlu(this);
    // These labels have plain ids rather than enum names, but they are registered like every other
    // control.
    layout->addWidget(AddLabel(1041, tr("名前"), widget));
    layout->addWidget(AddField(idFillName, 84, widget));
    layout->addWidget(AddLabel(1043, tr("位置　X,Y"), widget));
    AddPairRow(layout, AddField(idFillX, 40, widget), AddField(idFillY, 40, widget), dlu);
    SpanPair(Field(idFillName), Field(idFillX), dlu);
    layout->addWidget(AddLabel(1045, tr("大きさ　X,Y"), widget));
    AddPairRow(layout, AddField(idFillWidth, 40, widget), AddField(idFillHeight, 40, widget), dlu);
    // Stored so that OnLayoutChanged and ShowColorChange can reach the swatch directly.
    fillSwatch = AddColorRow(layout, 1057, tr("塗りつぶし色"), idFillSwatch, idFillColorButton);
}

void CLayerPropertyView::BuildCanvasSection(QVBoxLayout* form) {
    QWidget* widget = NewSection(form, SectionCanvas);
    auto* layout = static_cast<QVBoxLayout*>(widget->layout());
    const CDialogUnits dlu(this);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(dlu.X(4));
    sizeRow->addWidget(AddLabel(1073, tr("大きさ　X,Y"), widget));
    QCheckBox* automatic = AddCheckBox(idCanvasAuto, tr("自動"), widget);
    // OnCanvasAutoSize also enables or disables the two size fields below.
    connect(automatic, &QCheckBox::clicked, this, &CLayerPropertyView::OnCanvasAutoSize);
    sizeRow->addWidget(automatic);
    sizeRow->addStretch();
    layout->addLayout(sizeRow);
    AddPairRow(layout, AddField(idCanvasWidth, 40, widget), AddField(idCanvasHeight, 40, widget),
               dlu);
    canvasSwatch = AddColorRow(layout, 1080, tr("色"), idCanvasSwatch, idCanvasColorButton);
}

CColorSwatch* CLayerPropertyView::AddColorRow(QVBoxLayout* layout, int labelId,
                                              const QString& label, int swatchId, int buttonId) {
    // The section widget that NewSection installed this layout on, which becomes the parent of the
    // row's controls.
    QWidget* widget = layout->parentWidget();
    const CDialogUnits dlu(this);
    layout->addSpacing(dlu.Y(2));
    auto* row = new QHBoxLayout;
    row->setSpacing(dlu.X(4));
    row->addWidget(AddLabel(labelId, label, widget));
    auto* swatch = new CColorSwatch(widget);
    swatch->setFixedSize(dlu.Size(12, 12));
    Register(swatchId, swatch);
    row->addWidget(swatch);
    QPushButton* button = AddButton(buttonId, QStringLiteral("..."), 12, widget);
    // Both colour buttons share one slot; GiveColorDialogLayerColor picks the canvas colour first,
    // then the fill colour.
    connect(button, &QPushButton::clicked, this, &CLayerPropertyView::OnColorButton);
    row->addWidget(button);
    row->addStretch();
    layout->addLayout(row);
    return swatch;
}

void CLayerPropertyView::BuildEmptySection(QVBoxLayout* form) {
    QWidget* widget = NewSection(form, SectionEmpty);
    // The message starts as noneSelected; severalSelected is its other text.
    message = AddLabel(idMessage, noneSelected(), widget);
    widget->layout()->addWidget(message);
}

// Gives nullptr for an unregistered id. Field and CheckBox also give nullptr when the control is
// of another type, and CommitField relies on this for ids that have no field.
QWidget* CLayerPropertyView::ControlById(int id) const {
    const auto found = controls.find(id);
    return found == controls.end() ? nullptr : found->second;
}

CEditX* CLayerPropertyView::Field(int id) const {
    return qobject_cast<CEditX*>(ControlById(id));
}

QCheckBox* CLayerPropertyView::CheckBox(int id) const {
    return qobject_cast<QCheckBox*>(ControlById(id));
}

// geometry is made in the constructor, so this needs the pane fully built.
bool CLayerPropertyView::KeepAspect() const {
    return geometry->KeepAspect()->isChecked();
}

// For example, sections of 200×300 and 250×120 give 250×300, grown by the form's margins and then
// by twice the frame width on each axis.
QSize CLayerPropertyView::sizeHint() const {
    // Room for the largest section, whichever is shown now.
    QSize largest;
    for (const QWidget* part : sections)
        largest = largest.expandedTo(part->sizeHint());
    const QMargins margins = widget()->layout()->contentsMargins();
    const int frame = 2 * frameWidth();
    return largest.grownBy(margins) + QSize(frame, frame);
}

// Each message it knows is handled and the event reported as taken; any other event goes on to
// QScrollArea.
bool CLayerPropertyView::event(QEvent* event) {
    if (const auto* commit = PayloadOf<ValueCommitMessage>(event)) {
        OnValueCommit(commit->control, commit->reason);
        return true;
    }
    if (const auto* slider = PayloadOf<SliderMessage>(event)) {
        OnSliderNotify(slider->what);
        return true;
    }
    if (const auto* color = PayloadOf<ColorMessage>(event)) {
        OnColorNotify(color->what, color->argb);
        return true;
    }
    if (PayloadOf<LayoutChangedMessage>(event)) {
        OnLayoutChanged();
        return true;
    }
    return QScrollArea::event(event);
}

bool CLayerPropertyView::eventFilter(QObject* watched, QEvent* event) {
    // Only fields are routed; when RouteFieldEvent takes the event (Enter), the field never sees
    // it.
    if (auto* edit = qobject_cast<CEditX*>(watched); edit && RouteFieldEvent(edit, event))
        return true;
    return QScrollArea::eventFilter(watched, event);
}

// Save and restore carry the focused control and caret in the document's current state; the start
// of an edit re-holds the selected layer; other messages are ignored.
void CLayerPropertyView::OnAppMessage(AppMessage appMessage) {
    switch (appMessage) {
    case WM_APP_SAVEFOCUS:
        SaveFocus();
        break;
    case WM_APP_RESTOREFOCUS:
        RestoreFocus();
        break;
    case WM_APP_EDITBEGIN:
        OnEditBegin();
        break;
    default:
        break;
    }
}
