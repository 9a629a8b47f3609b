#include "catalog/FirebirdConnection.h"

#include "catalog/Termination.h"

#include <firebird/Interface.h>
#include <ibase.h>
#include <iconv.h>

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <sys/stat.h>

namespace velloran::catalog {

using namespace Firebird;

namespace {

constexpr unsigned char kOctetsCharsetId = 1;

IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

// Turns an engine status into our exception: formatted message plus gds codes.
FirebirdError ToError(const IStatus* status) {
    char buffer[2048];
    master()->getUtilInterface()->formatStatus(buffer, sizeof(buffer),
                                               const_cast<IStatus*>(status));
    std::vector<long> codes;
    const intptr_t* v = status->getErrors();
    while (v && *v != isc_arg_end) {
        const intptr_t arg = v[0];
        if (arg == isc_arg_gds) codes.push_back(static_cast<long>(v[1]));
        // Every clumplet is one tag and one value, except isc_arg_cstring (length + pointer).
        v += (arg == isc_arg_cstring) ? 3 : 2;
    }
    QString message = QString::fromLocal8Bit(buffer).trimmed();
    message.replace(QLatin1String("\n-"), QLatin1String("\n"));
    return FirebirdError(message, std::move(codes));
}

// Owns a status object for one call sequence.
class Status {
public:
    Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}
    ~Status() { m_status->dispose(); }
    ThrowStatusWrapper* operator&() { return &m_wrapper; }

private:
    IStatus* m_status;
    ThrowStatusWrapper m_wrapper;
};

// The built-in engine reads ODS 12 (Firebird 3); a newer file is read through its
// own server, which the engine's message does not say.
// The client library follows a loop of symbolic links in a local path until its stack runs
// out (isql too): such a path is refused before the library sees it.
void RefuseLinkLoop(const QByteArray& path, const QString& shown) {
    struct stat info {};
    if (::stat(path.constData(), &info) == 0 || errno != ELOOP) return;
    throw Error(QStringLiteral("Database \"%1\" cannot be opened: %2 (its symbolic links lead "
                               "round in a loop).")
                    .arg(shown, QString::fromLocal8Bit(std::strerror(ELOOP))));
}

FirebirdError NewerStructureError(const FirebirdError& e, const QString& path) {
    static const QRegularExpression kFound(
        QStringLiteral("found (\\d+\\.\\d+), support (\\d+\\.\\d+)"));
    const QRegularExpressionMatch m = kFound.match(e.message());
    const QString found = m.hasMatch() ? m.captured(1) : QStringLiteral("unknown");
    const QString support = m.hasMatch() ? m.captured(2) : QStringLiteral("12");
    return FirebirdError(
        QStringLiteral("The database file %1 has on-disk structure (ODS) %2, newer than the "
                       "built-in Firebird 3 engine reads (ODS %3). A database of Firebird 4 or 5 "
                       "is read through its server: give the server in the Server field "
                       "(--server on the command line), for example localhost.")
            .arg(path, found, support),
        e.codes());
}

template <typename F>
auto Guarded(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const FbException& e) {
        throw ToError(e.getStatus());
    }
}

