/*
 * Holds the colour twice, as a, r, g, b and as h, s, l. Each input (picker messages, the opacity
 * slider, the number fields, the hexadecimal field) writes one set. RgbChanged or HlsChanged then
 * derives the other set, ShowParts rewrites the controls not being typed in, and ComposeAndReport
 * builds color and reports it. Text and slider handlers act only while internal is 0, and
 * ShowParts writes under an anchor on it. The dialog's place is read at construction and written
 * at destruction.
 */
#include "panes/XSelectColorDialog.h"

#include "gui/AppEvents.h"
#include "gui/InternalUpdateAnchor.h"
#include "gui/SettingsStore.h"
#include "model/NumberText.h"
#include "panes/ColorPickerCtrl.h"
#include "panes/DialogUnits.h"
#include "panes/EditX.h"
#include "panes/HlsColor.h"
#include "panes/LightnessPickerCtrl.h"
#include "panes/XColorSampleCtrl.h"
#include "render/CheckerPattern.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSlider>

#include <algorithm>

namespace {

// Strips leading white space only.
QStringView TrimmedStart(QStringView text) {
    while (!text.isEmpty() && text.front().isSpace())
        text = text.sliced(1);
    return text;
}

} // namespace

// A "#" is skipped once, with the blanks around it. A reading shorter than seven digits, or alpha
// off, forces alpha to FF: a reading of 8 digits with value 0x80FF0000 stays as it is with alpha
// on and becomes 0xFFFF0000 with alpha off.
uint32_t ColorFromHexText(QStringView text, bool alphaEnabled) {
    text = TrimmedStart(text);
    if (text.startsWith(u'#'))
        text = TrimmedStart(text.sliced(1));
    const HexReading read = LeadingHex(text);
    if (read.length < 7 || !alphaEnabled)
        return 0xFF000000u | (read.value & 0xFFFFFF);
    return read.value;
}

// Eight digits appear only when alpha is on and the colour is not opaque: 0x80FF0000 gives
// "#80FF0000", and 0xFFFF0000 gives "#FF0000". toUpper turns the lower-case digits that arg writes
// into capitals.
QString HexTextOf(uint32_t argb, bool alphaEnabled) {
    const bool withAlpha = alphaEnabled && AlphaOf(argb) != 255;
    return QStringLiteral("#%1")
        .arg(withAlpha ? argb : argb & 0xFFFFFF, withAlpha ? 8 : 6, 16, QLatin1Char('0'))
        .toUpper();
}

// WA_DeleteOnClose makes closing destroy the dialog, which runs the destructor's reports.
// PlaceOnCreation comes last because it sizes the finished form.
CXSelectColorDialog::CXSelectColorDialog(const QString& title, QObject* owner,
                                         CSettingsStore& store, QWidget* mainWindow,
                                         bool alphaEnabled)
    : QDialog(mainWindow, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), title(title),
      owner(owner), store(store), mainWindow(mainWindow), alphaEnabled(alphaEnabled) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("colorDialog"));
    setWindowTitle(title);
    BuildForm();
    RefreshFromColor();
    PlaceOnCreation(mainWindow);
}

// CancelDrags runs first, so an opacity drag that is still open gets its COLOR_END before
// COLOR_CLOSED.
CXSelectColorDialog::~CXSelectColorDialog() {
    CancelDrags();
    Report(COLOR_CLOSED);
    StorePlacement();
}

// Puts the field into the first empty slot of fields; the form adds eight fields, filling every
// slot. Typing reaches OnHexEdited or OnFieldEdited only while internal is 0, and the event filter
// catches the field's focus-out.
CEditX* CXSelectColorDialog::AddNumberField(Control id) {
    auto* edit = new CEditX(id, this);
    for (auto& slot : fields) {
        if (!slot.second) {
            slot = {id, edit};
            break;
        }
    }
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this, id] {
        if (internal == 0)
            id == idHex ? OnHexEdited() : OnFieldEdited(id);
    });
    return edit;
}

// Ids without a number field, such as idOpacity, give nullptr.
CEditX* CXSelectColorDialog::Field(Control id) const {
    for (const auto& [slotId, edit] : fields) {
        if (slotId == id)
            return edit;
    }
    return nullptr;
}

