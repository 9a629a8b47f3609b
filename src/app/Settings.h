#pragma once

#include "common/Error.h"

#include <QString>
#include <QStringList>

namespace velloran::app {

// SettingsWriteError: the store could not be written (as opposed to a value that
// cannot be stored, such as an over-long password).
class SettingsWriteError : public velloran::Error {
public:
    using velloran::Error::Error;
};

// SettingsUnsafeError: the store was refused because another user could have planted or
// changed it; nothing was read or written.
class SettingsUnsafeError : public velloran::Error {
public:
    using velloran::Error::Error;
};

// RecentConnection is one entry of the recent connections: what picks a database again.
struct RecentConnection {
    QString server;
    QString database;
    QString user;
    QString charset;
    bool operator==(const RecentConnection& o) const {
        return server == o.server && database == o.database && user == o.user &&
               charset == o.charset;
    }
};

// StoredSettings are the values the window keeps between runs: the last connection settings
// and the four recent lists, oldest entries first. Passwords live in the secret store
// (PasswordStore); olderPassword is one that an older version kept scrambled in the file,
// read so that it can be moved there, never written.
struct StoredSettings {
    QString userName;
    QString olderPassword;
    QString charset;
    int dialect = 3;
    QStringList servers;
    QStringList databases;
    QStringList cssFiles;
    QStringList templates;
    // The last connection's other fields, the three switches and the window's shape (as
    // QWidget::saveGeometry and QSplitter::saveState give it), restored at start.
    QString server;
    QString database;
    QString descriptionsFile;
    QString cssFile;
    bool includeDomains = false;
    bool includeIndices = false;
    bool includeSources = false;
    QByteArray geometry;
    QByteArray splitter;
    // Whole connections, the latest first.
    QList<RecentConnection> connections;
};

// Settings is the per-user store of StoredSettings: an INI file readable by its owner only.
//
// Layout: group "Software/<company>/VLN/ZEZA" holds "Username" (scrambled by EncryptString,
// then written as four lower-case hex digits per UTF-16 code unit, because a scrambled text
// may hold units an INI string cannot carry; older versions kept "Pwd" the same way), "Charset"
// (plain) and "SQLDialect" (a bare integer); the last connection's "Server", "Database",
// "DescFile" and "CssFile" (plain), the switches "Domains", "Indices" and "Sources" (0 or 1) and
// "Geometry" and "Splitter" (hex digits). Its subgroup "MRU" holds the series "Server<n>",
// "DB<n>", "CSS<n>" and "Template<n>", numbered from 1, and the recent connections as
// "ConnDB<n>" with "ConnServer<n>", "ConnUser<n>" (scrambled as Username) and "ConnCharset<n>".
// A file of an older version without connections reads each "DB<n>" as one, on the first
// server of the list, with the user and charset stored.
//
// Kinds: an INI file stores text, so a value is of the integer kind when its text reads as a
// 32-bit integer, and of the string kind when it reads back as a plain string; a value that
// reads back as a list (unquoted commas), a byte array or another "@Type(...)" is not a string.
// An empty value counts as missing, and so does a scrambled value that is not whole hex units.
class Settings {
public:
    // The user's own store: the company's folder in the user's configuration folder.
    Settings();
    // A store in the given file.
    explicit Settings(QString filePath);

    QString fileName() const { return m_filePath; }

    // LoadSet reads the store into `values`: user name (empty → "SYSDBA"), an older version's
    // password (empty when none), charset (empty → "UTF8"), dialect (missing or 0 → 3), the
    // last connection's fields, switches and shape (missing: as `values` holds them), then
    // appends each series (at most 256 entries, ending at the first missing or empty one) to
    // its list. A value of the wrong kind throws velloran::Error "Invalid data type for '<name>'"
    // and leaves what was read before it in `values`. An unreadable file changes nothing.
    // A settings file that is a symbolic link, belongs to another user or that others can
    // write, or a folder others can write, throws SettingsUnsafeError and changes nothing.
    void LoadSet(StoredSettings& values) const;

    // SaveSet writes Charset, Username and SQLDialect in this order and removes an older
    // version's Pwd, then replaces the recent lists with every entry of the four lists. A user
    // name over 256 units throws the scrambler's error after what came before it has been
    // written. The file
    // is replaced whole (written to a temporary file, then renamed) and kept at mode 0600;
    // a failure to write throws velloran::Error. An unsafe store (see LoadSet) is refused
    // with SettingsUnsafeError before anything is written.
    void SaveSet(const StoredSettings& values);

    // The text pages' font as the user set it by hand ("PaneFont" in the group above, in
    // QFont::toString form, e.g. "DejaVu Sans Mono,12"); empty when none. The window only
    // reads it, and SaveSet keeps it.
    QString paneFont() const;

    // Removes an older version's password from the file, everything else as it was, with the
    // safety and failures of SaveSet. Does nothing when the file holds none.
    void ForgetPassword();

private:
    QString m_filePath;
};

// How many recent connections are kept.
constexpr int kMaxRecentConnections = 20;

// RememberConnection puts the entry (trimmed) first in the list, dropping an entry that is the
// same in any letter case and the oldest beyond kMaxRecentConnections. An entry without a
// database changes nothing.
void RememberConnection(QList<RecentConnection>& list, RecentConnection entry);

// AppendRecent appends the trimmed text to a recent list unless it is empty or the list
// already holds it in any letter case.
void AppendRecent(QStringList& list, const QString& text);

}  // namespace velloran::app