// Converts between a Firebird character set's bytes and QString through iconv.
class TextCodec {
public:
    explicit TextCodec(const QByteArray& encoding) : m_encoding(encoding) {
        m_utf8 = encoding == "UTF-8";
        m_latin1 = encoding == "ISO-8859-1";
        if (!m_utf8 && !m_latin1) {
            m_toUtf8 = iconv_open("UTF-8", encoding.constData());
            m_fromUtf8 = iconv_open((encoding + "//TRANSLIT").constData(), "UTF-8");
            if (m_toUtf8 == reinterpret_cast<iconv_t>(-1)) m_latin1 = true;
        }
    }
    ~TextCodec() {
        if (m_toUtf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(m_toUtf8);
        if (m_fromUtf8 != reinterpret_cast<iconv_t>(-1)) iconv_close(m_fromUtf8);
    }
    TextCodec(const TextCodec&) = delete;
    TextCodec& operator=(const TextCodec&) = delete;

    QString decode(const char* data, size_t size) const {
        if (m_utf8) return QString::fromUtf8(data, static_cast<qsizetype>(size));
        if (m_latin1) return QString::fromLatin1(data, static_cast<qsizetype>(size));
        return QString::fromUtf8(convert(m_toUtf8, data, size));
    }

    QByteArray encode(const QString& text) const {
        if (m_utf8) return text.toUtf8();
        if (m_latin1) return text.toLatin1();
        const QByteArray utf8 = text.toUtf8();
        if (m_fromUtf8 == reinterpret_cast<iconv_t>(-1)) return text.toLatin1();
        return convert(m_fromUtf8, utf8.constData(), static_cast<size_t>(utf8.size()));
    }

private:
    // Converts everything it can; a byte that cannot be converted becomes "?".
    static QByteArray convert(iconv_t cd, const char* data, size_t size) {
        QByteArray out;
        out.reserve(static_cast<qsizetype>(size * 2 + 8));
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(data);
        size_t inLeft = size;
        char buffer[4096];
        while (inLeft > 0) {
            char* o = buffer;
            size_t oLeft = sizeof(buffer);
            const size_t rc = iconv(cd, &in, &inLeft, &o, &oLeft);
            out.append(buffer, static_cast<qsizetype>(sizeof(buffer) - oLeft));
            if (rc == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                out.append('?');
                ++in;
                --inLeft;
            }
        }
        return out;
    }

    QByteArray m_encoding;
    bool m_utf8 = false;
    bool m_latin1 = false;
    iconv_t m_toUtf8 = reinterpret_cast<iconv_t>(-1);
    iconv_t m_fromUtf8 = reinterpret_cast<iconv_t>(-1);
};

// Where one output column sits in the row buffer and how to read it.
struct OutputColumn {
    unsigned offset = 0;
    unsigned nullOffset = 0;
    unsigned type = 0;  // without the nullable bit
    unsigned length = 0;
    bool octets = false;
    bool untypedBlob = false;
    bool capped = false;  // an OCTETS VARCHAR fetched shorter than described
};

// Whether the VARCHAR OCTETS value of column in row holds the bytes of before.
bool RepeatsBytes(const QVariant& before, const OutputColumn& column, const unsigned char* row) {
    if (!column.octets || column.type != SQL_VARYING || before.typeId() != QMetaType::QByteArray ||
        *reinterpret_cast<const short*>(row + column.nullOffset))
        return false;
    const unsigned char* data = row + column.offset;
    const auto size = *reinterpret_cast<const unsigned short*>(data);
    const auto* bytes = static_cast<const QByteArray*>(before.constData());
    return bytes->size() == size && std::memcmp(bytes->constData(), data + 2, size) == 0;
}

// Whether the value of a capped column fills it: it may have been cut.
bool FillsCap(const OutputColumn& column, const unsigned char* row) {
    if (!column.capped || *reinterpret_cast<const short*>(row + column.nullOffset)) return false;
    return *reinterpret_cast<const unsigned short*>(row + column.offset) >= column.length;
}

// Whether the engine's status carries the error code.
bool HasCode(const IStatus* status, ISC_STATUS code) {
    const intptr_t* v = status->getErrors();
    while (v && *v != isc_arg_end) {
        if (v[0] == isc_arg_gds && v[1] == code) return true;
        v += (v[0] == isc_arg_cstring) ? 3 : 2;
    }
    return false;
}

// One prepared statement with the message layouts we bind and fetch through.
struct Prepared {
    IStatement* statement = nullptr;
    IMessageMetadata* input = nullptr;      // our coerced layout, or null without parameters
    IMessageMetadata* described = nullptr;  // the output as coerced, at its described lengths
    IMessageMetadata* output = nullptr;     // what we fetch through: described, texts capped
    QStringList columns;
    // The output layout, read once: asking the metadata per value costs more than the value.
    std::vector<OutputColumn> layout;
    unsigned inputCount = 0;
    // The most bytes an OCTETS VARCHAR is fetched with (0: as described); see TextCapFor.
    unsigned textCap = 0;

    void release() {
        if (input) input->release();
        if (described) described->release();
        if (output) output->release();
        if (statement) statement->release();
        input = described = output = nullptr;
        statement = nullptr;
    }
};

// A value that filled its capped column: it may have been cut, so the statement runs again
// with room for more.
struct CappedText {};

// The remote client asks the server for rows in batches sized by the output message's
// length, not by what the values hold: the catalogue's names and texts (VARCHARs of 252 to
// 8,000 bytes, nearly all far shorter) made a columns row some 11 KB, and every 100 rows
// or so a round trip. Over a server, OCTETS VARCHARs are therefore fetched with at most
// kFirstTextCap bytes first; a value that does not fit (the engine's truncation error) or
// that fills its column (the engine drops cut-off pad bytes without an error) makes the
// statement run again with four times the room, and at last as described, which it keeps
// for the attachment. The embedded engine fetches row by row, so there the lengths stay
// as described and no statement ever runs twice.
constexpr unsigned kFirstTextCap = 128;

unsigned NextTextCap(unsigned cap, unsigned longest) {
    if (cap == 0) return 0;
    const unsigned next = cap * 4;
    return next >= longest ? 0 : next;
}

// Output columns come as BIGINT, DOUBLE, BOOLEAN, text or BLOB; everything else as text.
void CoerceOutput(ThrowStatusWrapper* st, IMessageMetadata* meta, IMetadataBuilder* b) {
    const unsigned count = meta->getCount(st);
    for (unsigned i = 0; i < count; ++i) {
        const unsigned type = meta->getType(st, i) & ~1u;
        const int scale = meta->getScale(st, i);
        switch (type) {
            case SQL_TEXT:
            case SQL_VARYING:
            case SQL_BLOB:
            case SQL_BOOLEAN:
                b->setType(st, i, type | 1u);
                break;
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                // The builder keeps a length it already has: set it with every new type.
                b->setType(st, i, (scale == 0 ? SQL_INT64 : SQL_DOUBLE) | 1u);
                b->setLength(st, i, 8);
                b->setScale(st, i, 0);
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                b->setType(st, i, SQL_DOUBLE | 1u);
                b->setLength(st, i, sizeof(double));
                break;
            default:
                b->setType(st, i, SQL_VARYING | 1u);
                b->setLength(st, i, 64);
                b->setCharSet(st, i, 0);
                break;
        }
    }
}

}  // namespace

