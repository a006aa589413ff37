<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>Align</name>
    <message>
        <source>%1を開けません。</source>
        <translation>Cannot open %1.</translation>
    </message>
</context>
<context>
    <name>AlignEdits</name>
    <message>
        <source>自動位置合わせ中...</source>
        <translation>Aligning automatically...</translation>
    </message>
    <message>
        <source>自動位置合わせ: 残差 %1 ピクセル、一致した特徴 %2%</source>
        <translation>Automatic alignment: residual %1 pixels, %2% of features matched</translation>
    </message>
</context>
<context>
    <name>AutoAlign</name>
    <message>
        <source>重なっている部分が見つからないため、位置を合わせられません。</source>
        <translation>The pictures cannot be aligned: no part of them overlaps.</translation>
    </message>
    <message>
        <source>位置合わせを中止しました。</source>
        <translation>The alignment was stopped.</translation>
    </message>
    <message>
        <source>画像がないため、位置を合わせられません。</source>
        <translation>There is no picture to align.</translation>
    </message>
</context>
<context>
    <name>CAboutDialog</name>
    <message>
        <source>バージョン情報</source>
        <translation>About Vitrelle</translation>
    </message>
    <message>
        <source>ホームページ</source>
        <translation>Home Page</translation>
    </message>
    <message>
        <source> %1bit版</source>
        <translation> %1-bit</translation>
    </message>
</context>
<context>
    <name>CEditSettingDialog</name>
    <message>
        <source>編集</source>
        <translation>Editing</translation>
    </message>
    <message>
        <source>その点の位置にある最も手前のレイヤーのドラッグとして扱う（旧版互換）</source>
        <translation>Drag the frontmost layer at that point (as in earlier versions)</translation>
    </message>
    <message>
        <source>選択されているレイヤーのドラッグとして扱う</source>
        <translation>Drag the selected layer</translation>
    </message>
    <message>
        <source>選択されているレイヤーの中の一点をドラッグしたとき</source>
        <translation>When a point inside a selected layer is dragged:</translation>
    </message>
</context>
<context>
    <name>CFontWarmUp</name>
    <message>
        <source>レディ</source>
        <translation>Ready</translation>
    </message>
</context>
<context>
    <name>CImageGeometryFields</name>
    <message>
        <source>位置&#x3000;X,Y</source>
        <translation>Position X, Y</translation>
    </message>
    <message>
        <source>大きさ&#x3000;X,Y</source>
        <translation>Size X, Y</translation>
    </message>
    <message>
        <source>拡大率&#x3000;X,Y</source>
        <translation>Scale X, Y</translation>
    </message>
    <message>
        <source>縦横比維持</source>
        <translation>Keep aspect ratio</translation>
    </message>
    <message>
        <source>補間</source>
        <translation>Interpolate</translation>
    </message>
</context>
<context>
    <name>CInfoPane</name>
    <message>
        <source>(未読み込み)</source>
        <translation>(not loaded)</translation>
    </message>
    <message>
        <source>クリックした位置で固定</source>
        <translation>Pin to the clicked point</translation>
    </message>
    <message>
        <source>オンにするとポインターに追従せず、キャンバスをクリックした位置の値を表示し続けます</source>
        <translation>When on, the pane stops following the pointer and keeps showing the point clicked on the canvas</translation>
    </message>
    <message>
        <source>レイヤー</source>
        <translation>Layer</translation>
    </message>
    <message>
        <source>画素 (x, y)</source>
        <translation>Pixel (x, y)</translation>
    </message>
    <message>
        <source>色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>キャンバスをクリックしてください</source>
        <translation>Click on the canvas</translation>
    </message>
    <message>
        <source>ポインターがキャンバスの外にあります</source>
        <translation>The pointer is outside the canvas</translation>
    </message>
    <message>
        <source>合成: %1</source>
        <translation>Composite: %1</translation>
    </message>
    <message>
        <source> (固定)</source>
        <translation> (pinned)</translation>
    </message>
    <message>
        <source>キャンバス  00000, 00000  ■  </source>
        <translation>Canvas  00000, 00000  ■  </translation>
    </message>
</context>
<context>
    <name>CKLayerC</name>
    <message>
        <source>キャンバス</source>
        <translation>Canvas</translation>
    </message>
</context>
<context>
    <name>CKLayerF</name>
    <message>
        <source>楕円</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>四角形</source>
        <translation>Rectangle</translation>
    </message>
</context>
<context>
    <name>CLayerListView</name>
    <message>
        <source>クリックで表示</source>
        <translation>Click to show</translation>
    </message>
    <message>
        <source>クリックで非表示 (Alt+クリックでこのレイヤーだけ表示)</source>
        <translation>Click to hide (Alt+click to show only this layer)</translation>
    </message>
