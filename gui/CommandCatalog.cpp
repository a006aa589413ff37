/*
 * Keeps one constant table that describes every menu and toolbar command, and looks rows up by
 * command id. Each row holds the menu text, prompt and tooltip as untranslated source strings
 * marked with QT_TRANSLATE_NOOP, so translation tools collect them under the context "Command"
 * while the table stays constexpr. Text translates them only when they are asked for. A row may
 * stop early, leaving its later fields to CommandDescription's defaults. DescribeCommand finds a
 * row, folding the recent-project ids into the first one, and the text getters and KeyName build
 * the strings that menus and tooltips show.
 */
#include "gui/CommandCatalog.h"

#include "gui/CommandIds.h"
#include "gui/Shortcuts.h"

#include <QCoreApplication>
#include <QKeySequence>

#include <algorithm>

namespace {

// Short names keep the rows readable. changes marks the rows whose command alters the document; a
// row that leaves this field out takes the struct's default.
constexpr CommandEffect changes = CommandEffect::ChangesDocument;
// In the table, only save, undo and redo name this scope; every other row keeps the default.
constexpr KeyScope everywhere = KeyScope::Everywhere;
using enum CommandGlyph;

// Builds a chord whose only modifier is Ctrl, e.g. Ctrl(Qt::Key_S) for save. Combined modifiers
// are written as a KeyChord directly, as in ModCtrl | ModShift.
constexpr KeyChord Ctrl(int key) {
    return {ModCtrl, key};
}
// Shift-only counterpart of Ctrl, used for the Shift+Delete and Shift+Insert alternatives.
constexpr KeyChord Shift(int key) {
    return {ModShift, key};
}

// clang-format off
constexpr CommandDescription catalog[] = {
    // id, text, prompt, tooltip, glyph, keys, key scope, effect, checkable; the texts
    // are Japanese, translated when looked up (Text below).
    {ID_FILE_NEW, QT_TRANSLATE_NOOP("Command", "新規プロジェクト(&N)"), QT_TRANSLATE_NOOP("Command", "新規にプロジェクトを作成"), QT_TRANSLATE_NOOP("Command", "新規プロジェクト"),
     None, {}, {}, changes},
    {ID_FILE_OPEN, QT_TRANSLATE_NOOP("Command", "プロジェクトを開く(&O)..."), QT_TRANSLATE_NOOP("Command", "既存のプロジェクトファイルを開く"), QT_TRANSLATE_NOOP("Command", "開く"),
     None, {}, {}, changes},
    {ID_FILE_SAVE, QT_TRANSLATE_NOOP("Command", "上書き保存(&S)"), QT_TRANSLATE_NOOP("Command", "作業中のファイルを上書きして保存"), QT_TRANSLATE_NOOP("Command", "上書き保存"),
     Save, {Ctrl(Qt::Key_S)}, everywhere, changes},
    {ID_FILE_SAVE_AS, QT_TRANSLATE_NOOP("Command", "名前を付けて保存(&A)..."), QT_TRANSLATE_NOOP("Command", "作業中のファイルを新しい名前で保存"),
     QT_TRANSLATE_NOOP("Command", "名前をつけて保存"), None, {}, {}, changes},
    {ID_FILE_MRU_FILE1, QT_TRANSLATE_NOOP("Command", "最近使ったプロジェクト"), QT_TRANSLATE_NOOP("Command", "指定のプロジェクトファイルを開く"), nullptr,
     None, {}, {}, changes},
    {ID_APP_EXIT, QT_TRANSLATE_NOOP("Command", "Vitrelleの終了(&X)"), QT_TRANSLATE_NOOP("Command", "Vitrelleを終了し、ファイルの保存を指示"), QT_TRANSLATE_NOOP("Command", "終了"),
     None, {}, {}, changes},

    {ID_EDIT_UNDO, QT_TRANSLATE_NOOP("Command", "元に戻す(&U)"), QT_TRANSLATE_NOOP("Command", "直前に行った動作を元に戻す"), QT_TRANSLATE_NOOP("Command", "元に戻す"),
     Undo, {Ctrl(Qt::Key_Z), {ModAlt, Qt::Key_Backspace}}, everywhere, changes},
    {ID_EDIT_REDO, QT_TRANSLATE_NOOP("Command", "やり直し(&R)"), QT_TRANSLATE_NOOP("Command", "取り消した操作をやり直す"), QT_TRANSLATE_NOOP("Command", "やり直す"),
     Redo, {Ctrl(Qt::Key_Y)}, everywhere, changes},
    {ID_EDIT_CUT, QT_TRANSLATE_NOOP("Command", "切り取り(&T)"), QT_TRANSLATE_NOOP("Command", "選択範囲を切り取ってクリップボードに保存"), QT_TRANSLATE_NOOP("Command", "切り取り"),
     Cut, {Ctrl(Qt::Key_X), Shift(Qt::Key_Delete)}, {}, changes},
    {ID_EDIT_COPY, QT_TRANSLATE_NOOP("Command", "コピー(&C)"), QT_TRANSLATE_NOOP("Command", "選択範囲をコピーしてクリップボードに保存"), QT_TRANSLATE_NOOP("Command", "コピー"),
     Copy, {Ctrl(Qt::Key_C), Ctrl(Qt::Key_Insert)}},
    {ID_COPY_COMPOSITE, QT_TRANSLATE_NOOP("Command", "重ねた結果の画像をコピー(&K)"), QT_TRANSLATE_NOOP("Command", "重ねた結果の画像をコピー"),
     QT_TRANSLATE_NOOP("Command", "重ねた結果の画像をコピー")},
    {ID_EDIT_PASTE, QT_TRANSLATE_NOOP("Command", "貼り付け(&P)"), QT_TRANSLATE_NOOP("Command", "クリップボードの内容を貼り付け"), QT_TRANSLATE_NOOP("Command", "貼り付け"),
     Paste, {Ctrl(Qt::Key_V), Shift(Qt::Key_Insert)}, {}, changes},
    // The canvas's menu pastes toward the point it opened at.
    {ID_EDIT_PASTE_HERE, QT_TRANSLATE_NOOP("Command", "貼り付け(&P)"), QT_TRANSLATE_NOOP("Command", "クリップボードの内容を貼り付け"), QT_TRANSLATE_NOOP("Command", "貼り付け"),
     None, {}, {}, changes},
    {ID_EDIT_CLEAR, QT_TRANSLATE_NOOP("Command", "削除(D)"), QT_TRANSLATE_NOOP("Command", "選択範囲を削除"), QT_TRANSLATE_NOOP("Command", "削除"),
     None, {KeyChord{0, Qt::Key_Delete}}, {}, changes},
    {ID_EDIT_SELECT_ALL, QT_TRANSLATE_NOOP("Command", "すべて選択(&A)"), QT_TRANSLATE_NOOP("Command", "ファイル内のすべてを選択"), QT_TRANSLATE_NOOP("Command", "すべて選択"),
     None, {Ctrl(Qt::Key_A)}, {}, changes},
    {ID_ADD_IMAGE_FILE, QT_TRANSLATE_NOOP("Command", "画像ファイルを追加(&I)..."), QT_TRANSLATE_NOOP("Command", "現在のプロジェクトに画像ファイルを追加"),
     QT_TRANSLATE_NOOP("Command", "画像ファイルを追加"), AddPicture, {}, {}, changes},
    {ID_ADD_RECT_FILL, QT_TRANSLATE_NOOP("Command", "四角形塗りつぶしレイヤー"),
     QT_TRANSLATE_NOOP("Command", "現在のプロジェクトに四角形塗りつぶしレイヤーを追加"), QT_TRANSLATE_NOOP("Command", "塗りつぶしレイヤー"),
     AddRect, {}, {}, changes},
    {ID_ADD_ELLIPSE_FILL, QT_TRANSLATE_NOOP("Command", "楕円塗りつぶしレイヤー"),
     QT_TRANSLATE_NOOP("Command", "現在のプロジェクトに楕円塗りつぶしレイヤーを追加"), QT_TRANSLATE_NOOP("Command", "楕円レイヤー"),
     AddEllipse, {}, {}, changes},
    {ID_BRING_TO_FRONT, QT_TRANSLATE_NOOP("Command", "最前面へ(&R)"), nullptr, nullptr, None, {}, {}, changes},
    {ID_SEND_TO_BACK, QT_TRANSLATE_NOOP("Command", "最背面へ(K)"), nullptr, nullptr, None, {}, {}, changes},
    {ID_PIVOT, QT_TRANSLATE_NOOP("Command", "ピボット(&O)"), QT_TRANSLATE_NOOP("Command", "拡大縮小・回転の中心点を固定する"), QT_TRANSLATE_NOOP("Command", "ピボット"),
     Pivot, {}, {}, changes, true},
    {ID_SET_PIVOT_HERE, QT_TRANSLATE_NOOP("Command", "ここにピボットを設定(&O)"), nullptr, nullptr, None, {}, {}, changes},
    {ID_RELEASE_PIVOT, QT_TRANSLATE_NOOP("Command", "ピボット解除(&F)"), nullptr, nullptr, None, {}, {}, changes},
    {ID_ALIGN_POINTS, QT_TRANSLATE_NOOP("Command", "位置合わせ(&L)"), QT_TRANSLATE_NOOP("Command", "選択した画像を点の組で背後に合わせる"), QT_TRANSLATE_NOOP("Command", "位置合わせ"),
     None, {KeyChord{ModCtrl | ModShift, Qt::Key_L}}, {}, {}, true},
    {ID_AUTO_ALIGN, QT_TRANSLATE_NOOP("Command", "自動位置合わせ(&M)"), QT_TRANSLATE_NOOP("Command", "選択した画像を背後の画像に自動で合わせる"),
     QT_TRANSLATE_NOOP("Command", "自動位置合わせ"), None, {KeyChord{ModCtrl | ModShift, Qt::Key_A}}, {}, changes},

    // Overlay mode; click-through's key works on the whole desktop (app/GlobalKey.h).
    {ID_OVERLAY_MODE, QT_TRANSLATE_NOOP("Command", "重ねて表示(&V)"), QT_TRANSLATE_NOOP("Command", "キャンバスだけを他のウィンドウの上に重ねて表示"),
     QT_TRANSLATE_NOOP("Command", "重ねて表示"), None, {}, {}, {}, true},
    {ID_OVERLAY_CLICK_THROUGH, QT_TRANSLATE_NOOP("Command", "クリック透過(&C)"),
     QT_TRANSLATE_NOOP("Command", "重ねて表示中のクリックを下のウィンドウへ通す"), QT_TRANSLATE_NOOP("Command", "クリック透過"), None,
     {KeyChord{ModCtrl | ModAlt | ModShift, Qt::Key_T}}, {}, {}, true},
    // A rectangle of the screen, frozen, becomes a new picture layer.
    {ID_CAPTURE_SCREEN, QT_TRANSLATE_NOOP("Command", "画面を取り込む(&G)"), QT_TRANSLATE_NOOP("Command", "画面の一部を範囲指定して新しいレイヤーに取り込む"),
     QT_TRANSLATE_NOOP("Command", "画面を取り込む"), None, {}, {}, changes},

    {ID_COMPARE_OFF, QT_TRANSLATE_NOOP("Command", "通常表示(&N)"), QT_TRANSLATE_NOOP("Command", "比較をやめて重ねた結果を表示"), QT_TRANSLATE_NOOP("Command", "通常表示"),
     None, {KeyChord{ModAlt, Qt::Key_0}}, {}, {}, true},
    {ID_COMPARE_DIFFERENCE, QT_TRANSLATE_NOOP("Command", "差分(&D)"), QT_TRANSLATE_NOOP("Command", "選択レイヤーと背面の違う部分を強調表示"), QT_TRANSLATE_NOOP("Command", "差分"),
     None, {KeyChord{ModAlt, Qt::Key_1}}, {}, {}, true},
    {ID_COMPARE_BLINK, QT_TRANSLATE_NOOP("Command", "点滅(&B)"),
     QT_TRANSLATE_NOOP("Command", "選択レイヤーを重ねた画像と背面の画像を交互に表示 (Bキーを押している間は背面)"), QT_TRANSLATE_NOOP("Command", "点滅"),
     None, {KeyChord{ModAlt, Qt::Key_2}}, {}, {}, true},
    {ID_COMPARE_SWIPE, QT_TRANSLATE_NOOP("Command", "スワイプ(&S)"), QT_TRANSLATE_NOOP("Command", "境界の片側に選択レイヤーを重ねた画像、反対側に背面を表示"),
     QT_TRANSLATE_NOOP("Command", "スワイプ"), None, {KeyChord{ModAlt, Qt::Key_3}}, {}, {}, true},
    {ID_COMPARE_TINT, QT_TRANSLATE_NOOP("Command", "色分け(&T)"), QT_TRANSLATE_NOOP("Command", "選択レイヤーを重ねた画像と背面を補色で重ねて表示"),
     QT_TRANSLATE_NOOP("Command", "色分け"), None, {KeyChord{ModAlt, Qt::Key_4}}, {}, {}, true},
    {ID_COMPARE_AMPLIFIED, QT_TRANSLATE_NOOP("Command", "差分を増幅して表示(&A)"), QT_TRANSLATE_NOOP("Command", "差分を色ごとの差を増幅した画像で表示"),
     QT_TRANSLATE_NOOP("Command", "差分を増幅"), None, {}, {}, {}, true},
    {ID_COMPARE_SWIPE_ACROSS, QT_TRANSLATE_NOOP("Command", "スワイプの境界を横にする(&H)"), QT_TRANSLATE_NOOP("Command", "スワイプの境界を横向きにする"),
     QT_TRANSLATE_NOOP("Command", "横の境界"), None, {}, {}, {}, true},
    {ID_COMPARE_MAGENTA_GREEN, QT_TRANSLATE_NOOP("Command", "色分けをマゼンタと緑にする(&M)"),
     QT_TRANSLATE_NOOP("Command", "色分けを赤とシアンの代わりにマゼンタと緑で表示"), QT_TRANSLATE_NOOP("Command", "マゼンタと緑"), None, {}, {}, {}, true},
    {ID_VIEW_FIT, QT_TRANSLATE_NOOP("Command", "ウィンドウに合わせる(&F)"), QT_TRANSLATE_NOOP("Command", "キャンバス全体をウィンドウに収めて表示"),
     QT_TRANSLATE_NOOP("Command", "ウィンドウに合わせる"), None, {Ctrl(Qt::Key_0)}},
    {ID_VIEW_FIT_SELECTION, QT_TRANSLATE_NOOP("Command", "選択レイヤーに合わせる(&S)"), QT_TRANSLATE_NOOP("Command", "選択したレイヤーをウィンドウに収めて表示"),
     QT_TRANSLATE_NOOP("Command", "選択レイヤーに合わせる")},
    {ID_TOOL_RULER, QT_TRANSLATE_NOOP("Command", "ものさし(&M)"), QT_TRANSLATE_NOOP("Command", "ドラッグした線の長さと角度を測る"), QT_TRANSLATE_NOOP("Command", "ものさし"),
     Ruler, {}, {}, {}, true},
    {ID_RULER_LEVEL, QT_TRANSLATE_NOOP("Command", "水平にする(&H)"), QT_TRANSLATE_NOOP("Command", "測った線が水平になるように選択レイヤーを回転"),
     QT_TRANSLATE_NOOP("Command", "水平にする"), None, {}, {}, changes},
    {ID_RULER_UPRIGHT, QT_TRANSLATE_NOOP("Command", "垂直にする(&V)"), QT_TRANSLATE_NOOP("Command", "測った線が垂直になるように選択レイヤーを回転"),
     QT_TRANSLATE_NOOP("Command", "垂直にする"), None, {}, {}, changes},
    {ID_RULER_LENGTH, QT_TRANSLATE_NOOP("Command", "長さを指定(&L)..."), QT_TRANSLATE_NOOP("Command", "測った線が指定の長さになるように選択レイヤーを拡大縮小"),
     QT_TRANSLATE_NOOP("Command", "長さを指定"), None, {}, {}, changes},
    {ID_SNAP, QT_TRANSLATE_NOOP("Command", "スナップ(&N)"),
     QT_TRANSLATE_NOOP("Command", "移動・サイズ変更中のレイヤーを他のレイヤーやキャンバスの端と中心に合わせる (Altキーで一時解除)"),
     QT_TRANSLATE_NOOP("Command", "スナップ"), Snap, {}, {}, {}, true},
    {ID_VIEW_INFO_PANE, QT_TRANSLATE_NOOP("Command", "情報ペイン(&I)"), QT_TRANSLATE_NOOP("Command", "ポインター位置の各レイヤーの画素と色を表示"),
     QT_TRANSLATE_NOOP("Command", "情報ペイン"), None, {}, {}, {}, true},

    {ID_TOOLS_SETTINGS, QT_TRANSLATE_NOOP("Command", "設定(&S)"), QT_TRANSLATE_NOOP("Command", "Vitrelleの設定"), QT_TRANSLATE_NOOP("Command", "設定")},
    {ID_HELP_HOMEPAGE, QT_TRANSLATE_NOOP("Command", "ホームページ(&H)"), QT_TRANSLATE_NOOP("Command", "Vitrelleのホームページを表示"), QT_TRANSLATE_NOOP("Command", "ホームページ")},
    {ID_APP_ABOUT, QT_TRANSLATE_NOOP("Command", "バージョン情報(&A)..."), QT_TRANSLATE_NOOP("Command", "プログラム情報、バージョン、著作権を表示"),
     QT_TRANSLATE_NOOP("Command", "バージョン情報")},
};
// clang-format on

// The texts are looked up when asked for, in the language the program shows.
QString Text(const char* text) {
    // A row with no prompt or tooltip stores nullptr, which becomes an empty string instead of
    // reaching translate. The context must stay "Command", the one the QT_TRANSLATE_NOOP marks
    // use, or no translation is found and the source text shows.
    return text ? QCoreApplication::translate("Command", text) : QString();
}

} // namespace