QByteArray EncodingForCharset(const QString& firebirdCharset) {
    static const QHash<QString, QByteArray> kMap = {
        {"NONE", "ISO-8859-1"}, {"OCTETS", "ISO-8859-1"}, {"ASCII", "ISO-8859-1"},
        {"UTF8", "UTF-8"},      {"UNICODE_FSS", "UTF-8"}, {"BIG_5", "BIG5"},
        {"CP943C", "IBM943"},   {"CYRL", "CP866"},        {"EUCJ_0208", "EUC-JP"},
        {"GB_2312", "GB2312"},  {"GBK", "GBK"},           {"GB18030", "GB18030"},
        {"KSC_5601", "EUC-KR"}, {"NEXT", "NEXTSTEP"},     {"SJIS_0208", "SHIFT_JIS"},
        {"TIS620", "TIS-620"},  {"KOI8R", "KOI8-R"},      {"KOI8U", "KOI8-U"},
    };
    const QString name = firebirdCharset.trimmed().toUpper();
    if (name.isEmpty()) return "ISO-8859-1";
    if (auto it = kMap.find(name); it != kMap.end()) return it.value();
    if (name.startsWith(QLatin1String("WIN"))) return "CP" + name.mid(3).toLatin1();
    if (name.startsWith(QLatin1String("DOS"))) return "CP" + name.mid(3).toLatin1();
    if (name.startsWith(QLatin1String("ISO8859_"))) return "ISO-8859-" + name.mid(8).toLatin1();
    return "ISO-8859-1";
}

const char* ByteArena::keep(const char* data, size_t n) {
    // Blocks of 64 KB; a value of more than a quarter of one gets a block of its own, so
    // that little of a block goes unused.
    constexpr size_t kBlock = 64 * 1024;
    if (n > kBlock / 4) {
        m_blocks.emplace_back(new char[n]);  // not zeroed: filled at once
        std::memcpy(m_blocks.back().get(), data, n);
        return m_blocks.back().get();
    }
    if (m_left < n) {
        m_blocks.emplace_back(new char[kBlock]);
        m_next = m_blocks.back().get();
        m_left = kBlock;
    }
    char* kept = m_next;
    std::memcpy(kept, data, n);
    m_next += n;
    m_left -= n;
    return kept;
}

QString StoredText(QByteArrayView bytes, bool asLatin1) {
    return asLatin1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
}

QString DecodeCatalogueText(const QByteArray& bytes, const QString& connectionCharset) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    const TextCodec codec(EncodingForCharset(connectionCharset));
    return codec.decode(bytes.constData(), static_cast<size_t>(bytes.size()));
}

int QueryResult::columnIndex(const QString& name) const {
    return columns.indexOf(name.toUpper());
}