</context>
<context>
    <name>CLayerPropertyView</name>
    <message>
        <source>名前</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>不透過率(%)</source>
        <translation>Opacity (%)</translation>
    </message>
    <message>
        <source>回転(度)</source>
        <translation>Rotation (°)</translation>
    </message>
    <message>
        <source>上下反転</source>
        <translation>Flip vertically</translation>
    </message>
    <message>
        <source>左右反転</source>
        <translation>Flip horizontally</translation>
    </message>
    <message>
        <source>ネガポジ反転</source>
        <translation>Negative</translation>
    </message>
    <message>
        <source>位置&#x3000;X,Y</source>
        <translation>Position X, Y</translation>
    </message>
    <message>
        <source>大きさ&#x3000;X,Y</source>
        <translation>Size X, Y</translation>
    </message>
    <message>
        <source>塗りつぶし色</source>
        <translation>Fill colour</translation>
    </message>
    <message>
        <source>自動</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>(選択されていません)</source>
        <translation>(Nothing selected)</translation>
    </message>
    <message>
        <source>(複数選択されています)</source>
        <translation>(Several layers selected)</translation>
    </message>
    <message>
        <source>色の設定</source>
        <translation>Choose Colour</translation>
    </message>
</context>
<context>
    <name>CLengthDialog</name>
    <message>
        <source>長さを指定</source>
        <translation>Set Length</translation>
    </message>
    <message>
        <source>測った長さ:</source>
        <translation>Measured length:</translation>
    </message>
    <message>
        <source>新しい長さ(&amp;L):</source>
        <translation>New &amp;length:</translation>
    </message>
    <message>
        <source>縦横比維持</source>
        <translation>Keep aspect ratio</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <source>現在のプロジェクトを閉じてこのファイルを開きます。<byte value="xd"/>
