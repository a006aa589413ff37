#include "model/FileErrors.h"

#include <cerrno>

QString FileErrorText(int errorNumber, const QString& fullPath) {
    const char* text;
    switch (errorNumber) {
    case ENOENT:
        text = "%1 が見つかりませんでした。";
        break;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
        text = "%1 に正しくないパスが含まれています。";
        break;
    case EMFILE:
    case ENFILE:
        text = "開いているファイルが多すぎるため、%1 を開けませんでした。";
        break;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        text = "%1 へのアクセスは拒否されました。";
        break;
    case EBADF:
        text = "正しくないファイル ハンドルが %1 に関連付けられていました。";
        break;
    case EIO:
        text = "%1 へのアクセス中にハードウェア I/O エラーが報告されました。";
        break;
    case ETXTBSY:
    case EBUSY:
        text = "%1 へのアクセス中に共有違反が発生しました。";
        break;
    case ENOLCK:
    case EDEADLK:
        text = "%1 へのアクセス中にロック違反が発生しました。";
        break;
    case ENOSPC:
    case EDQUOT:
        text = "%1 へのアクセス中にディスクがいっぱいになりました。";
        break;
    default:
        text = "%1 へのアクセス中に不明なエラーが発生しました。";
        break;
    }
    return QString::fromUtf8(text).arg(fullPath);
}