int QueryResult::columnIndex(QLatin1StringView name) const {
    // The code names columns as the statements alias them, in capitals: an exact match is
    // found without folding case, which a catalogue read does for every value it maps.
    for (qsizetype c = 0; c < columns.size(); ++c)
        if (columns[c] == name) return static_cast<int>(c);
    // Folding keeps the length, so only names of the same length need it.
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (columns[c].size() == name.size() &&
            QString::compare(columns[c], name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(c);
    }
    return -1;
}

namespace {

// The value lookups by a name of either kind share these.
template <typename Name>
QVariant ValueAt(const QueryResult& result, size_t r, Name name) {
    const int c = result.columnIndex(name);
    if (c < 0 || r >= result.rows.size()) return {};
    return result.rows[r][static_cast<size_t>(c)];
}

QString TextOf(const QVariant& value) {
    return value.isValid() ? value.toString() : QString();
}

qint64 IntegerOf(const QVariant& value) {
    return value.isValid() ? value.toLongLong() : 0;
}

}  // namespace

QVariant QueryResult::value(size_t r, QLatin1StringView name) const {
    return ValueAt(*this, r, name);
}

QString QueryResult::text(size_t r, QLatin1StringView name) const {
    return TextOf(value(r, name));
}

qint64 QueryResult::integer(size_t r, QLatin1StringView name) const {
    return IntegerOf(value(r, name));
}

QVariant QueryResult::value(size_t r, const QString& name) const {
    return ValueAt(*this, r, name);
}

QString QueryResult::text(size_t r, const QString& name) const {
    return TextOf(value(r, name));
}

qint64 QueryResult::integer(size_t r, const QString& name) const {
    return IntegerOf(value(r, name));
}

namespace {

// AnswerWatch ends a call to a server that gives no answer within the timeout: the client
// library has no read timeout of its own (its connect timeout ends at the attachment), and
// aborting the attachment makes the blocked read return with an error.
// Whether the error says the connection to the server is gone.
bool IsConnectionLost(const FirebirdError& error) {
    static const long kLost[] = {
        335544721,  // network error
        335544726,  // error reading data from the connection
        335544727,  // error writing data to the connection
        335544741,  // connection lost to database
        335544648,  // connection lost to pipe server
        335544528,  // database shutdown
        335544856,  // connection shutdown
    };
    for (const long code : error.codes()) {
        if (std::find(std::begin(kLost), std::end(kLost), code) != std::end(kLost)) return true;
    }
    return false;
}

class AnswerWatch {
public:
    AnswerWatch(IAttachment* attachment, std::chrono::seconds timeout)
        : m_attachment(attachment), m_timeout(timeout) {
        try {
            m_thread = std::thread([this] { loop(); });
        } catch (const std::system_error&) {
            // No thread to be had: calls wait as the client library waits.
        }
    }
    ~AnswerWatch() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_one();
        if (m_thread.joinable()) m_thread.join();
    }
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    // Marks the start and the end of a call.
    void begin() { set(true); }
    void end() { set(false); }
    bool expired() const { return m_expired; }
    std::chrono::seconds timeout() const { return m_timeout; }

private:
    void set(bool active) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_active = active;
            ++m_call;
            m_deadline = std::chrono::steady_clock::now() + m_timeout;
        }
        m_changed.notify_one();
    }

    void loop() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            if (!m_active) {
                m_changed.wait(lock, [this] { return m_stop || m_active; });
                continue;
            }
            const quint64 call = m_call;
            if (m_changed.wait_until(lock, m_deadline, [&] { return m_stop || m_call != call; }))
                continue;
            m_expired = true;
            m_active = false;
            lock.unlock();
            Status status;
            try {
                m_attachment->cancelOperation(&status, fb_cancel_abort);
            } catch (const FbException&) {
                // The call ends with the connection's error all the same.
            }
            lock.lock();
        }
    }

    IAttachment* const m_attachment;
    const std::chrono::seconds m_timeout;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_active = false;
    bool m_stop = false;
    quint64 m_call = 0;
    std::chrono::steady_clock::time_point m_deadline;
    std::atomic<bool> m_expired{false};
    std::thread m_thread;
};

}  // namespace

struct FirebirdConnection::Impl {
    IAttachment* attachment = nullptr;
    ITransaction* transaction = nullptr;
    // Prepared statements by their text, one table per dialect they were prepared in (0:
    // the connection's): a key joining the two cost a copy of the text per query.
    std::map<unsigned, QHash<QString, Prepared>> statements;
    std::unique_ptr<TextCodec> codec;
    bool passesStoredText = false;  // character set NONE or OCTETS
    bool remote = false;            // attached through a server
    unsigned dialect = 3;
    // Statements of two threads (a run reading ahead) take turns: the prepared
    // statements, the transaction and the codec serve one at a time.
    std::mutex running;
    QString server;                      // as given, for messages
    std::unique_ptr<AnswerWatch> watch;  // a server's calls only
    // The error that ended the connection: once it is lost, every later call (of either
    // thread of a run reading ahead) fails with that one, not with what the dead
    // attachment's statements happen to report ("request synchronization error").
    std::optional<FirebirdError> lost;

    ~Impl() { close(); }

    void close() {
        watch.reset();
        for (auto& [dialect, prepared] : statements) {
            for (auto& p : prepared) p.release();
        }
        statements.clear();
        Status status;
        // Detaching must not throw from a destructor; a lost connection is closed all the same.
        // A successful rollback or detach releases its interface itself (the client counts a
        // lost connection as success), so only a failed one leaves it to be released here.
        try {
            if (transaction) transaction->rollback(&status);
        } catch (const FbException&) {
            transaction->release();
        }
        transaction = nullptr;
        try {
            if (attachment) attachment->detach(&status);
        } catch (const FbException&) {
            attachment->release();
        }
        attachment = nullptr;
    }