%1</source>
        <translation>The current project will be closed and this file opened.<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>新規作成(&amp;N)</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>開く(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>追加(&amp;I)</source>
        <translation>&amp;Insert</translation>
    </message>
    <message>
        <source>画像ファイル</source>
        <translation>Image File...</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>比較(&amp;C)</source>
        <translation>&amp;Compare</translation>
    </message>
    <message>
        <source>計測(&amp;M)</source>
        <translation>&amp;Measure</translation>
    </message>
    <message>
        <source>ツール(&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>標準</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>レディ</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>情報</source>
        <translation>Info</translation>
    </message>
</context>
<context>
    <name>COverlayMode</name>
    <message>
        <source>ドラッグで移動</source>
        <translation>Drag to move</translation>
    </message>
    <message>
        <source>クリック透過</source>
        <translation>Click through</translation>
    </message>
    <message>
        <source>不透明度</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>元に戻す</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>重ねて表示を終了</source>
        <translation>End the overlay</translation>
    </message>
    <message>
        <source>透過中 %1%</source>
        <translation>Click-through %1%</translation>
    </message>
    <message>
        <source>操作可 %1%</source>
        <translation>Interactive %1%</translation>
    </message>
</context>
<context>
    <name>COvrelaApp</name>
    <message>
        <source>Ovrelaプロジェクト(*.ovrelaproj)|*.ovrelaproj||</source>
        <translation>Ovrela projects (*.ovrelaproj)|*.ovrelaproj||</translation>
    </message>
    <message>
        <source>テンポラリファイルを作れません。</source>
        <translation>Cannot create temporary files.</translation>
    </message>
    <message>
        <source>無題</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>前回保存されていない変更があります。復元しますか？<byte value="xd"/>
%1</source>
        <translation>Changes from the last session were not saved. Restore them?<byte value="xd"/>
%1</translation>
    </message>
</context>
<context>
    <name>COvrelaCtrl</name>
    <message>
        <source>A: 選択レイヤーあり</source>
        <translation>A: with the selected layers</translation>
    </message>
    <message>
        <source>B: 背面のみ</source>
        <translation>B: behind only</translation>
    </message>
    <message>
        <source>比較できません</source>
        <translation>Cannot compare</translation>
    </message>
    <message>
        <source>その長さにはできません。</source>
        <translation>The line cannot be given that length.</translation>
    </message>
    <message>
        <source>%1を開けません。</source>
        <translation>Cannot open %1.</translation>
    </message>
    <message>
        <source>差分を数えています…</source>
        <translation>Counting the differences…</translation>
    </message>
</context>
<context>
    <name>COvrelaDoc</name>
    <message>
        <source>無題</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>拡張子.ovrelaproj以外のファイルはプロジェクトとして開けません。</source>
        <translation>Only files with the extension .ovrelaproj open as projects.</translation>
    </message>
    <message>
        <source>予期しないファイル形式です。</source>
        <translation>Unexpected file format.</translation>
    </message>
    <message>
        <source>ドキュメントを開くことに失敗しました。</source>
        <translation>Failed to open the document.</translation>
    </message>
    <message>
        <source>プロジェクトをファイルに保存できません。</source>
        <translation>Cannot save the project to a file.</translation>
    </message>
    <message>
        <source>変更を保存しますか？</source>
        <translation>Do you want to save the changes?</translation>
    </message>
</context>
<context>
    <name>COvrelaViewBar</name>
    <message>
        <source>拡大表示</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>背景模様</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>ウィンドウに合わせる</source>
        <translation>Fit to Window</translation>
    </message>
    <message>
        <source>選択レイヤーに合わせる</source>
        <translation>Fit to Selection</translation>
    </message>
    <message>
        <source>差分とみなす色の差 (0～1、小さいほど敏感)</source>
        <translation>The colour difference that counts as different (0 to 1; smaller is more sensitive)</translation>
    </message>
    <message>
        <source>しきい値</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>AAを無視</source>
        <translation>Ignore AA</translation>
    </message>
    <message>
        <source>アンチエイリアスの画素を差分に数えない</source>
        <translation>Do not count anti-aliased pixels as differences</translation>
    </message>
    <message>
        <source>点滅間隔</source>
        <translation>Blink interval</translation>
    </message>
</context>
<context>
    <name>CPerformanceSettingDialog</name>
    <message>
        <source>パフォーマンス</source>
        <translation>Performance</translation>
    </message>
    <message>
        <source>次回起動時に再測定</source>
        <translation>Measure again at the next start</translation>
    </message>
    <message>
        <source>変更が確定してから表示します。（旧版互換）</source>
        <translation>are shown once the change is finished (as in earlier versions).</translation>
    </message>
    <message>
        <source>変更中は解像度を下げた画像を表示して見当をつけられるようにします。</source>
        <translation>are shown at reduced resolution while they change, as a guide.</translation>
    </message>
    <message>
        <source>以下のピクセル数以下の画像は大きさ、不透過率の変更をリアルタイムで表示します。</source>
        <translation>Size and opacity changes of pictures of at most this many pixels are shown live.</translation>
    </message>
    <message>
        <source>大きい画像の拡大率や不透過率を変更するとき
リアルタイムで表示すると動きが重くなるので上のピクセル数より大きい画像は</source>
        <translation>Showing scale and opacity changes of large pictures live makes editing slow,
so the changes of pictures larger than the number of pixels above</translation>
    </message>
    <message>
        <source>本ソフトはパソコンのパフォーマンスを自動測定して推奨値を決めますが
上の欄で変更することもできます。
または、上のチェックで次回起動時に再測定できます。</source>
        <translation>Vitrelle measures the computer&apos;s speed and recommends a value,
which you can change in the field above,
or have measured again at the next start with the check box above.</translation>
    </message>
    <message>
        <source>この項目の変更は次回起動時から有効になります。</source>
        <translation>Changes on this page take effect at the next start.</translation>
    </message>
</context>
<context>
    <name>CPointPairPanel</name>
    <message>
        <source>移動</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>移動・回転・拡大縮小</source>
        <translation>Move, turn and scale</translation>
    </message>
    <message>
        <source>移動・回転・縦横別の拡大縮小</source>
        <translation>Move, turn and scale each axis</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>点が重なっているため、移動だけ合わせます。</source>
        <translation>The points coincide, so only the position is fitted.</translation>
    </message>
    <message>
        <source>点が一直線に並んでいるため、縦横同じ倍率で合わせます。</source>
        <translation>The points lie on one line, so both axes get one scale.</translation>
    </message>
    <message>
        <source>縦横別の倍率には反転が要るため、縦横同じ倍率で合わせます。</source>
        <translation>A scale for each axis would need a flip, so both axes get one scale.</translation>
    </message>
    <message>
        <source>縦横比維持</source>
        <translation>Keep aspect ratio</translation>
    </message>
    <message>
        <source>反転して合わせる</source>
        <translation>Fit with a flip</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>元に戻す</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>適用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>取り消し</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>点</source>
        <translation>Point</translation>
    </message>
    <message>
        <source>残差 (px)</source>
        <translation>Residual (px)</translation>
    </message>
    <message>
        <source>&lt;b&gt;位置合わせ&lt;/b&gt;</source>
        <translation>&lt;b&gt;Align by Points&lt;/b&gt;</translation>
    </message>
    <message>
        <source>合わせ方: %1</source>
        <translation>Fit: %1</translation>
    </message>
    <message>
        <source>
RMS 残差: %1 px</source>
        <translation>
RMS residual: %1 px</translation>
    </message>
    <message>
        <source>
反転するとよく合います。</source>
        <translation>
A flip fits better.</translation>
    </message>
</context>
<context>
    <name>CPointPairTool</name>
    <message>
        <source>位置合わせ: 背後にレイヤーがある画像レイヤーを1つ選択してください</source>
        <translation>Align by points: select one image layer with layers behind it</translation>
    </message>
    <message>
        <source>%1 番の点が背後で合う位置をクリックしてください</source>
        <translation>Click where point %1 belongs behind</translation>
    </message>
    <message>
        <source>選択した画像の上で、合わせたい点をクリックしてください</source>
        <translation>Click a point on the selected picture</translation>
    </message>
    <message>
        <source>次の点をクリックするか、Enter で適用、Esc で取り消し</source>
        <translation>Click the next point, or press Enter to apply, Esc to cancel</translation>
    </message>
    <message>
        <source>（反転するとよく合います）</source>
        <translation> (a flip fits better)</translation>
    </message>
</context>
<context>
    <name>CResizeLayerIDialog</name>
    <message>
        <source>大きさ</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CRulerTool</name>
    <message>
        <source>長さ %1 px  角度 %2°</source>
        <translation>Length %1 px  Angle %2°</translation>
    </message>
</context>
<context>
    <name>CScreenCapture</name>
    <message>
        <source>画面を取り込めません。
Wayland のデスクトップでは、デスクトップのポータル（xdg-desktop-portal）が必要です。</source>
        <translation>Cannot capture the screen.
On a Wayland desktop, the desktop portal (xdg-desktop-portal) is needed.</translation>
    </message>
    <message>
        <source>画面を取り込めませんでした。</source>
        <translation>The screen could not be captured.</translation>
    </message>
    <message>
        <source>取り込んだ画像をレイヤーにできません。</source>
        <translation>The captured picture cannot be made a layer.</translation>
    </message>
</context>
<context>
    <name>CSetTransparencyDialog</name>
    <message>
        <source>不透過率</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CSettingDialog</name>
    <message>
        <source>表示</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>ペインの配置&#x3000;（次回起動時から有効）</source>
        <translation>Pane layout (from the next start)</translation>
    </message>
    <message>
        <source>左にプロパティ&#x3000;右に画像</source>
        <translation>Properties on the left, picture on the right</translation>
    </message>
    <message>
        <source>左に画像&#x3000;右にプロパティ</source>
        <translation>Picture on the left, properties on the right</translation>
    </message>
    <message>
        <source>拡大表示の既定値</source>
        <translation>Default zoom</translation>
    </message>
    <message>
        <source>明るい</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>色1...</source>
        <translation>Colour 1...</translation>
    </message>
    <message>
        <source>色2...</source>
        <translation>Colour 2...</translation>
    </message>
    <message>
        <source>出荷時設定に戻す</source>
        <translation>Restore Defaults</translation>
    </message>
    <message>
        <source>市松模様の色</source>
        <translation>Checkerboard colours</translation>
    </message>
    <message>
        <source>日本語</source>
        <extracomment>The language&apos;s own name, which stays Japanese in every language.</extracomment>
        <translation>日本語</translation>
    </message>
    <message>
        <source>システムに従う</source>
        <extracomment>The environment (LANGUAGE, LC_ALL, LANG) decides the language.</extracomment>
        <translation>Follow the system</translation>
    </message>
    <message>
        <source>表示言語 / Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>（次回起動時から有効）</source>
        <translation>(from the next start)</translation>
    </message>
    <message>
        <source>市松模様の色の設定をすべて出荷時設定に戻しますか？</source>
        <translation>Restore all checkerboard colours to their defaults?</translation>
    </message>
</context>
<context>
    <name>CSettingsSheet</name>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>CSwipeTool</name>
    <message>
        <source>ドラッグで境界を移動</source>
        <translation>Drag to move the divider</translation>
    </message>
</context>
<context>
    <name>CXSelectColorDialog</name>
    <message>
        <source>不透明度</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>16進</source>
        <translation>Hex</translation>
    </message>
</context>
<context>
    <name>CaptureEdits</name>
    <message>
        <source>画面 %1</source>
        <translation>Screen %1</translation>
    </message>
</context>
<context>
    <name>CheckerPattern</name>
    <message>
        <source>明</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>暗</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>赤</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>緑</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>青</source>
        <translation>Blue</translation>
    </message>
</context>
<context>
    <name>Command</name>
    <message>
        <source>新規プロジェクト(&amp;N)</source>
        <translation>&amp;New Project</translation>
    </message>
    <message>
        <source>新規にプロジェクトを作成</source>
        <translation>Create a new project</translation>
    </message>
    <message>
        <source>新規プロジェクト</source>
        <translation>New Project</translation>
    </message>
    <message>
        <source>プロジェクトを開く(&amp;O)...</source>
        <translation>&amp;Open Project...</translation>
    </message>
    <message>
        <source>既存のプロジェクトファイルを開く</source>
        <translation>Open an existing project file</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>上書き保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>作業中のファイルを上書きして保存</source>
        <translation>Save the current file</translation>
    </message>
    <message>
        <source>上書き保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>名前を付けて保存(&amp;A)...</source>
        <translation>Save &amp;As...</translation>
    </message>
    <message>
        <source>作業中のファイルを新しい名前で保存</source>
        <translation>Save the current file under a new name</translation>
    </message>
    <message>
        <source>名前をつけて保存</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>最近使ったプロジェクト</source>
        <translation>Recent Projects</translation>
    </message>
    <message>
        <source>指定のプロジェクトファイルを開く</source>
        <translation>Open this project file</translation>
    </message>
    <message>
        <source>Vitrelleの終了(&amp;X)</source>
        <translation>E&amp;xit Vitrelle</translation>
    </message>
    <message>
        <source>Vitrelleを終了し、ファイルの保存を指示</source>
        <translation>Quit Vitrelle, offering to save the files</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>直前に行った動作を元に戻す</source>
        <translation>Undo the last action</translation>
    </message>
    <message>
        <source>元に戻す</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>やり直し(&amp;R)</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>取り消した操作をやり直す</source>
        <translation>Redo the undone action</translation>
    </message>
    <message>
        <source>やり直す</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>切り取り(&amp;T)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>選択範囲を切り取ってクリップボードに保存</source>
        <translation>Cut the selection and put it on the clipboard</translation>
    </message>
    <message>
        <source>切り取り</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>コピー(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>選択範囲をコピーしてクリップボードに保存</source>
        <translation>Copy the selection to the clipboard</translation>
    </message>
    <message>
        <source>コピー</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>重ねた結果の画像をコピー(&amp;K)</source>
        <translation>Copy Composite Ima&amp;ge</translation>
    </message>
    <message>
        <source>重ねた結果の画像をコピー</source>
        <translation>Copy Composite Image</translation>
    </message>
    <message>
        <source>貼り付け(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>クリップボードの内容を貼り付け</source>
        <translation>Paste the clipboard&apos;s contents</translation>
    </message>
    <message>
        <source>貼り付け</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>削除(D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>選択範囲を削除</source>
        <translation>Delete the selection</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>すべて選択(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
    <message>
        <source>ファイル内のすべてを選択</source>
        <translation>Select every layer</translation>
    </message>
    <message>
        <source>すべて選択</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>画像ファイルを追加(&amp;I)...</source>
        <translation>Add &amp;Image File...</translation>
    </message>
    <message>
        <source>現在のプロジェクトに画像ファイルを追加</source>
        <translation>Add an image file to the current project</translation>
    </message>
    <message>
        <source>画像ファイルを追加</source>
        <translation>Add Image File</translation>
    </message>
    <message>
        <source>四角形塗りつぶしレイヤー</source>
        <translation>Rectangle Fill Layer</translation>
    </message>
    <message>
        <source>現在のプロジェクトに四角形塗りつぶしレイヤーを追加</source>
        <translation>Add a rectangle fill layer to the current project</translation>
    </message>
    <message>
        <source>塗りつぶしレイヤー</source>
        <translation>Fill Layer</translation>
    </message>
    <message>
        <source>楕円塗りつぶしレイヤー</source>
        <translation>Ellipse Fill Layer</translation>
    </message>
    <message>
        <source>現在のプロジェクトに楕円塗りつぶしレイヤーを追加</source>
        <translation>Add an ellipse fill layer to the current project</translation>
    </message>
    <message>
        <source>楕円レイヤー</source>
        <translation>Ellipse Layer</translation>
    </message>
    <message>
        <source>最前面へ(&amp;R)</source>
        <translation>B&amp;ring to Front</translation>
    </message>
    <message>
        <source>最背面へ(K)</source>
        <translation>Send to Bac&amp;k</translation>
    </message>
    <message>
        <source>ピボット(&amp;O)</source>
        <translation>Piv&amp;ot</translation>
    </message>
    <message>
        <source>拡大縮小・回転の中心点を固定する</source>
        <translation>Fix the centre of scaling and rotation</translation>
    </message>
    <message>
        <source>ピボット</source>
        <translation>Pivot</translation>
    </message>
    <message>
        <source>ここにピボットを設定(&amp;O)</source>
        <translation>Set Piv&amp;ot Here</translation>
    </message>
    <message>
        <source>ピボット解除(&amp;F)</source>
        <translation>&amp;Free Pivot</translation>
    </message>
    <message>
        <source>位置合わせ(&amp;L)</source>
        <translation>A&amp;lign by Points</translation>
    </message>
    <message>
        <source>選択した画像を点の組で背後に合わせる</source>
        <translation>Line up the selected picture with what lies behind it by pairs of points</translation>
    </message>
    <message>
        <source>位置合わせ</source>
        <translation>Align by Points</translation>
    </message>
    <message>
        <source>自動位置合わせ(&amp;M)</source>
        <translation>Align Auto&amp;matically</translation>
    </message>
    <message>
        <source>選択した画像を背後の画像に自動で合わせる</source>
        <translation>Line up the selected picture with the pictures behind it automatically</translation>
    </message>
    <message>
        <source>自動位置合わせ</source>
        <translation>Align Automatically</translation>
    </message>
    <message>
        <source>重ねて表示(&amp;V)</source>
        <translation>O&amp;verlay</translation>
    </message>
    <message>
        <source>キャンバスだけを他のウィンドウの上に重ねて表示</source>
        <translation>Show only the canvas, over the other windows</translation>
    </message>
    <message>
        <source>重ねて表示</source>
        <translation>Overlay</translation>
    </message>
    <message>
        <source>クリック透過(&amp;C)</source>
        <translation>&amp;Click Through</translation>
    </message>
    <message>
        <source>重ねて表示中のクリックを下のウィンドウへ通す</source>
        <translation>Pass clicks on the overlay to the window beneath</translation>
    </message>
    <message>
        <source>クリック透過</source>
        <translation>Click Through</translation>
    </message>
    <message>
        <source>通常表示(&amp;N)</source>
        <translation>&amp;Normal View</translation>
    </message>
    <message>
        <source>比較をやめて重ねた結果を表示</source>
        <translation>Stop comparing and show the composite</translation>
    </message>
    <message>
        <source>通常表示</source>
        <translation>Normal View</translation>
    </message>
    <message>
        <source>差分(&amp;D)</source>
        <translation>&amp;Difference</translation>
    </message>
    <message>
        <source>選択レイヤーと背面の違う部分を強調表示</source>
        <translation>Highlight where the selected layers differ from what lies behind</translation>
    </message>
    <message>
        <source>差分</source>
        <translation>Difference</translation>
    </message>
    <message>
        <source>点滅(&amp;B)</source>
        <translation>&amp;Blink</translation>
    </message>
    <message>
        <source>選択レイヤーを重ねた画像と背面の画像を交互に表示 (Bキーを押している間は背面)</source>
        <translation>Show the picture with and without the selected layers in turn (hold B for the one behind)</translation>
    </message>
    <message>
        <source>点滅</source>
        <translation>Blink</translation>
    </message>
    <message>
        <source>スワイプ(&amp;S)</source>
        <translation>&amp;Swipe</translation>
    </message>
    <message>
        <source>境界の片側に選択レイヤーを重ねた画像、反対側に背面を表示</source>
        <translation>Show the selected layers on one side of a divider and what lies behind on the other</translation>
    </message>
    <message>
        <source>スワイプ</source>
        <translation>Swipe</translation>
    </message>
    <message>
        <source>色分け(&amp;T)</source>
        <translation>&amp;Tint</translation>
    </message>
    <message>
        <source>選択レイヤーを重ねた画像と背面を補色で重ねて表示</source>
        <translation>Show the picture with the selected layers and the one behind in complementary colours</translation>
    </message>
    <message>
        <source>色分け</source>
        <translation>Tint</translation>
    </message>
    <message>
        <source>差分を増幅して表示(&amp;A)</source>
        <translation>&amp;Amplify Differences</translation>
    </message>
    <message>
        <source>差分を色ごとの差を増幅した画像で表示</source>
        <translation>Show the difference with each colour&apos;s difference amplified</translation>
    </message>
    <message>
        <source>差分を増幅</source>
        <translation>Amplify Differences</translation>
    </message>
    <message>
        <source>スワイプの境界を横にする(&amp;H)</source>
        <translation>&amp;Horizontal Swipe Divider</translation>
    </message>
    <message>
        <source>スワイプの境界を横向きにする</source>
        <translation>Make the swipe divider horizontal</translation>
    </message>
    <message>
        <source>横の境界</source>
        <translation>Horizontal Divider</translation>
    </message>
    <message>
        <source>色分けをマゼンタと緑にする(&amp;M)</source>
        <translation>Tint in &amp;Magenta and Green</translation>
    </message>
    <message>
        <source>色分けを赤とシアンの代わりにマゼンタと緑で表示</source>
        <translation>Tint in magenta and green instead of red and cyan</translation>
    </message>
    <message>
        <source>マゼンタと緑</source>
        <translation>Magenta and Green</translation>
    </message>
    <message>
        <source>ウィンドウに合わせる(&amp;F)</source>
        <translation>&amp;Fit to Window</translation>
    </message>
    <message>
        <source>キャンバス全体をウィンドウに収めて表示</source>
        <translation>Show the whole canvas in the window</translation>
    </message>
    <message>
        <source>ウィンドウに合わせる</source>
        <translation>Fit to Window</translation>
    </message>
    <message>
        <source>選択レイヤーに合わせる(&amp;S)</source>
        <translation>Fit to &amp;Selection</translation>
    </message>
    <message>
        <source>選択したレイヤーをウィンドウに収めて表示</source>
        <translation>Show the selected layers in the window</translation>
    </message>
    <message>
        <source>選択レイヤーに合わせる</source>
        <translation>Fit to Selection</translation>
    </message>
    <message>
        <source>ものさし(&amp;M)</source>
        <translation>&amp;Ruler</translation>
    </message>
    <message>
        <source>ドラッグした線の長さと角度を測る</source>
        <translation>Measure the length and angle of a dragged line</translation>
    </message>
    <message>
        <source>ものさし</source>
        <translation>Ruler</translation>
    </message>
    <message>
        <source>水平にする(&amp;H)</source>
        <translation>Make &amp;Horizontal</translation>
    </message>
    <message>
        <source>測った線が水平になるように選択レイヤーを回転</source>
        <translation>Turn the selected layers so that the measured line is horizontal</translation>
    </message>
    <message>
        <source>水平にする</source>
        <translation>Make Horizontal</translation>
    </message>
    <message>
        <source>垂直にする(&amp;V)</source>
        <translation>Make &amp;Vertical</translation>
    </message>
    <message>
        <source>測った線が垂直になるように選択レイヤーを回転</source>
        <translation>Turn the selected layers so that the measured line is vertical</translation>
    </message>
    <message>
        <source>垂直にする</source>
        <translation>Make Vertical</translation>
    </message>
    <message>
        <source>長さを指定(&amp;L)...</source>
        <translation>Set &amp;Length...</translation>
    </message>
    <message>
        <source>測った線が指定の長さになるように選択レイヤーを拡大縮小</source>
        <translation>Scale the selected layers so that the measured line has a given length</translation>
    </message>
    <message>
        <source>長さを指定</source>
        <translation>Set Length</translation>
    </message>
    <message>
        <source>設定(&amp;S)</source>
        <translation>&amp;Settings...</translation>
    </message>
    <message>
        <source>Vitrelleの設定</source>
        <translation>Change Vitrelle&apos;s settings</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>ホームページ(&amp;H)</source>
        <translation>&amp;Home Page</translation>
    </message>
    <message>
        <source>Vitrelleのホームページを表示</source>
        <translation>Show Vitrelle&apos;s home page</translation>
    </message>
    <message>
        <source>ホームページ</source>
        <translation>Home Page</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)...</source>
        <translation>&amp;About Vitrelle...</translation>
    </message>
    <message>
        <source>プログラム情報、バージョン、著作権を表示</source>
        <translation>Show the program&apos;s information, version and copyright</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>About</translation>
    </message>
    <message>
        <source>画面を取り込む(&amp;G)</source>
        <translation>Ca&amp;pture Screen</translation>
    </message>
    <message>
        <source>画面の一部を範囲指定して新しいレイヤーに取り込む</source>
        <translation>Capture a rectangle of the screen as a new layer</translation>
    </message>
    <message>
        <source>画面を取り込む</source>
        <translation>Capture Screen</translation>
    </message>
    <message>
        <source>スナップ(&amp;N)</source>
        <translation>S&amp;nap</translation>
    </message>
    <message>
        <source>移動・サイズ変更中のレイヤーを他のレイヤーやキャンバスの端と中心に合わせる (Altキーで一時解除)</source>
        <translation>Snap layers to edges and centres while moving or resizing (hold Alt to suspend)</translation>
    </message>
    <message>
        <source>スナップ</source>
        <translation>Snap</translation>
    </message>
    <message>
        <source>情報ペイン(&amp;I)</source>
        <translation>&amp;Info Pane</translation>
    </message>
    <message>
        <source>ポインター位置の各レイヤーの画素と色を表示</source>
        <translation>Show each layer&apos;s pixel and colour under the pointer</translation>
    </message>
    <message>
        <source>情報ペイン</source>
        <translation>Info Pane</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>%1を開けません。</source>
        <translation>Cannot open %1.</translation>
    </message>
</context>
<context>
    <name>CompareCommand</name>
    <message>
        <source>%1 を画像として読み込めませんでした。</source>
        <translation>%1 could not be read as a picture.</translation>
    </message>
    <message>
        <source>%1 をプロジェクトとして開けませんでした。</source>
        <translation>%1 could not be opened as a project.</translation>
    </message>
    <message>
        <source>%1 の合成画像を作成できません。</source>
        <translation>Cannot make the composite of %1.</translation>
    </message>
    <message>
        <source>比較に必要なメモリを確保できません。</source>
        <translation>Not enough memory for the comparison.</translation>
    </message>
    <message>
        <source>%1 に差分画像を保存できません。</source>
        <translation>Cannot save the difference picture to %1.</translation>
    </message>
</context>
<context>
    <name>CompareView</name>
    <message>
        <source>差分 %1 ピクセル (%2 %)  最大の差 %3</source>
        <translation>Difference: %1 pixels (%2 %)  Largest: %3</translation>
    </message>
</context>
<context>
    <name>CompositeExport</name>
    <message>
        <source>pngファイル (*.png)|*.png|webpファイル (*.webp)|*.webp|すべてのファイル (*.*)|*.*||</source>
        <translation>PNG files (*.png)|*.png|WebP files (*.webp)|*.webp|All files (*.*)|*.*||</translation>
    </message>
    <message>
        <source>pngファイル (*.png)|*.png|jpgファイル (*.jpg;*.jpeg)|*.jpg;*.jpeg|bmpファイル (*.bmp)|*.bmp|webpファイル (*.webp)|*.webp|すべてのファイル (*.*)|*.*||</source>
        <translation>PNG files (*.png)|*.png|JPEG files (*.jpg;*.jpeg)|*.jpg;*.jpeg|BMP files (*.bmp)|*.bmp|WebP files (*.webp)|*.webp|All files (*.*)|*.*||</translation>
    </message>
    <message>
        <source>透明度を維持して保存するために拡張子をpngかwebpに変更してください。<byte value="xd"/>
<byte value="xd"/>
または、キャンバスの色を不透明にしてから保存してください。</source>
        <translation>To keep the transparency, change the extension to png or webp.<byte value="xd"/>
<byte value="xd"/>
Or make the canvas colour opaque before saving.</translation>
    </message>
    <message>
        <source>拡張子をpng、jpg、jpeg、bmp、webpのいずれかにしてください。</source>
        <translation>Use one of the extensions png, jpg, jpeg, bmp and webp.</translation>
    </message>
    <message>
        <source>保存できませんでした。<byte value="xd"/>
<byte value="xd"/>
透明度を維持して保存するために拡張子はpngかwebpを指定してください。<byte value="xd"/>
または、キャンバスの色を不透明にしてから保存してください。</source>
        <translation>Could not save.<byte value="xd"/>
<byte value="xd"/>
To keep the transparency, give the extension png or webp.<byte value="xd"/>
Or make the canvas colour opaque before saving.</translation>
    </message>
    <message>
        <source>保存できませんでした。<byte value="xd"/>
<byte value="xd"/>
拡張子はpng、jpg、jpeg、bmp、webpのいずれかを指定してください。</source>
        <translation>Could not save.<byte value="xd"/>
<byte value="xd"/>
Give one of the extensions png, jpg, jpeg, bmp and webp.</translation>
    </message>
    <message>
        <source>プロジェクトをファイルに保存できません。</source>
        <translation>Cannot save the project to a file.</translation>
    </message>
    <message>
        <source>保存できませんでした。<byte value="xd"/>
<byte value="xd"/>
次のレイヤーの画像がテンポラリファイルから失われました。<byte value="xd"/>
%1</source>
        <translation>Could not save.<byte value="xd"/>
<byte value="xd"/>
The pictures of these layers were lost from the temporary files:<byte value="xd"/>
%1</translation>
    </message>
    <message>
        <source>画像をファイルに保存できません。</source>
        <translation>Cannot save the picture to a file.</translation>
    </message>
    <message>
        <source>%1 は既に存在します。<byte value="xd"/>
上書きしますか？</source>
        <translation>%1 already exists.<byte value="xd"/>
Do you want to replace it?</translation>
    </message>
    <message>
        <source>保存用の画像を作成できません。</source>
        <translation>Cannot create the picture to save.</translation>
    </message>
</context>
<context>
    <name>DropEffectMenu</name>
    <message>
        <source>ここにコピー(&amp;C)</source>
        <translation>&amp;Copy Here</translation>
    </message>
    <message>
        <source>ここに移動(&amp;M)</source>
        <translation>&amp;Move Here</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FileErrors</name>
    <message>
        <source>%1 が見つかりませんでした。</source>
        <translation>%1 was not found.</translation>
    </message>
    <message>
        <source>%1 に正しくないパスが含まれています。</source>
        <translation>%1 contains an invalid path.</translation>
    </message>
    <message>
        <source>開いているファイルが多すぎるため、%1 を開けませんでした。</source>
        <translation>Could not open %1: too many files are open.</translation>
    </message>
    <message>
        <source>%1 へのアクセスは拒否されました。</source>
        <translation>Access to %1 was denied.</translation>
    </message>
    <message>
        <source>正しくないファイル ハンドルが %1 に関連付けられていました。</source>
        <translation>An invalid file handle was associated with %1.</translation>
    </message>
    <message>
        <source>%1 へのアクセス中にハードウェア I/O エラーが報告されました。</source>
        <translation>A hardware I/O error was reported while accessing %1.</translation>
    </message>
    <message>
        <source>%1 へのアクセス中に共有違反が発生しました。</source>
        <translation>A sharing violation occurred while accessing %1.</translation>
    </message>
    <message>
        <source>%1 へのアクセス中にロック違反が発生しました。</source>
        <translation>A lock violation occurred while accessing %1.</translation>
    </message>
    <message>
        <source>%1 へのアクセス中にディスクがいっぱいになりました。</source>
        <translation>The disk became full while accessing %1.</translation>
    </message>
    <message>
        <source>%1 へのアクセス中に不明なエラーが発生しました。</source>
        <translation>An unknown error occurred while accessing %1.</translation>
    </message>
</context>
<context>
    <name>Import</name>
    <message>
        <source>貼り付けた画像</source>
        <translation>Pasted picture</translation>
    </message>
</context>
<context>
    <name>LayerCommands</name>
    <message>
        <source>%1を開けません。</source>
        <translation>Cannot open %1.</translation>
    </message>
    <message>
        <source>画像ファイル(%1) | %1 | すべてのファイル(*.*) | *||</source>
        <translation>Image files (%1) | %1 | All files (*.*) | *||</translation>
    </message>
</context>
<context>
    <name>WidgetPrompt</name>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>レディ</source>
        <translation>Ready</translation>
    </message>
</context>
</TS>