// Exposes the whole table in its declared order without copying it.
std::span<const CommandDescription> CommandCatalog() {
    return catalog;
}

const CommandDescription& DescribeCommand(int command) {
    // A default-constructed row, returned by reference for any id not in the table. As a static it
    // outlives every caller.
    static const CommandDescription none;
    // The recent projects share the first one's description.
    if (command > ID_FILE_MRU_FILE1 && command < ID_FILE_MRU_FILE1 + recentFileCount)
        command = ID_FILE_MRU_FILE1;
    // Searches the table from the start, so the first row with the id wins. Ids from
    // ID_FILE_MRU_FILE1 + 1 up to ID_FILE_MRU_FILE1 + recentFileCount - 1 have already been folded
    // into the first, so they share its texts.
    const auto found =
        std::find_if(std::begin(catalog), std::end(catalog),
                     [command](const CommandDescription& row) { return row.id == command; });
    return found != std::end(catalog) ? *found : none;
}

// The translated menu text, with its & accelerator mark kept; a null text gives an empty string.
QString CommandText(int command) {
    return Text(DescribeCommand(command).text);
}

// The menu text with the first chord's name after a tab, e.g. the text of ID_FILE_SAVE, then a tab
// and "Ctrl+S". Only the first chord shows, so undo lists Ctrl+Z and not Alt+Backspace.
QString CommandTextWithKey(int command) {
    const CommandDescription& description = DescribeCommand(command);
    // A first chord whose key is 0 stands for no key, and the text is then returned alone.
    const KeyChord first = description.keys.front();
    return Text(description.text) + (first.key ? u'\t' + KeyName(first) : QString());
}