    Prepared& prepare(const QString& sql, unsigned statementDialect) {
        QHash<QString, Prepared>& prepared = statements[statementDialect];
        auto it = prepared.find(sql);
        if (it != prepared.end()) return it.value();
        Status status;
        Prepared p;
        try {
            const QByteArray text = codec->encode(sql);
            p.statement =
                attachment->prepare(&status, transaction, 0, text.constData(), statementDialect,
                                    IStatement::PREPARE_PREFETCH_METADATA);
            IMessageMetadata* in = p.statement->getInputMetadata(&status);
            p.inputCount = in->getCount(&status);
            in->release();
            IMessageMetadata* out = p.statement->getOutputMetadata(&status);
            IMetadataBuilder* builder = out->getBuilder(&status);
            CoerceOutput(&status, out, builder);
            const unsigned count = out->getCount(&status);
            for (unsigned i = 0; i < count; ++i)
                p.columns << QString::fromUtf8(out->getAlias(&status, i)).toUpper();
            out->release();
            p.described = builder->getMetadata(&status);
            builder->release();
            p.textCap = remote ? kFirstTextCap : 0;
            layOut(&status, p);
        } catch (...) {
            p.release();
            throw;
        }
        return prepared.insert(sql, p).value();
    }

    // The longest OCTETS VARCHAR of the described output, in bytes.
    static unsigned LongestText(ThrowStatusWrapper* st, IMessageMetadata* meta) {
        unsigned longest = 0;
        for (unsigned i = 0, n = meta->getCount(st); i < n; ++i) {
            if ((meta->getType(st, i) & ~1u) == SQL_VARYING &&
                meta->getCharSet(st, i) == kOctetsCharsetId)
                longest = std::max(longest, meta->getLength(st, i));
        }
        return longest;
    }

    // Sets the output we fetch through and its layout: the described one with its OCTETS
    // VARCHARs cut to p.textCap bytes (none when 0 or no longer).
    static void layOut(ThrowStatusWrapper* st, Prepared& p) {
        if (p.textCap != 0 && LongestText(st, p.described) <= p.textCap) p.textCap = 0;
        IMessageMetadata* output = p.described;
        if (p.textCap == 0) {
            output->addRef();
        } else {
            IMetadataBuilder* b = p.described->getBuilder(st);
            for (unsigned i = 0, n = p.described->getCount(st); i < n; ++i) {
                if ((p.described->getType(st, i) & ~1u) == SQL_VARYING &&
                    p.described->getCharSet(st, i) == kOctetsCharsetId &&
                    p.described->getLength(st, i) > p.textCap)
                    b->setLength(st, i, p.textCap);
            }
            output = b->getMetadata(st);
            b->release();
        }
        if (p.output) p.output->release();
        p.output = output;
        p.layout.clear();
        for (unsigned i = 0, n = output->getCount(st); i < n; ++i) {
            OutputColumn c;
            c.offset = output->getOffset(st, i);
            c.nullOffset = output->getNullOffset(st, i);
            c.type = output->getType(st, i) & ~1u;
            c.length = output->getLength(st, i);
            c.octets = output->getCharSet(st, i) == kOctetsCharsetId;
            c.untypedBlob = output->getSubType(st, i) == isc_blob_untyped;
            c.capped = p.textCap != 0 && c.type == SQL_VARYING && c.octets &&
                       p.described->getLength(st, i) > c.length;
            p.layout.push_back(c);
        }
    }

    // After a value that may have been cut: the statement's texts get more room.
    static void widen(ThrowStatusWrapper* st, Prepared& p) {
        p.textCap = NextTextCap(p.textCap, LongestText(st, p.described));
        layOut(st, p);
    }

    // Builds the input message: every parameter a VARCHAR in the connection charset.
    IMessageMetadata* inputMetadata(ThrowStatusWrapper* st, const Prepared& p,
                                    const std::vector<QByteArray>& values) {
        IMetadataBuilder* b = master()->getMetadataBuilder(st, p.inputCount);
        for (unsigned i = 0; i < p.inputCount; ++i) {
            b->setType(st, i, SQL_VARYING | 1u);
            b->setLength(st, i, static_cast<unsigned>(std::max<qsizetype>(1, values[i].size())));
            b->setCharSet(st, i, 127);  // CS_dynamic: the attachment's character set
        }
        IMessageMetadata* meta = b->getMetadata(st);
        b->release();
        return meta;
    }

    // A binary read asks for the stored bytes: the engine converts a text blob to the
    // connection's character set on opening, even when a cast made its column binary.
    QVariant readBlob(ThrowStatusWrapper* st, ISC_QUAD* id, bool binary) {
        static const unsigned char kOctetsBpb[] = {isc_bpb_version1, isc_bpb_target_interp, 1,
                                                   kOctetsCharsetId};
        IBlob* blob =
            binary ? attachment->openBlob(st, transaction, id, sizeof(kOctetsBpb), kOctetsBpb)
                   : attachment->openBlob(st, transaction, id, 0, nullptr);
        QByteArray bytes;
        char buffer[16384];
        try {
            for (;;) {
                unsigned got = 0;
                const int rc = blob->getSegment(st, sizeof(buffer), buffer, &got);
                if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
                    bytes.append(buffer, static_cast<qsizetype>(got));
                else
                    break;
            }
            blob->close(st);  // releases the blob on success
        } catch (...) {
            blob->release();
            throw;
        }
        if (binary) return bytes;
        return codec->decode(bytes.constData(), static_cast<size_t>(bytes.size()));
    }

