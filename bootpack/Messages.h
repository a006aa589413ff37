#pragma once

#include <string_view>

// What the launcher tells the user when a run fails.
namespace bootpack::messages {

inline constexpr std::u16string_view noOwnPath = u"インストールファイルのパス名を取得できません。";
inline constexpr std::u16string_view noTempPath = u"テンポラリフォルダのパス名を取得できません。";
inline constexpr std::u16string_view cannotOpen = u"インストールファイルを開けません。";
inline constexpr std::u16string_view noAnchor = u"アンカーがありません。";
// Followed by the path that could not be created.
inline constexpr std::u16string_view cannotCreate = u"テンポラリファイルを作成できません。\r\n\r\n";
inline constexpr std::u16string_view cannotRead = u"インストールファイルを読み取れません。";
inline constexpr std::u16string_view cannotWrite = u"テンポラリファイルに書き込めません。";
inline constexpr std::u16string_view cannotStart = u"インストーラーを起動できません。";

} // namespace bootpack::messages
