/*
 * Loads and saves the program's stored settings in an INI file, keeping the user names scrambled:
 * each goes through EncryptString and is then written as hex digits of its UTF-16 units. Before
 * any read or save, the file and its folder are checked against being planted by another user. A
 * save first creates the folder and file owner-only and sets a damaged file aside, then writes
 * atomically and restores owner-only permissions. The recent lists are numbered keys under one
 * subgroup; loading reads them until the first empty entry.
 */
#include "app/Settings.h"

#include "app/SimpleCrypt.h"
#include "common/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace velloran::app {
namespace {

// Reading stops after this many numbered entries per list, even if the file holds more; writing
// has no such cap.
constexpr int kMaxSeriesEntries = 256;
// Used when SQLDialect is missing, empty or 0.
constexpr int kDefaultDialect = 3;
constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnerFolder = kOwnerFile | QFile::ExeOwner;

// Binds a key prefix to a list member of StoredSettings, so that one loop reads and writes all
// four lists as prefix plus a 1-based index ("Server1", "Server2", ...).
struct Series {
    const char* prefix;
    QStringList StoredSettings::*list;
};

const Series kSeries[] = {
    {"Server", &StoredSettings::servers},
    {"DB", &StoredSettings::databases},
    {"CSS", &StoredSettings::cssFiles},
    {"Template", &StoredSettings::templates},
};

// Every value lives under this group; paneFont and ForgetPassword build full keys from it with a
// slash.
QString SettingsGroup() {
    return QStringLiteral("Software/%1/%2/ZEZA")
        .arg(QStringLiteral(VELLORAN_COMPANY_NAME), QStringLiteral("VLN"));
}

const QString kRecentGroup = QStringLiteral("MRU");
const QString kOlderPassword = QStringLiteral("Pwd");

[[noreturn]] void ThrowWrongKind(const QString& name) {
    throw Error(QStringLiteral("Invalid data type for '%1'").arg(name));
}

// A missing value reads as the empty text.
QString ReadString(const QSettings& store, const QString& name) {
    // A value of another type throws rather than being converted.
    if (!store.contains(name)) return QString();
    const QVariant value = store.value(name);
    if (value.typeId() != QMetaType::QString) ThrowWrongKind(name);
    return value.toString();
}

// A missing or empty value reads as 0.
int ReadInteger(const QSettings& store, const QString& name) {
    if (!store.contains(name)) return 0;
    const QVariant value = store.value(name);
    // An Int is taken as it is and a text is parsed: "3" gives 3, while "x" throws.
    if (value.typeId() == QMetaType::Int) return value.toInt();
    if (value.typeId() != QMetaType::QString) ThrowWrongKind(name);
    const QString text = value.toString();
    if (text.isEmpty()) return 0;
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok) ThrowWrongKind(name);
    return number;
}

// Each UTF-16 unit becomes four lowercase hex digits, so "A" (0x41) gives "0041" and the text
// grows fourfold.
QString UnitsToHex(const QString& text) {
    QString hex;
    hex.reserve(text.size() * 4);
    for (const QChar unit : text)
        hex += QStringLiteral("%1").arg(unit.unicode(), 4, 16, QLatin1Char('0'));
    return hex;
}

// Accepts both letter cases and returns -1 for anything else.
int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

// Damaged text (not whole units of hex digits) reads as the empty text.
QString UnitsFromHex(const QString& hex) {
    // "0041" gives "A"; a length such as 3 or a digit such as "g" gives the empty text.
    if (hex.size() % 4 != 0) return QString();
    QString units(hex.size() / 4, Qt::Uninitialized);
    for (qsizetype i = 0; i < units.size(); ++i) {
        int unit = 0;
        for (qsizetype d = 0; d < 4; ++d) {
            const int digit = HexDigit(hex.at(i * 4 + d));
            if (digit < 0) return QString();
            unit = unit * 16 + digit;
        }
        units[i] = QChar(static_cast<char16_t>(unit));
    }
    return units;
}

// Undoes WriteValues' UnitsToHex(EncryptString(...)): the stored hex goes back to units, and those
// go through DecryptString.
QString ReadScrambled(const QSettings& store, const QString& name) {
    return DecryptString(UnitsFromHex(ReadString(store, name)));
}