    QVariant readValue(ThrowStatusWrapper* st, const OutputColumn& column, const unsigned char* row,
                       ByteArena* arena) {
        const auto bytesOf = [arena](const unsigned char* data, size_t n) {
            const auto* bytes = reinterpret_cast<const char*>(data);
            if (!arena || n == 0) return QByteArray(bytes, static_cast<qsizetype>(n));
            return QByteArray::fromRawData(arena->keep(bytes, n), static_cast<qsizetype>(n));
        };
        if (*reinterpret_cast<const short*>(row + column.nullOffset)) return {};
        const unsigned char* data = row + column.offset;
        const bool octets = column.octets;
        switch (column.type) {
            case SQL_INT64:
                return QVariant::fromValue<qint64>(*reinterpret_cast<const ISC_INT64*>(data));
            case SQL_DOUBLE:
                return *reinterpret_cast<const double*>(data);
            case SQL_BOOLEAN:
                return *data != 0;
            case SQL_TEXT: {
                size_t n = column.length;
                // CHAR values come padded with blanks; names are wanted without them.
                while (n > 0 && data[n - 1] == ' ') --n;
                if (octets) return bytesOf(data, n);
                return codec->decode(reinterpret_cast<const char*>(data), n);
            }
            case SQL_VARYING: {
                const auto n = *reinterpret_cast<const unsigned short*>(data);
                if (octets) return bytesOf(data + 2, n);
                return codec->decode(reinterpret_cast<const char*>(data + 2), n);
            }
            case SQL_BLOB:
                return readBlob(st, reinterpret_cast<ISC_QUAD*>(const_cast<unsigned char*>(data)),
                                column.untypedBlob);
            default:
                return {};
        }
    }

    // Runs the prepared statement once and fetches its rows (see runWatched).
    QueryResult fetchAll(Prepared& p, IMessageMetadata* inMeta,
                         std::vector<unsigned char>& inBuffer, size_t maxRows, ByteArena* arena) {
        Impl& impl = *this;
        Status status;
        {
            QueryResult result;
            result.columns = p.columns;
            result.storedBytesAsLatin1 = impl.passesStoredText;
            std::vector<unsigned char> row(p.output->getMessageLength(&status));
            IResultSet* cursor = nullptr;
            try {
                cursor = p.statement->openCursor(&status, impl.transaction, inMeta,
                                                 inBuffer.empty() ? nullptr : inBuffer.data(),
                                                 p.output, 0);
                const unsigned count = p.output->getCount(&status);
                while (result.rows.size() < maxRows &&
                       cursor->fetchNext(&status, row.data()) == IStatus::RESULT_OK) {
                    std::vector<QVariant> values(count);
                    const std::vector<QVariant>* before =
                        result.rows.empty() ? nullptr : &result.rows.back();
                    for (unsigned i = 0; i < count; ++i) {
                        if (FillsCap(p.layout[i], row.data())) throw CappedText{};
                        // A name repeated from the row before (a table's, on each of its column
                        // rows) shares that row's bytes instead of copying them.
                        if (before && RepeatsBytes((*before)[i], p.layout[i], row.data()))
                            values[i] = (*before)[i];
                        else
                            values[i] = impl.readValue(&status, p.layout[i], row.data(), arena);
                    }
                    result.rows.push_back(std::move(values));
                }
                cursor->close(&status);
                cursor = nullptr;
            } catch (...) {
                if (cursor) cursor->release();
                throw;
            }
            return result;
        }
    }
};

FirebirdConnection::FirebirdConnection() = default;

FirebirdConnection::~FirebirdConnection() = default;

void FirebirdConnection::attach(const ConnectionParams& params) {
    ProtectSecrets();
    // The engine's threads, started by the attachment, must inherit the signals' block; the
    // client library takes the signals when it attaches: on failure too.
    ReclaimTerminationSignals();
    struct Reclaim {
        ~Reclaim() { ReclaimTerminationSignals(); }
    } reclaim;
    const auto started = std::chrono::steady_clock::now();
    try {
        attachAs(params);
    } catch (const FirebirdError& e) {
        const auto& codes = e.codes();
        auto has = [&codes](long code) {
            return std::find(codes.begin(), codes.end(), code) != codes.end();
        };
        // A server that takes the connection and never answers reads "connection rejected by
        // remote interface" when the connect timeout ends: the timeout is the cause.
        const auto waited = std::chrono::steady_clock::now() - started;
        if (has(isc_connect_reject) && params.connectTimeout > 0 &&
            waited >= std::chrono::seconds(params.connectTimeout) - std::chrono::milliseconds(500))
            throw FirebirdError(QStringLiteral("No answer from %1 within %2 s.")
                                    .arg(params.server())
                                    .arg(params.connectTimeout),
                                codes);
        QString hint;
        if (has(isc_already_opened))
            hint = QStringLiteral(
                "A database in use by another program can be read through a "
                "server: name it with --server or in the Server field.");
        else if (has(isc_transliteration_failed) && !params.pathBytes.isEmpty() &&
                 QString::fromLocal8Bit(params.pathBytes).toLocal8Bit() != params.pathBytes)
            hint = QStringLiteral(
                "The file name is not valid in the system's character set, "
                "and the Firebird engine opens no such name: rename the file.");
        if (hint.isEmpty()) throw;
        throw FirebirdError(e.message() + QLatin1Char('\n') + hint, codes);
    }
}

