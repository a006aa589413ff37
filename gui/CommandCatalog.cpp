#include "gui/CommandCatalog.h"

#include "gui/CommandIds.h"
#include "gui/Shortcuts.h"

#include <QKeySequence>

#include <algorithm>

namespace {

constexpr CommandEffect changes = CommandEffect::ChangesDocument;
constexpr KeyScope everywhere = KeyScope::Everywhere;
using enum CommandGlyph;

constexpr KeyChord Ctrl(int key) {
    return {ModCtrl, key};
}
constexpr KeyChord Shift(int key) {
    return {ModShift, key};
}

// clang-format off
constexpr CommandDescription catalog[] = {
    // id, text, prompt, tooltip, glyph, keys, key scope, effect, checkable
    {ID_FILE_NEW, u"新規プロジェクト(&N)", u"新規にプロジェクトを作成", u"新規プロジェクト",
     None, {}, {}, changes},
    {ID_FILE_OPEN, u"プロジェクトを開く(&O)...", u"既存のプロジェクトファイルを開く", u"開く",
     None, {}, {}, changes},
    {ID_FILE_SAVE, u"上書き保存(&S)", u"作業中のファイルを上書きして保存", u"上書き保存",
     Save, {Ctrl(Qt::Key_S)}, everywhere, changes},
    {ID_FILE_SAVE_AS, u"名前を付けて保存(&A)...", u"作業中のファイルを新しい名前で保存",
     u"名前をつけて保存", None, {}, {}, changes},
    {ID_FILE_MRU_FILE1, u"最近使ったプロジェクト", u"指定のプロジェクトファイルを開く", nullptr,
     None, {}, {}, changes},
    {ID_APP_EXIT, u"Vitrelleの終了(&X)", u"Vitrelleを終了し、ファイルの保存を指示", u"終了",
     None, {}, {}, changes},

    {ID_EDIT_UNDO, u"元に戻す(&U)", u"直前に行った動作を元に戻す", u"元に戻す",
     Undo, {Ctrl(Qt::Key_Z), {ModAlt, Qt::Key_Backspace}}, everywhere, changes},
    {ID_EDIT_REDO, u"やり直し(&R)", u"取り消した操作をやり直す", u"やり直す",
     Redo, {Ctrl(Qt::Key_Y)}, everywhere, changes},
    {ID_EDIT_CUT, u"切り取り(&T)", u"選択範囲を切り取ってクリップボードに保存", u"切り取り",
     Cut, {Ctrl(Qt::Key_X), Shift(Qt::Key_Delete)}, {}, changes},
    {ID_EDIT_COPY, u"コピー(&C)", u"選択範囲をコピーしてクリップボードに保存", u"コピー",
     Copy, {Ctrl(Qt::Key_C), Ctrl(Qt::Key_Insert)}},
    {ID_COPY_COMPOSITE, u"重ねた結果の画像をコピー(&K)", u"重ねた結果の画像をコピー",
     u"重ねた結果の画像をコピー"},
    {ID_EDIT_PASTE, u"貼り付け(&P)", u"クリップボードの内容を貼り付け", u"貼り付け",
     Paste, {Ctrl(Qt::Key_V), Shift(Qt::Key_Insert)}, {}, changes},
    // The canvas's menu pastes toward the point it opened at.
    {ID_EDIT_PASTE_HERE, u"貼り付け(&P)", u"クリップボードの内容を貼り付け", u"貼り付け",
     None, {}, {}, changes},
    {ID_EDIT_CLEAR, u"削除(D)", u"選択範囲を削除", u"削除",
     None, {KeyChord{0, Qt::Key_Delete}}, {}, changes},
    {ID_EDIT_SELECT_ALL, u"すべて選択(&A)", u"ファイル内のすべてを選択", u"すべて選択",
     None, {Ctrl(Qt::Key_A)}, {}, changes},
    {ID_ADD_IMAGE_FILE, u"画像ファイルを追加(&I)...", u"現在のプロジェクトに画像ファイルを追加",
     u"画像ファイルを追加", AddPicture, {}, {}, changes},
    {ID_ADD_RECT_FILL, u"四角形塗りつぶしレイヤー",
     u"現在のプロジェクトに四角形塗りつぶしレイヤーを追加", u"塗りつぶしレイヤー",
     AddRect, {}, {}, changes},
    {ID_ADD_ELLIPSE_FILL, u"楕円塗りつぶしレイヤー",
     u"現在のプロジェクトに楕円塗りつぶしレイヤーを追加", u"楕円レイヤー",
     AddEllipse, {}, {}, changes},
    {ID_BRING_TO_FRONT, u"最前面へ(&R)", nullptr, nullptr, None, {}, {}, changes},
    {ID_SEND_TO_BACK, u"最背面へ(K)", nullptr, nullptr, None, {}, {}, changes},
    {ID_PIVOT, u"ピボット(&O)", u"拡大縮小・回転の中心点を固定する", u"ピボット",
     Pivot, {}, {}, changes, true},
    {ID_SET_PIVOT_HERE, u"ここにピボットを設定(&O)", nullptr, nullptr, None, {}, {}, changes},
    {ID_RELEASE_PIVOT, u"ピボット解除(&F)", nullptr, nullptr, None, {}, {}, changes},
    {ID_ALIGN_POINTS, u"位置合わせ(&L)", u"選択した画像を点の組で背後に合わせる", u"位置合わせ",
     None, {KeyChord{ModCtrl | ModShift, Qt::Key_L}}, {}, {}, true},
    {ID_AUTO_ALIGN, u"自動位置合わせ(&M)", u"選択した画像を背後の画像に自動で合わせる",
     u"自動位置合わせ", None, {KeyChord{ModCtrl | ModShift, Qt::Key_A}}, {}, changes},

    // Overlay mode; click-through's key works on the whole desktop (app/GlobalKey.h).
    {ID_OVERLAY_MODE, u"重ねて表示(&V)", u"キャンバスだけを他のウィンドウの上に重ねて表示",
     u"重ねて表示", None, {}, {}, {}, true},
    {ID_OVERLAY_CLICK_THROUGH, u"クリック透過(&C)",
     u"重ねて表示中のクリックを下のウィンドウへ通す", u"クリック透過", None,
     {KeyChord{ModCtrl | ModAlt | ModShift, Qt::Key_T}}, {}, {}, true},
    // A rectangle of the screen, frozen, becomes a new picture layer.
    {ID_CAPTURE_SCREEN, u"画面を取り込む(&G)", u"画面の一部を範囲指定して新しいレイヤーに取り込む",
     u"画面を取り込む", None, {}, {}, changes},

    {ID_COMPARE_OFF, u"通常表示(&N)", u"比較をやめて重ねた結果を表示", u"通常表示",
     None, {KeyChord{ModAlt, Qt::Key_0}}, {}, {}, true},
    {ID_COMPARE_DIFFERENCE, u"差分(&D)", u"選択レイヤーと背面の違う部分を強調表示", u"差分",
     None, {KeyChord{ModAlt, Qt::Key_1}}, {}, {}, true},
    {ID_COMPARE_BLINK, u"点滅(&B)",
     u"選択レイヤーを重ねた画像と背面の画像を交互に表示 (Bキーを押している間は背面)", u"点滅",
     None, {KeyChord{ModAlt, Qt::Key_2}}, {}, {}, true},
    {ID_COMPARE_SWIPE, u"スワイプ(&S)", u"境界の片側に選択レイヤーを重ねた画像、反対側に背面を表示",
     u"スワイプ", None, {KeyChord{ModAlt, Qt::Key_3}}, {}, {}, true},
    {ID_COMPARE_TINT, u"色分け(&T)", u"選択レイヤーを重ねた画像と背面を補色で重ねて表示",
     u"色分け", None, {KeyChord{ModAlt, Qt::Key_4}}, {}, {}, true},
    {ID_COMPARE_AMPLIFIED, u"差分を増幅して表示(&A)", u"差分を色ごとの差を増幅した画像で表示",
     u"差分を増幅", None, {}, {}, {}, true},
    {ID_COMPARE_SWIPE_ACROSS, u"スワイプの境界を横にする(&H)", u"スワイプの境界を横向きにする",
     u"横の境界", None, {}, {}, {}, true},
    {ID_COMPARE_MAGENTA_GREEN, u"色分けをマゼンタと緑にする(&M)",
     u"色分けを赤とシアンの代わりにマゼンタと緑で表示", u"マゼンタと緑", None, {}, {}, {}, true},
    {ID_VIEW_FIT, u"ウィンドウに合わせる(&F)", u"キャンバス全体をウィンドウに収めて表示",
     u"ウィンドウに合わせる", None, {Ctrl(Qt::Key_0)}},
    {ID_VIEW_FIT_SELECTION, u"選択レイヤーに合わせる(&S)", u"選択したレイヤーをウィンドウに収めて表示",
     u"選択レイヤーに合わせる"},
    {ID_TOOL_RULER, u"ものさし(&M)", u"ドラッグした線の長さと角度を測る", u"ものさし",
     Ruler, {}, {}, {}, true},
    {ID_RULER_LEVEL, u"水平にする(&H)", u"測った線が水平になるように選択レイヤーを回転",
     u"水平にする", None, {}, {}, changes},
    {ID_RULER_UPRIGHT, u"垂直にする(&V)", u"測った線が垂直になるように選択レイヤーを回転",
     u"垂直にする", None, {}, {}, changes},
    {ID_RULER_LENGTH, u"長さを指定(&L)...", u"測った線が指定の長さになるように選択レイヤーを拡大縮小",
     u"長さを指定", None, {}, {}, changes},
    {ID_SNAP, u"スナップ(&N)",
     u"移動・サイズ変更中のレイヤーを他のレイヤーやキャンバスの端と中心に合わせる (Altキーで一時解除)",
     u"スナップ", Snap, {}, {}, {}, true},
    {ID_VIEW_INFO_PANE, u"情報ペイン(&I)", u"ポインター位置の各レイヤーの画素と色を表示",
     u"情報ペイン", None, {}, {}, {}, true},

    {ID_TOOLS_SETTINGS, u"設定(&S)", u"Vitrelleの設定", u"設定"},
    {ID_HELP_HOMEPAGE, u"ホームページ(&H)", u"Vitrelleのホームページを表示", u"ホームページ"},
    {ID_APP_ABOUT, u"バージョン情報(&A)...", u"プログラム情報、バージョン、著作権を表示",
     u"バージョン情報"},
};
// clang-format on

QString Text(const char16_t* text) {
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace

std::span<const CommandDescription> CommandCatalog() {
    return catalog;
}

const CommandDescription& DescribeCommand(int command) {
    static const CommandDescription none;
    // The recent projects share the first one's description.
    if (command > ID_FILE_MRU_FILE1 && command < ID_FILE_MRU_FILE1 + recentFileCount)
        command = ID_FILE_MRU_FILE1;
    const auto found =
        std::find_if(std::begin(catalog), std::end(catalog),
                     [command](const CommandDescription& row) { return row.id == command; });
    return found != std::end(catalog) ? *found : none;
}

QString CommandText(int command) {
    return Text(DescribeCommand(command).text);
}

QString CommandTextWithKey(int command) {
    const CommandDescription& description = DescribeCommand(command);
    const KeyChord first = description.keys.front();
    return Text(description.text) + (first.key ? u'\t' + KeyName(first) : QString());
}

QString CommandPrompt(int command) {
    return Text(DescribeCommand(command).prompt);
}

QString CommandTooltip(int command) {
    return Text(DescribeCommand(command).tooltip);
}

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
    case Qt::Key_Delete:
        return name + QStringLiteral("Delete");
    case Qt::Key_Insert:
        return name + QStringLiteral("Insert");
    default:
        return name + QKeySequence(chord.key).toString(QKeySequence::PortableText);
    }
}