QString OrDefault(const QString& value, const QString& fallback) {
    return value.isEmpty() ? fallback : value;
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Creates the missing folders of `path` so that only their owner can enter them.
void CreatePrivateFolder(const QString& path) {
    // Recurses up to the nearest existing folder first, then creates each missing level on the way
    // down; folders that already exist keep their permissions. A failed mkdir is tolerated when
    // the folder exists afterwards.
    if (QFileInfo(path).isDir()) return;
    CreatePrivateFolder(QFileInfo(path).absolutePath());
    if (!QDir().mkdir(path, kOwnerFolder) && !QFileInfo(path).isDir())
        throw SettingsWriteError(
            QStringLiteral("Cannot create the settings folder '%1'.").arg(Native(path)));
}

// Why the store at path cannot be trusted, or an empty text: another user could have planted
// the file or its folder (a symbolic link, another owner, others allowed to write), and a
// save through it could hand the scrambled password to them.
QString UnsafeReason(const QString& path) {
    // The folder is checked with stat, which follows links, and may belong to the user or to root;
    // if stat fails, the folder checks are skipped. The file is checked with lstat so that a link
    // is seen as such, must belong to the user, and gives no reason when it does not exist.
    const QString folder = QFileInfo(path).absolutePath();
    struct stat info {};
    const uid_t self = ::geteuid();
    if (::stat(QFile::encodeName(folder).constData(), &info) == 0) {
        if (info.st_uid != self && info.st_uid != 0)
            return QStringLiteral("the settings folder '%1' belongs to another user")
                .arg(Native(folder));
        if (info.st_mode & (S_IWGRP | S_IWOTH))
            return QStringLiteral("other users can write to the settings folder '%1'")
                .arg(Native(folder));
    }
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return QString();
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("the settings file '%1' is a symbolic link").arg(Native(path));
    if (info.st_uid != self)
        return QStringLiteral("the settings file '%1' belongs to another user").arg(Native(path));
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("other users can write to the settings file '%1'").arg(Native(path));
    return QString();
}

// A file that does not parse as INI would be written back with its damaged lines lost and
// would hide a failed write behind its read error; it is kept aside under another name.
void SetAsideIfDamaged(const QString& path) {
    {
        // The probe is scoped so that it is gone before the rename; only a FormatError leads to
        // setting the file aside.
        const QSettings probe(path, QSettings::IniFormat);
        if (probe.status() != QSettings::FormatError) return;
    }
    const QString aside = path + QStringLiteral(".damaged");
    // Only one aside copy is kept: an earlier one is removed so that the rename can succeed.
    QFile::remove(aside);
    if (!QFile::rename(path, aside))
        throw SettingsWriteError(
            QStringLiteral("Cannot set the damaged settings file '%1' aside.").arg(Native(path)));
    QFile::setPermissions(aside, kOwnerFile);  // it may still hold scrambled credentials
}

// The file exists at mode 0600 before anything is written, so that the temporary file of the
// atomic write, which takes the existing file's permissions, is never readable by others.
void PrepareFile(const QString& path) {
    // The order matters: the folder must exist before it can be checked, and the file is checked
    // before anything touches it.
    CreatePrivateFolder(QFileInfo(path).absolutePath());
    const QString unsafe = UnsafeReason(path);
    if (!unsafe.isEmpty())
        throw SettingsUnsafeError(QStringLiteral("The settings were not saved: %1.").arg(unsafe));
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile())
        throw SettingsWriteError(
            QStringLiteral("Cannot write the settings file '%1': it is not a file.")
                .arg(Native(path)));
    if (QFileInfo::exists(path)) SetAsideIfDamaged(path);
    // Checked again because SetAsideIfDamaged may have renamed the file away, in which case a new
    // one is created below.
    if (QFileInfo::exists(path)) {
        QFile::setPermissions(path, kOwnerFile);
        return;
    }
    QFile file(path);
    // NewOnly refuses an existing file; an open that failed because the file appeared meanwhile is
    // not an error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerFile) &&
        !QFileInfo::exists(path))
        throw SettingsWriteError(QStringLiteral("Cannot create the settings file '%1': %2")
                                     .arg(Native(path), file.errorString()));
}

// Qt writes an INI file through QSaveFile: a temporary file renamed over the old one.
void Commit(QSettings& store) {
    // The permissions are set back to owner-only whether or not the write succeeded, and only then
    // is a failure reported.
    store.sync();
    const bool written = store.status() == QSettings::NoError;
    QFile::setPermissions(store.fileName(), kOwnerFile);
    if (!written)
        throw SettingsWriteError(
            QStringLiteral("Cannot write the settings file '%1'.").arg(Native(store.fileName())));
}

