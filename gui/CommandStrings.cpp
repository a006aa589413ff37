/*
 * Keeps the status-bar prompt and toolbar tooltip of each command as one UTF-16 string per command
 * number and splits it when asked. CommandPrompt takes the first line and CommandTooltip the
 * second. A command missing from the map, or a string with no second line, gives an empty text.
 */
#include "gui/CommandStrings.h"

#include "gui/CommandIds.h"

#include <QStringList>

#include <map>

namespace {

// The prompt, then after a line break the tooltip.
const std::map<int, const char16_t*>& Strings() {
    // A function-local static is built once, on first use, so the initialisation order of other
    // files does not matter.
    static const std::map<int, const char16_t*> strings{
        {ID_FILE_NEW, u"新規にプロジェクトを作成\n新規プロジェクト"},
        {ID_FILE_OPEN, u"既存のプロジェクトファイルを開く\n開く"},
        {ID_FILE_SAVE, u"作業中のファイルを上書きして保存\n上書き保存"},
        {ID_FILE_SAVE_AS, u"作業中のファイルを新しい名前で保存\n名前をつけて保存"},
        {ID_FILE_MRU_FILE1, u"指定のプロジェクトファイルを開く"},
        {ID_EDIT_PASTE, u"クリップボードの内容を貼り付け\n貼り付け"},
        {ID_EDIT_PASTE_HERE, u"クリップボードの内容を貼り付け\n貼り付け"},
        {ID_EDIT_UNDO, u"直前に行った動作を元に戻す\n元に戻す"},
        {ID_EDIT_REDO, u"取り消した操作をやり直す\nやり直す"},
        {ID_APP_ABOUT, u"プログラム情報、バージョン、著作権を表示\nバージョン情報"},
        {ID_APP_EXIT, u"Vitrelleを終了し、ファイルの保存を指示\n終了"},
        {ID_TOOLS_SETTINGS, u"Vitrelleの設定\n設定"},
        {ID_HELP_HOMEPAGE, u"Vitrelleのホームページを表示\nホームページ"},
        {ID_ADD_IMAGE_FILE, u"現在のプロジェクトに画像ファイルを追加\n画像ファイルを追加"},
        {ID_ADD_RECT_FILL,
         u"現在のプロジェクトに四角形塗りつぶしレイヤーを追加\n塗りつぶしレイヤー"},
        {ID_ADD_ELLIPSE_FILL, u"現在のプロジェクトに楕円塗りつぶしレイヤーを追加\n楕円レイヤー"},
        {ID_PIVOT, u"拡大縮小・回転の中心点を固定する\nピボット"},
        {ID_EDIT_CLEAR, u"選択範囲を削除\n削除"},
        {ID_EDIT_SELECT_ALL, u"ファイル内のすべてを選択\nすべて選択"},
        {ID_EDIT_COPY, u"選択範囲をコピーしてクリップボードに保存\nコピー"},
        {ID_EDIT_CUT, u"選択範囲を切り取ってクリップボードに保存\n切り取り"},
        {ID_COPY_COMPOSITE, u"重ねた結果の画像をコピー\n重ねた結果の画像をコピー"},
    };
    return strings;
}

QString Line(int command, int line) {
    const auto found = Strings().find(command);
    if (found == Strings().end())
        return {};
    const QStringList lines = QString::fromUtf16(found->second).split(u'\n');
    return line < lines.size() ? lines[line] : QString();
}

} // namespace

QString CommandPrompt(int command) {
    return Line(command, 0);
}

QString CommandTooltip(int command) {
    return Line(command, 1);
}