void FirebirdConnection::attachAs(const ConnectionParams& params) {
    detach();
    auto impl = std::make_unique<Impl>();
    impl->codec = std::make_unique<TextCodec>(EncodingForCharset(params.charset));
    impl->dialect = params.dialect;
    impl->remote = !params.server().isEmpty();
    if (params.server().isEmpty())
        RefuseLinkLoop(
            params.pathBytes.isEmpty() ? QFile::encodeName(params.path()) : params.pathBytes,
            params.path());
    const QString charset = params.charset.trimmed().toUpper();
    impl->passesStoredText =
        charset.isEmpty() || charset == QLatin1String("NONE") || charset == QLatin1String("OCTETS");
    Guarded([&] {
        Status status;
        IUtil* util = master()->getUtilInterface();
        IXpbBuilder* dpb = util->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, params.userName.toUtf8().constData());
        dpb->insertString(&status, isc_dpb_password, params.password.toUtf8().constData());
        if (!params.charset.isEmpty())
            dpb->insertString(&status, isc_dpb_lc_ctype, params.charset.toUtf8().constData());
        dpb->insertInt(&status, isc_dpb_sql_dialect, params.dialect);
        if (params.connectTimeout > 0)
            dpb->insertInt(&status, isc_dpb_connect_timeout, params.connectTimeout);
        // The embedded engine opens the file for this process alone: a catalogue read once
        // gains nothing from its default page cache (2,048 pages, 32 MB at 16 KB a page),
        // and each buffer costs page faults when first filled. 100 pages made a 1,000-table
        // run some 20 ms faster than 256 did, and none slower.
        if (params.server().isEmpty())
            dpb->insertString(&status, isc_dpb_config, "DefaultDbCachePages = 100");
        // An empty server opens the file in-process; otherwise "server:path" over TCP.
        const QByteArray path =
            params.pathBytes.isEmpty() ? QFile::encodeName(params.path()) : params.pathBytes;
        const QByteArray target =
            params.server().isEmpty() ? path : params.server().toLocal8Bit() + ':' + path;
        IProvider* provider = master()->getDispatcher();
        try {
            impl->attachment =
                provider->attachDatabase(&status, target.constData(), dpb->getBufferLength(&status),
                                         dpb->getBuffer(&status));
        } catch (const FbException& e) {
            dpb->dispose();
            provider->release();
            FirebirdError error = ToError(e.getStatus());
            const auto& codes = error.codes();
            if (params.server().isEmpty() &&
                std::find(codes.begin(), codes.end(), isc_wrong_ods) != codes.end())
                throw NewerStructureError(error, params.path());
            throw error;
        } catch (...) {
            dpb->dispose();
            provider->release();
            throw;
        }
        dpb->dispose();
        provider->release();

        // Catalogue reads only: a read-only, read-committed snapshot-free transaction.
        IXpbBuilder* tpb = util->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&status, isc_tpb_read);
        tpb->insertTag(&status, isc_tpb_read_committed);
        tpb->insertTag(&status, isc_tpb_rec_version);
        tpb->insertTag(&status, isc_tpb_nowait);
        impl->transaction = impl->attachment->startTransaction(
            &status, tpb->getBufferLength(&status), tpb->getBuffer(&status));
        tpb->dispose();
    });
    if (!params.server().isEmpty() && params.connectTimeout > 0) {
        impl->server = params.server();
        impl->watch = std::make_unique<AnswerWatch>(impl->attachment,
                                                    std::chrono::seconds(params.connectTimeout));
    }
    m_impl = std::move(impl);
    m_params = params;
}

void FirebirdConnection::detach() {
    m_impl.reset();
}

bool FirebirdConnection::isOpen() const {
    return m_impl != nullptr;
}

QueryResult FirebirdConnection::query(const QString& sql, const QStringList& params,
                                      unsigned dialect) {
    return run(sql, params, dialect, SIZE_MAX);
}

QueryResult FirebirdConnection::queryFirst(const QString& sql, const QStringList& params,
                                           unsigned dialect) {
    return run(sql, params, dialect, 1);
}