// Turns the hex text written for Geometry and Splitter back into bytes.
QByteArray ReadBytes(const QSettings& store, const QString& name) {
    return QByteArray::fromHex(ReadString(store, name).toLatin1());
}

bool SameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Saving always drops the old password key, so it is never written back.
void WriteValues(QSettings& store, const StoredSettings& values) {
    store.beginGroup(SettingsGroup());
    store.setValue(QStringLiteral("Charset"), values.charset);
    store.setValue(QStringLiteral("Username"), UnitsToHex(EncryptString(values.userName)));
    store.remove(kOlderPassword);
    store.setValue(QStringLiteral("SQLDialect"), values.dialect);
    store.setValue(QStringLiteral("Server"), values.server);
    store.setValue(QStringLiteral("Database"), values.database);
    store.setValue(QStringLiteral("DescFile"), values.descriptionsFile);
    store.setValue(QStringLiteral("CssFile"), values.cssFile);
    store.setValue(QStringLiteral("Domains"), int(values.includeDomains));
    store.setValue(QStringLiteral("Indices"), int(values.includeIndices));
    store.setValue(QStringLiteral("Sources"), int(values.includeSources));
    store.setValue(QStringLiteral("Geometry"), QString::fromLatin1(values.geometry.toHex()));
    store.setValue(QStringLiteral("Splitter"), QString::fromLatin1(values.splitter.toHex()));
    // The whole recent group is removed first because loading reads each list until its first
    // missing entry: a list of 5 saved over with 3 would otherwise read back entries 4 and 5.
    store.remove(kRecentGroup);
    store.beginGroup(kRecentGroup);
    for (const Series& series : kSeries) {
        const QStringList& list = values.*series.list;
        for (qsizetype i = 0; i < list.size(); ++i)
            store.setValue(QLatin1String(series.prefix) + QString::number(i + 1), list.at(i));
    }
    // Only the user is scrambled; database, server and charset are stored as plain text.
    for (qsizetype i = 0; i < values.connections.size(); ++i) {
        const RecentConnection& c = values.connections.at(i);
        const QString n = QString::number(i + 1);
        store.setValue(QStringLiteral("ConnDB") + n, c.database);
        store.setValue(QStringLiteral("ConnServer") + n, c.server);
        store.setValue(QStringLiteral("ConnUser") + n, UnitsToHex(EncryptString(c.user)));
        store.setValue(QStringLiteral("ConnCharset") + n, c.charset);
    }
}

}  // namespace

// The QSettings object is made only to learn the per-user INI path.
Settings::Settings()
    : m_filePath(QSettings(QSettings::IniFormat, QSettings::UserScope,
                           QStringLiteral(VELLORAN_COMPANY_NAME), QStringLiteral("velloran"))
                     .fileName()) {}

Settings::Settings(QString filePath) : m_filePath(std::move(filePath)) {}

