#pragma once

// The few operating-system services the core needs, behind one header so that
// another system needs only another implementation file (Platform_posix.cpp
// for Linux). Paths are the program's own, with "/" between their parts.

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>

namespace os {

// Opens a regular file for reading: a descriptor that QFile can take over, or
// -1 with the system's reason as an errno value in error. Only regular files
// are read: a folder is refused with EISDIR, a FIFO, a device or a socket
// (which could block the open or never end) with EACCES, at once.
int OpenForReading(const QString& path, int& error);

// The same for QFile: false, and the file closed, when the path names no
// regular file that can be read.
bool OpenRegularFile(QFile& file, const QString& path);

// Opens or creates a file, never through a symbolic link, and takes an
// exclusive advisory lock on it without waiting. The lock belongs to the open
// file, so a second open of this same process is refused as well. The
// descriptor, or -1 when the file cannot be opened, its lock is held, or it was
// removed before the lock was taken.
int LockFile(const QString& path);
// Closes a descriptor, which releases its lock.
void CloseFile(int fd);
// A second descriptor for the same open file, which lives on after the
// first is closed; -1 when none can be made.
int DuplicateFile(int fd);
// Reads up to size bytes at offset without moving the file's position, so
// that several threads may read one descriptor at once. The bytes read, or -1.
qint64 ReadAt(int fd, char* data, qint64 size, qint64 offset);
// Has the file open at the descriptor been removed from every folder (a temp
// cleaner or the user deleted it, or the folder around it)?
bool FileRemoved(int fd);

// The system's temporary folders to try, best first: $TMPDIR when it names an
// absolute path to a folder, then /tmp. Never a relative path, so nothing is
// ever made relative to the current folder.
QStringList TempFolders();

// Creates an empty file only the user can read, never through a symbolic link,
// and only when nothing has that name yet. 0, or the system's reason as an
// errno value: EEXIST when the name is taken.
int CreateNewFile(const QString& path);

// Creates a folder only the user can enter; false when it cannot be made,
// also when something already has that name.
bool MakePrivateFolder(const QString& path);
// Is there anything at the path, a dangling symbolic link included?
bool NameTaken(const QString& path);
// Is the path a folder itself, not a symbolic link to one?
bool IsRealFolder(const QString& path);
// Is the path a real folder owned by the user? Wider permissions are narrowed
// to the user's alone on the way; false when that fails.
bool IsUsersPrivateFolder(const QString& path);

uint64_t UserId();
int32_t ProcessId();

// The local time at t; nothing when the system cannot tell it.
std::optional<std::tm> LocalTime(std::time_t t);

// Asks for large memory pages for a buffer that is filled once, front to back;
// only a hint.
void AdviseHugePages(void* data, std::size_t size);

// Has the threads allocate from two heaps in all. With a heap for each
// thread, the memory one thread frees of a large picture stays in that
// thread's heap, and pictures decoded and scaled on many threads raised
// the peak memory of opening ten photos by a tenth. Call first thing in
// main, before any thread starts.
void ShareHeapsBetweenThreads();

// Lowers the calling thread's scheduling priority a little, so that the
// interface thread goes first whenever both want a core; only a hint.
void LowerThreadPriority();

} // namespace os