QueryResult FirebirdConnection::queryBorrowing(const QString& sql, const QStringList& params) {
    auto arena = std::make_shared<ByteArena>();
    QueryResult result = run(sql, params, 0, SIZE_MAX, arena.get());
    result.arena = std::move(arena);
    return result;
}

void FirebirdConnection::executeInOneTransaction(const QStringList& statements) {
    if (!m_impl) throw Error(QStringLiteral("Not connected to a database."));
    Impl& impl = *m_impl;
    const std::lock_guard<std::mutex> turn(impl.running);
    if (impl.lost) throw *impl.lost;
    Guarded([&] {
        Status status;
        IXpbBuilder* tpb = master()->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::TPB,
                                                                       nullptr, 0);
        tpb->insertTag(&status, isc_tpb_write);
        tpb->insertTag(&status, isc_tpb_concurrency);
        tpb->insertTag(&status, isc_tpb_nowait);
        ITransaction* transaction = nullptr;
        try {
            transaction = impl.attachment->startTransaction(&status, tpb->getBufferLength(&status),
                                                            tpb->getBuffer(&status));
        } catch (...) {
            tpb->dispose();
            throw;
        }
        tpb->dispose();
        try {
            for (const QString& statement : statements) {
                const QByteArray text = impl.codec->encode(statement);
                impl.attachment->execute(&status, transaction, 0, text.constData(), impl.dialect,
                                         nullptr, nullptr, nullptr, nullptr);
            }
            transaction->commit(&status);  // releases the interface
        } catch (...) {
            Status rollback;
            try {
                transaction->rollback(&rollback);
            } catch (const FbException&) {
                transaction->release();
            }
            throw;
        }
    });
}

QueryResult FirebirdConnection::run(const QString& sql, const QStringList& params, unsigned dialect,
                                    size_t maxRows, ByteArena* arena) {
    if (!m_impl) throw Error(QStringLiteral("Not connected to a database."));
    Impl& impl = *m_impl;
    const std::lock_guard<std::mutex> turn(impl.running);
    struct Watched {
        AnswerWatch* watch;
        explicit Watched(AnswerWatch* w) : watch(w) {
            if (watch) watch->begin();
        }
        ~Watched() {
            if (watch) watch->end();
        }
    } watched(impl.watch.get());
    if (impl.lost) throw *impl.lost;
    try {
        return runWatched(sql, params, dialect, maxRows, arena);
    } catch (const FirebirdError& e) {
        if (IsConnectionLost(e)) impl.lost = e;
        if (!impl.watch || !impl.watch->expired()) throw;
        throw Error(QStringLiteral("No answer from %1 within %2 s.")
                        .arg(impl.server)
                        .arg(impl.watch->timeout().count()));
    } catch (const Error&) {
        if (!impl.watch || !impl.watch->expired()) throw;
        throw Error(QStringLiteral("No answer from %1 within %2 s.")
                        .arg(impl.server)
                        .arg(impl.watch->timeout().count()));
    }
}

QueryResult FirebirdConnection::runWatched(const QString& sql, const QStringList& params,
                                           unsigned dialect, size_t maxRows, ByteArena* arena) {
    Impl& impl = *m_impl;
    return Guarded([&] {
        Prepared& p = impl.prepare(sql, dialect ? dialect : impl.dialect);
        if (static_cast<int>(p.inputCount) != params.size())
            throw Error(QStringLiteral("Statement expects %1 parameters, got %2.")
                            .arg(p.inputCount)
                            .arg(params.size()));
        Status status;
        std::vector<QByteArray> values;
        for (const QString& v : params) values.push_back(impl.codec->encode(v));

        IMessageMetadata* inMeta = nullptr;
        std::vector<unsigned char> inBuffer;
        if (p.inputCount > 0) {
            inMeta = impl.inputMetadata(&status, p, values);
            inBuffer.assign(inMeta->getMessageLength(&status), 0);
            for (unsigned i = 0; i < p.inputCount; ++i) {
                unsigned char* field = inBuffer.data() + inMeta->getOffset(&status, i);
                const auto len = static_cast<unsigned short>(values[i].size());
                std::memcpy(field, &len, sizeof(len));
                std::memcpy(field + 2, values[i].constData(), len);
                *reinterpret_cast<short*>(inBuffer.data() + inMeta->getNullOffset(&status, i)) = 0;
            }
        }

        struct ReleaseInput {
            IMessageMetadata* meta;
            ~ReleaseInput() {
                if (meta) meta->release();
            }
        } releaseInput{inMeta};
        for (;;) {
            try {
                return impl.fetchAll(p, inMeta, inBuffer, maxRows, arena);
            } catch (const CappedText&) {
            } catch (const FbException& e) {
                if (p.textCap == 0 || !HasCode(e.getStatus(), isc_string_truncation)) throw;
            }
            Impl::widen(&status, p);
        }
    });
}

}  // namespace velloran::catalog