// A key that is missing leaves its field as the caller set it, while userName, charset and dialect
// always get a value, with defaults. The lists and connections are appended to, not replaced. An
// unreadable file leaves every field untouched.
void Settings::LoadSet(StoredSettings& values) const {
    const QString unsafe = UnsafeReason(m_filePath);
    if (!unsafe.isEmpty())
        throw SettingsUnsafeError(QStringLiteral("The settings were not read: %1.").arg(unsafe));
    QSettings store(m_filePath, QSettings::IniFormat);
    if (store.status() == QSettings::AccessError) return;
    store.beginGroup(SettingsGroup());
    values.userName =
        OrDefault(ReadScrambled(store, QStringLiteral("Username")), QStringLiteral("SYSDBA"));
    values.olderPassword = ReadScrambled(store, kOlderPassword);
    values.charset =
        OrDefault(ReadString(store, QStringLiteral("Charset")), QStringLiteral("UTF8"));
    // A missing or empty value reads as 0 and so also takes the default.
    const int dialect = ReadInteger(store, QStringLiteral("SQLDialect"));
    values.dialect = dialect == 0 ? kDefaultDialect : dialect;
    const auto text = [&store](const char* name, QString& field) {
        if (store.contains(QLatin1String(name))) field = ReadString(store, QLatin1String(name));
    };
    text("Server", values.server);
    text("Database", values.database);
    text("DescFile", values.descriptionsFile);
    text("CssFile", values.cssFile);
    const auto flag = [&store](const char* name, bool& field) {
        if (store.contains(QLatin1String(name)))
            field = ReadInteger(store, QLatin1String(name)) != 0;
    };
    flag("Domains", values.includeDomains);
    flag("Indices", values.includeIndices);
    flag("Sources", values.includeSources);
    if (store.contains(QStringLiteral("Geometry")))
        values.geometry = ReadBytes(store, QStringLiteral("Geometry"));
    if (store.contains(QStringLiteral("Splitter")))
        values.splitter = ReadBytes(store, QStringLiteral("Splitter"));

    // Nested inside the settings group, so the keys are the group, then "/MRU/".
    store.beginGroup(kRecentGroup);
    for (const Series& series : kSeries) {
        QStringList& list = values.*series.list;
        for (int i = 1; i <= kMaxSeriesEntries; ++i) {
            const QString entry =
                ReadString(store, QLatin1String(series.prefix) + QString::number(i));
            // Given Server1, Server2 and Server4, only the first two are read.
            if (entry.isEmpty()) break;
            list.append(entry);
        }
    }
    QList<RecentConnection> connections;
    for (int i = 1; i <= kMaxSeriesEntries; ++i) {
        const QString n = QString::number(i);
        RecentConnection c;
        c.database = ReadString(store, QStringLiteral("ConnDB") + n);
        // A connection entry ends the list at the first empty ConnDB.
        if (c.database.isEmpty()) break;
        c.server = ReadString(store, QStringLiteral("ConnServer") + n);
        c.user = ReadScrambled(store, QStringLiteral("ConnUser") + n);
        c.charset = ReadString(store, QStringLiteral("ConnCharset") + n);
        connections.append(c);
    }
    // An older version's file: its databases, latest last, on its first server.
    if (connections.isEmpty() && !store.contains(QStringLiteral("ConnDB1"))) {
        for (auto it = values.databases.crbegin(); it != values.databases.crend(); ++it)
            connections.append(
                {values.servers.value(0), *it, values.userName, values.charset});
    }
    values.connections += connections;
}

void Settings::SaveSet(const StoredSettings& values) {
    // Anything set before a failure in WriteValues is still committed, and then the original error
    // is passed on.
    PrepareFile(m_filePath);
    QSettings store(m_filePath, QSettings::IniFormat);
    store.setAtomicSyncRequired(true);  // never fall back to writing over the old file in place
    try {
        WriteValues(store, values);
    } catch (const Error&) {
        Commit(store);
        throw;
    }
    Commit(store);
}

// Read only, without the safety check; a missing or non-text value gives the empty text.
// WriteValues removes only the password key and the recent group, so a PaneFont entered by hand
// survives saves.
QString Settings::paneFont() const {
    const QSettings store(m_filePath, QSettings::IniFormat);
    const QVariant value = store.value(SettingsGroup() + QStringLiteral("/PaneFont"));
    return value.typeId() == QMetaType::QString ? value.toString().trimmed() : QString();
}

// The probe comes first, so that a file without the old password key is neither created nor
// rewritten.
void Settings::ForgetPassword() {
    {
        const QSettings probe(m_filePath, QSettings::IniFormat);
        if (!probe.contains(SettingsGroup() + QLatin1Char('/') + kOlderPassword)) return;
    }
    PrepareFile(m_filePath);
    QSettings store(m_filePath, QSettings::IniFormat);
    store.setAtomicSyncRequired(true);
    store.remove(SettingsGroup() + QLatin1Char('/') + kOlderPassword);
    Commit(store);
}

// Fields are trimmed before comparing, and an entry without a database is ignored. A
// case-insensitive duplicate is replaced by the new spelling at the front: " S " with "db1"
// removes an existing ("s", "DB1") with the same user and charset. The list is then cut to
// kMaxRecentConnections.
void RememberConnection(QList<RecentConnection>& list, RecentConnection entry) {
    entry.server = entry.server.trimmed();
    entry.database = entry.database.trimmed();
    entry.user = entry.user.trimmed();
    entry.charset = entry.charset.trimmed();
    if (entry.database.isEmpty()) return;
    list.removeIf([&entry](const RecentConnection& c) {
        return SameText(c.server, entry.server) && SameText(c.database, entry.database) &&
               SameText(c.user, entry.user) && SameText(c.charset, entry.charset);
    });
    list.prepend(entry);
    while (list.size() > kMaxRecentConnections) list.removeLast();
}

// Appends at the end without a cap; a case-insensitive duplicate keeps the spelling already in the
// list.
void AppendRecent(QStringList& list, const QString& text) {
    const QString entry = text.trimmed();
    if (!entry.isEmpty() && !list.contains(entry, Qt::CaseInsensitive)) list.append(entry);
}

}  // namespace velloran::app
