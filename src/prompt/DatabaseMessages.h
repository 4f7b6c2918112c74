#pragma once

#include <QString>

class QWidget;

namespace Tessora {

class DB;

// The window's words for a library that could not be read or written: a lock
// another program holds is said to be one, never damage.
class DatabaseMessages
{
public:
    DatabaseMessages() = delete;

    // "FILE is in use by another program (locked); try again when it is
    // closed."
    static QString lockedText(const QString& file);
    // Why a server library could not be opened (an OpenResult of DB), naming
    // the address without its password.
    static QString serverOpenText(int opened, const QString& address);
    // Reports the last failure of db when it was a lock; false otherwise.
    static bool reportLock(QWidget* parent, const DB* db);
    // Reports a failed read of db (what could not be read), or its lock.
    static void reportFailedRead(QWidget* parent, const DB* db);
    // Reports writes to db that were rolled back: the lock, or that the file
    // could not be written; nothingDone ends the text.
    static void reportFailedWrite(QWidget* parent, const DB* db, const QString& nothingDone);
};

} // namespace Tessora