// Row 0 holds the pickers and row 1 the opacity row. The sample takes column 0 over rows 2–7, and
// label and field pairs sit in rows 2–3 and 4–5. SetFixedSize keeps the dialog at the layout's
// size.
void CXSelectColorDialog::BuildForm() {
    const CDialogUnits dlu(this);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(dlu.X(8), dlu.Y(8), dlu.X(8), dlu.Y(8));
    layout->setHorizontalSpacing(dlu.X(2));
    layout->setVerticalSpacing(dlu.Y(2));

    field = new CColorPickerCtrl(idField, this, this);
    strip = new CLightnessPickerCtrl(idStrip, this, this);
    strip->setFixedWidth(dlu.X(20));
    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(dlu.X(16));
    pickers->addWidget(field);
    pickers->addWidget(strip);
    pickers->addStretch();
    layout->addLayout(pickers, 0, 0, 1, 5);

    opacityLabel = new QLabel(tr("不透明度"), this);
    opacity = new QSlider(Qt::Horizontal, this);
    opacity->setRange(0, 255);
    opacity->setTickPosition(QSlider::NoTicks);
    auto* opacityRow = new QHBoxLayout;
    opacityRow->addWidget(opacityLabel);
    opacityRow->addWidget(opacity, 1);
    layout->addLayout(opacityRow, 1, 0, 1, 5);
    opacityLabel->setVisible(alphaEnabled);
    opacity->setVisible(alphaEnabled);
    // A drag opens its group on the first move, every value change applies alpha, and release
    // closes the group. A click or key change outside a drag reports as a group of its own.
    connect(opacity, &QSlider::sliderMoved, this, &CXSelectColorDialog::OnOpacityMoved);
    connect(opacity, &QSlider::valueChanged, this, &CXSelectColorDialog::OnOpacityChanged);
    connect(opacity, &QSlider::sliderReleased, this, &CXSelectColorDialog::OnOpacityReleased);

    sample = new CXColorSampleCtrl(this);
    sample->setFixedSize(dlu.Size(64, 60));
    layout->addWidget(sample, 2, 0, 6, 1, Qt::AlignTop);
    layout->setColumnMinimumWidth(0, dlu.X(64 + 44 - 2));

    // Labels above their fields: A R G B, then H S L and the hexadecimal
    // field under R, G and B.
    const auto addColumn = [&](Control id, const QString& name, int row, int column) {
        auto* label = new QLabel(name, this);
        CEditX* edit = AddNumberField(id);
        edit->setFixedWidth(dlu.X(24));
        layout->addWidget(label, row, column, Qt::AlignBottom);
        layout->addWidget(edit, row + 1, column);
        return label;
    };
    QLabel* alphaLabel = addColumn(idAlpha, QStringLiteral("A"), 2, 1);
    addColumn(idRed, QStringLiteral("R"), 2, 2);
    addColumn(idGreen, QStringLiteral("G"), 2, 3);
    addColumn(idBlue, QStringLiteral("B"), 2, 4);
    addColumn(idHue, QStringLiteral("H"), 4, 2);
    addColumn(idSaturation, QStringLiteral("S"), 4, 3);
    addColumn(idLightness, QStringLiteral("L"), 4, 4);
    alphaLabel->setVisible(alphaEnabled);
    Field(idAlpha)->setVisible(alphaEnabled);

    layout->addWidget(new QLabel(tr("16進"), this), 6, 2, 1, 3, Qt::AlignBottom);
    CEditX* hex = AddNumberField(idHex);
    hex->setFixedWidth(dlu.X(72));
    layout->addWidget(hex, 7, 2, 1, 3, Qt::AlignLeft);
    layout->setRowStretch(8, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CXSelectColorDialog::SetCheckerboard(uint32_t first, uint32_t second) {
    sample->SetCheckerboard(first, second);
    update();
}

void CXSelectColorDialog::RefreshFromColor() {
    // With alpha off, a is 255 whatever the colour's alpha is; nothing is reported here.
    a = alphaEnabled ? AlphaOf(color) : 255;
    const RgbValue rgb = RgbOf(color);
    r = rgb.red;
    g = rgb.green;
    b = rgb.blue;
    const HlsValue hls = RgbToHls(rgb);
    h = hls.hue;
    l = hls.lightness;
    s = hls.saturation;
    ShowParts(PartAlphaField | PartSlider | PartRgb | PartHls | PartHex | PartPickers);
    sample->SetColor(color);
    // The owner's colour is new to the dialog: whatever the user makes next
    // is reported, even a colour reported once before for another layer.
    lastReported.reset();
}

void CXSelectColorDialog::ShowParts(unsigned parts) {
    // parts is a mask of Parts; callers leave out the controls whose text must stay, such as the
    // number field being typed in.
    CInternalUpdateAnchor anchor(internal);
    const auto show = [this](Control id, int value) { Field(id)->SetInteger(value); };
    if (parts & PartAlphaField)
        show(idAlpha, a);
    if (parts & PartSlider)
        opacity->setValue(a);
    if (parts & PartRgb) {
        show(idRed, r);
        show(idGreen, g);
        show(idBlue, b);
    }
    if (parts & PartHls) {
        show(idHue, h);
        show(idSaturation, s);
        show(idLightness, l);
    }
    if (parts & PartHex)
        Field(idHex)->SetTextSilently(HexTextOf(Argb(a, {r, g, b}), alphaEnabled));
    if (parts & PartPickers) {
        field->SetMarker(h, s);
        strip->SetHueSaturation(h, s);
        strip->SetMarker(l);
    }
}

void CXSelectColorDialog::RgbChanged(unsigned parts) {
    const HlsValue hls = RgbToHls({r, g, b});
    h = hls.hue;
    l = hls.lightness;
    s = hls.saturation;
    // HLS and the pickers always follow; the RGB fields are rewritten only when the caller asks,
    // so a typed R, G or B keeps its text.
    ShowParts(parts | PartHls | PartPickers);
    ComposeAndReport();
}

void CXSelectColorDialog::HlsChanged(unsigned parts) {
    const RgbValue rgb = HlsToRgb({h, l, s});
    r = rgb.red;
    g = rgb.green;
    b = rgb.blue;
    // RGB, hex, the alpha field and the pickers always follow; the HLS fields are rewritten only
    // when asked, as a picker drag does.
    ShowParts(parts | PartAlphaField | PartRgb | PartHex | PartPickers);
    ComposeAndReport();
}

void CXSelectColorDialog::ComposeAndReport() {
    color = Argb(alphaEnabled ? a : 255, {r, g, b});
    sample->SetColor(color);
    ReportColor(color);
}

void CXSelectColorDialog::Report(ColorNotification what, uint32_t argb) {
    // owner is a QPointer, so once the owner is destroyed nothing is sent.
    if (owner)
        SendAppMessage(owner, ColorMessage{what, argb});
}

void CXSelectColorDialog::ReportColor(uint32_t argb) {
    // A colour equal to the last report is dropped: typing "0" and then "00" into R reports only
    // once.
    if (lastReported == argb)
        return;
    // Outside a drag a change is a group of its own.
    if (!dragging)
        Report(COLOR_BEGIN);
    Report(COLOR_CHANGED, argb);
    lastReported = argb;
    if (!dragging)
        Report(COLOR_END);
}

bool CXSelectColorDialog::event(QEvent* event) {
    if (const auto* picked = PayloadOf<PickerMessage>(event)) {
        OnPicker(picked->control, picked->note);
        return true;
    }
    return QDialog::event(event);
}

void CXSelectColorDialog::OnPicker(int controlId, const PickerNotification& note) {
    // Begin and End bracket a picker drag: dragging keeps ReportColor from wrapping each change in
    // a group of its own.
    switch (note.code) {
    case PickerNotification::Begin:
        Report(COLOR_BEGIN);
        dragging = true;
        break;
    case PickerNotification::Changed:
        // The field sends hue and saturation in first and second; any other control is taken as
        // the strip, which sends lightness in first.
        if (controlId == idField) {
            h = note.first;
            s = note.second;
        } else {
            l = note.first;
        }
        HlsChanged(PartHls);
        break;
    case PickerNotification::End:
        Report(COLOR_END);
        dragging = false;
        break;
    }
}

void CXSelectColorDialog::OnOpacityMoved() {
    // A group that is already open, from a picker or an earlier move, is not opened twice.
    if (dragging)
        return;
    Report(COLOR_BEGIN);
    dragging = true;
    // Marks the group as the slider's, so only the slider's release closes it.
    sliderDragging = true;
}

void CXSelectColorDialog::OnOpacityChanged(int position) {
    // Ignores the valueChanged that ShowParts causes when it sets the slider.
    if (internal > 0)
        return;
    a = position;
    ShowParts(PartAlphaField | PartHex);
    ComposeAndReport();
}

void CXSelectColorDialog::OnOpacityReleased() {
    // A release with no move before it opened no group and sends nothing.
    if (!sliderDragging)
        return;
    sliderDragging = false;
    dragging = false;
    Report(COLOR_END);
}

// Runs on hide and on destruction, so an open slider group is closed.
void CXSelectColorDialog::CancelDrags() {
    field->CancelMode();
    strip->CancelMode();
    OnOpacityReleased();
}

void CXSelectColorDialog::OnFieldEdited(Control id) {
    // Typed numbers are read as 64-bit values and clamped, so -5 becomes 0; the field keeps its
    // text until focus leaves it.
    const int64_t typed = Field(id)->GetInteger();
    const auto clamp = [typed](int high) { return int(std::clamp<int64_t>(typed, 0, high)); };
    switch (id) {
    case idAlpha:
        a = clamp(rgbMax);
        ShowParts(PartSlider | PartHex);
        ComposeAndReport();
        return;
    case idRed:
    case idGreen:
    case idBlue:
        (id == idRed ? r : id == idGreen ? g : b) = clamp(rgbMax);
        RgbChanged(PartHex);
        return;
    case idHue:
        // Hue stops one below hlsMax; saturation and lightness may reach it.
        h = clamp(hlsMax - 1);
        break;
    case idSaturation:
        s = clamp(hlsMax);
        break;
    default:
        l = clamp(hlsMax);
        break;
    }
    HlsChanged(0); // the field typed in keeps its text
}

void CXSelectColorDialog::OnHexEdited() {
    // Each keystroke re-parses the whole text; with alpha off the parsed colour is opaque, so a
    // becomes 255.
    const uint32_t typed = ColorFromHexText(Field(idHex)->text(), alphaEnabled);
    a = AlphaOf(typed);
    const RgbValue rgb = RgbOf(typed);
    r = rgb.red;
    g = rgb.green;
    b = rgb.blue;
    // The typed text stays as it is.
    RgbChanged(PartAlphaField | PartSlider | PartRgb);
}

// On focus-out the left field's group is rewritten from the members, so 999 typed into R is
// replaced by the clamped value.
void CXSelectColorDialog::OnFieldLeft(Control id) {
    switch (id) {
    case idAlpha:
        ShowParts(PartAlphaField);
        break;
    case idRed:
    case idGreen:
    case idBlue:
        ShowParts(PartRgb);
        break;
    case idHex:
        ShowParts(PartHex);
        break;
    default:
        ShowParts(PartHls);
        break;
    }
}

bool CXSelectColorDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (auto* edit = qobject_cast<CEditX*>(watched))
            OnFieldLeft(Control(edit->ControlId()));
    }
    return QDialog::eventFilter(watched, event);
}

void CXSelectColorDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return; // no default button
    default:
        QDialog::keyPressEvent(event);
    }
}

void CXSelectColorDialog::hideEvent(QHideEvent* event) {
    // Hiding ends any drag, so the owner is not left inside a group.
    CancelDrags();
    QDialog::hideEvent(event);
}

QPoint CXSelectColorDialog::MainWindowOrigin() const {
    // The frame's corner; a maximised window's is where it was maximised to.
    return mainWindow ? mainWindow->pos() : QPoint();
}

namespace {

// Keys are prefixed with the title, so each dialog title keeps its own place.
const QString keyInit = QStringLiteral("Init");
const QString keyX = QStringLiteral("X");
const QString keyY = QStringLiteral("Y");

} // namespace

void CXSelectColorDialog::PlaceOnCreation(QWidget* main) {
    adjustSize();
    winId(); // the window exists, so its frame counts
    if (!main)
        return;
    // Init 0 means no place has been stored for this title yet.
    if (store.ReadInt(sectionColorDialog, title + keyInit, 0) == 0) {
        // Top-right corner on the top-right corner of the main window's client area.
        const QPoint corner = main->mapToGlobal(QPoint(main->width(), 0));
        move(corner.x() - frameGeometry().width(), corner.y());
        return;
    }
    if (main->isMinimized())
        return;
    const QPoint place =
        MainWindowOrigin() + QPoint(store.ReadInt(sectionColorDialog, title + keyX, 0),
                                    store.ReadInt(sectionColorDialog, title + keyY, 0));
    // A frame whose right edge would fall left of x 100 is not moved: x -400 with a 250-pixel
    // frame gives -150.
    if (place.x() + frameGeometry().width() < 100)
        return;
    move(place);
    // Keep enough of the caption on the screen to grab it.
    const QScreen* screen = QGuiApplication::screenAt(place);
    // screenAt returns null for a point that lies on no screen; the main window's screen is used
    // then.
    if (!screen)
        screen = main->screen();
    const int top = screen->availableGeometry().top();
    // allowedAbove is half the frame height above the client area: with 30 pixels, the frame may
    // rise 15 above the available top, so a place.y of -20 against a top of 0 is moved down to 0.
    const int allowedAbove = (geometry().top() - frameGeometry().top()) / 2;
    if (place.y() < top - allowedAbove)
        move(place.x(), top);
}

void CXSelectColorDialog::StorePlacement() {
    // Writes nothing without a main window or while it is minimised, so the last stored place
    // stays.
    if (!mainWindow || mainWindow->isMinimized())
        return;
    const QPoint relative = pos() - MainWindowOrigin();
    store.WriteInt(sectionColorDialog, title + keyX, relative.x());
    store.WriteInt(sectionColorDialog, title + keyY, relative.y());
    store.WriteInt(sectionColorDialog, title + keyInit, 1);
}