// Rows such as ID_BRING_TO_FRONT store no prompt, so for them this returns an empty string.
QString CommandPrompt(int command) {
    return Text(DescribeCommand(command).prompt);
}

// ID_FILE_MRU_FILE1 and the pivot-setting rows store no tooltip, so for them this returns an empty
// string.
QString CommandTooltip(int command) {
    return Text(DescribeCommand(command).tooltip);
}

// Modifiers are always written in the order Ctrl, Alt, Shift, whatever the bit order. For example,
// ModCtrl | ModAlt | ModShift with Qt::Key_T gives "Ctrl+Alt+Shift+T".
QString KeyName(KeyChord chord) {
    QString name;
    if (chord.modifiers & ModCtrl)
        name += QStringLiteral("Ctrl+");
    if (chord.modifiers & ModAlt)
        name += QStringLiteral("Alt+");
    if (chord.modifiers & ModShift)
        name += QStringLiteral("Shift+");
    // Menus spell these out where the key sequence's portable names shorten them.
    switch (chord.key) {
    // The Delete chord of ID_EDIT_CLEAR has no modifiers, so it becomes just "Delete".
    case Qt::Key_Delete:
        return name + QStringLiteral("Delete");
    case Qt::Key_Insert:
        return name + QStringLiteral("Insert");
    default:
        // Other keys take Qt's portable name, which is not translated: ModAlt with Qt::Key_0 gives
        // "Alt+0".
        return name + QKeySequence(chord.key).toString(QKeySequence::PortableText);
    }
}
