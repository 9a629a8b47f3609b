#pragma once

#include "catalog/ConnectionParams.h"
#include "catalog/FirebirdError.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace velloran::catalog {

// The bytes that the values of a borrowing query (FirebirdConnection::queryBorrowing)
// point into: one allocation per block of values instead of one per value.
class ByteArena {
public:
    // A copy of the n bytes at data, kept until the arena goes.
    const char* keep(const char* data, size_t n);

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    size_t m_left = 0;
};

// QueryResult holds every row of one executed statement. Values: NULL is an
// invalid QVariant; integers are qint64; text (BLOB text included) is QString with
// trailing blanks of CHAR values removed; OCTETS text and binary BLOBs are
// QByteArray; other types arrive as their text.
struct QueryResult {
    QStringList columns;  // upper-case column aliases
    std::vector<std::vector<QVariant>> rows;
    // Holds the bytes of a borrowing query's values; shared by the result's copies.
    std::shared_ptr<const ByteArena> arena;
    // The connection passes stored text through unconverted (character set NONE or
    // OCTETS, read as Latin-1): texts fetched as their stored bytes read so too.
    bool storedBytesAsLatin1 = false;

    int columnIndex(const QString& name) const;  // -1 when absent
    bool isEmpty() const { return rows.empty(); }
    // Value of the named column in row r; an invalid QVariant for NULL or a missing column.
    QVariant value(size_t r, const QString& name) const;
    // Text of the value (empty for NULL) and integer (0 for NULL).
    QString text(size_t r, const QString& name) const;
    qint64 integer(size_t r, const QString& name) const;
    // The same for names written in the code, found without building a string per lookup.
    int columnIndex(QLatin1StringView name) const;
    QVariant value(size_t r, QLatin1StringView name) const;
    QString text(size_t r, QLatin1StringView name) const;
    qint64 integer(size_t r, QLatin1StringView name) const;
};

// FirebirdConnection is one attachment through the Firebird 3 client interface.
// Every statement runs in one read-only read-committed transaction; statements are
// prepared once per attachment and re-executed; parameters are always bound.
class FirebirdConnection {
public:
    FirebirdConnection();
    ~FirebirdConnection();
    FirebirdConnection(const FirebirdConnection&) = delete;
    FirebirdConnection& operator=(const FirebirdConnection&) = delete;

    // Detaches an open attachment first, then attaches with params; throws FirebirdError.
    // A file the embedded engine of another process holds gets a line naming the way round.
    void attach(const ConnectionParams& params);
    void detach();
    bool isOpen() const;
    const ConnectionParams& params() const { return m_params; }

    // Runs sql with the text parameters bound in order and fetches every row. Two threads
    // may query at once; their statements run one after the other.
    // A dialect other than 0 prepares the statement in that dialect (a dialect-1
    // connection would cut 64-bit results such as generator values to 32 bits).
    QueryResult query(const QString& sql, const QStringList& params = {}, unsigned dialect = 0);
    // Like query(), but fetches the first row only: for a statement run to see whether
    // it fails, where fetching every row would only cost time.
    QueryResult queryFirst(const QString& sql, const QStringList& params = {},
                           unsigned dialect = 0);

    // Like query(), but the OCTETS values borrow their bytes from the result (its arena):
    // for the large catalogue reads, where an allocation per value cost a fifth of the
    // statement. A QByteArray taken from such a value must not outlive every copy of the
    // result; decode it (NameFrom, StoredText) or copy it to keep it.
    QueryResult queryBorrowing(const QString& sql, const QStringList& params = {});
    // Runs the statements (DDL or DML, no results) in one read-write transaction of their
    // own and commits it; the first failure rolls all of them back and throws FirebirdError
    // with the server's message.
    void executeInOneTransaction(const QStringList& statements);

private:
    void attachAs(const ConnectionParams& params);
    QueryResult run(const QString& sql, const QStringList& params, unsigned dialect, size_t maxRows,
                    ByteArena* arena = nullptr);
    QueryResult runWatched(const QString& sql, const QStringList& params, unsigned dialect,
                           size_t maxRows, ByteArena* arena);

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    ConnectionParams m_params;
};

// Catalogue text read as bytes (see QueryResult): the catalogue stores UTF-8, which
// is decoded here so that characters beyond the Basic Multilingual Plane survive
// (Firebird 3's UNICODE_FSS conversion mangles them). Bytes that are not UTF-8, as
// a connection of character set NONE may have stored, are decoded in the
// connection's character set.
QString DecodeCatalogueText(const QByteArray& bytes, const QString& connectionCharset);

// A catalogue text fetched as its stored bytes (VELLORAN_STORED_NAME, VELLORAN_SOURCE_TEXT),
// read as the connection would have given it: unconverted, or converted from the
// catalogue's UTF-8.
QString StoredText(QByteArrayView bytes, bool asLatin1);

// Name of the iconv encoding that stands for a Firebird character set (NONE/OCTETS: Latin-1).
QByteArray EncodingForCharset(const QString& firebirdCharset);

}  // namespace velloran::catalog
