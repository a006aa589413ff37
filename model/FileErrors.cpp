/*
 * Builds the translated message for a project file that cannot be opened, from the system's error
 * number and the file's full path. Several error numbers share one message, and any number not
 * listed gets the catch-all text. The texts are only marked for translation in the switch and are
 * translated once at the end.
 */
#include "model/FileErrors.h"

#include <QCoreApplication>

#include <cerrno>

QString FileErrorText(int errorNumber, const QString& fullPath) {
    // QT_TRANSLATE_NOOP only marks the source text for the translation tools and yields it
    // unchanged, so text holds the untranslated source until the return.
    const char* text;
    switch (errorNumber) {
    case ENOENT:
        text = QT_TRANSLATE_NOOP("FileErrors", "%1 が見つかりませんでした。");
        break;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
        text = QT_TRANSLATE_NOOP("FileErrors", "%1 に正しくないパスが含まれています。");
        break;
    case EMFILE:
    case ENFILE:
        text = QT_TRANSLATE_NOOP("FileErrors",
                                 "開いているファイルが多すぎるため、%1 を開けませんでした。");
        break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        text = QT_TRANSLATE_NOOP("FileErrors", "%1 へのアクセスは拒否されました。");
        break;
    case EBADF:
        text = QT_TRANSLATE_NOOP("FileErrors",
                                 "正しくないファイル ハンドルが %1 に関連付けられていました。");
        break;
    case EIO:
        text = QT_TRANSLATE_NOOP("FileErrors",
                                 "%1 へのアクセス中にハードウェア I/O エラーが報告されました。");
        break;
    case ETXTBSY:
    case EBUSY:
        text = QT_TRANSLATE_NOOP("FileErrors", "%1 へのアクセス中に共有違反が発生しました。");
        break;
    case ENOLCK:
    case EDEADLK:
        text = QT_TRANSLATE_NOOP("FileErrors", "%1 へのアクセス中にロック違反が発生しました。");
        break;
    case ENOSPC:
    case EDQUOT:
        text =
            QT_TRANSLATE_NOOP("FileErrors", "%1 へのアクセス中にディスクがいっぱいになりました。");
        break;
    default:
        text = QT_TRANSLATE_NOOP("FileErrors", "%1 へのアクセス中に不明なエラーが発生しました。");
        break;
    }
    // The context here must match the one in every marker, or the lookup finds no translation and
    // the source text is shown; arg then puts the path in place of %1.
    return QCoreApplication::translate("FileErrors", text).arg(fullPath);
}
