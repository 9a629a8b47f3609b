/*
 * Parses the apply-descriptions arguments, opens a documentation session on the database together
 * with the descriptions file, and compares the file's descriptions with the catalogue's. It then
 * either prints each difference (dry run) or applies them all. RunApplyDescriptions finishes
 * parsing before any session exists. It turns the outcome into the exit status: help gives 0 on
 * stdout, a UsageError gives 2 with the usage on stderr, and an Error or std::exception gives 1
 * with its message.
 */
#include "cli/ApplyDescriptionsCommand.h"

#include "cli/ConnectionOptions.h"
#include "cli/OutOfMemory.h"
#include "cli/SchemaSource.h"
#include "common/Error.h"
#include "session/DescriptionChanges.h"
#include "session/DocumentationSession.h"

#include <QFileInfo>
#include <cstdio>
#include <exception>
#include <memory>

namespace velloran::cli {

namespace {

const char kUsage[] =
    "usage: velloran-doc apply-descriptions --database PATH [connection options]\n"
    "                    --descriptions FILE.ini [--dry-run]\n"
    "       velloran-doc apply-descriptions --help\n"
    "Stores in the database, in one transaction, every description of FILE.ini that\n"
    "the catalogue holds otherwise. The connection options are --server, --user,\n"
    "--dialect, --charset and --connect-timeout. --dry-run prints the differences\n"
    "(object, the catalogue's text, the file's text) and changes nothing.\n"
    "Exits 0 when applied or when nothing differs, 1 on a database or file error,\n"
    "2 on a usage error.\n";

constexpr int kUsageStatus = 2;

// The parsed command: connection carries the database path and the descriptions file as well as
// the connection settings.
struct Arguments {
    ConnectionOptions connection;
    bool dryRun = false;
};

Arguments Parse(const std::vector<QByteArray>& raw) {
    Arguments a;
    CommandLine line = CommandLine::OfSubcommand(raw);
    // nextOrHelp throws a UsageError with the help flag for --help or -h, and next throws when a
    // "--" option appears twice.
    while (line.nextOrHelp()) {
        const QString& arg = line.arg();
        // Passing true lets --database through as well; the "--" prefix maps for example --server
        // to connection.server.
        if (line.takeConnectionOption(QStringLiteral("--"), a.connection, true)) continue;
        if (arg == QLatin1String("--dry-run"))
            a.dryRun = true;
        else if (arg.startsWith(QLatin1String("--")))
            throw UsageError{QStringLiteral("unknown option ") + arg};
        else
            throw UsageError{QStringLiteral("unexpected argument ") + arg};
    }
    // The required options are checked after the loop, so they may come in any order.
    if (a.connection.database.isEmpty())
        throw UsageError{QStringLiteral("--database is required")};
    if (a.connection.descriptions.isEmpty())
        throw UsageError{QStringLiteral("--descriptions is required")};
    // Throws unless the dialect text is exactly "1" or "3".
    CheckDialect(a.connection, QStringLiteral("--"));
    return a;
}

void Print(std::FILE* to, const QString& text) {
    std::fputs(text.toUtf8().constData(), to);
    std::fputc('\n', to);
}

// A description on one line: quoted, its backslashes doubled and its control characters
// escaped, so that "a\nb" and a text with a line break read differently.
QString Quoted(const QString& text) {
    // A text that is itself "(none)" still prints quoted, so it stays distinct from an empty
    // description.
    if (text.isEmpty()) return QStringLiteral("(none)");
    // Doubling runs before EscapeControls, so only the text's own backslashes are doubled; for
    // example a\b prints as "a\\b".
    return QLatin1Char('"') +
           EscapeControls(QString(text).replace(QLatin1Char('\\'), QLatin1String("\\\\"))) +
           QLatin1Char('"');
}

int Apply(const Arguments& a, session::DocumentationSession& doc) {
    const QString& path = a.connection.descriptions;
    // The file is checked before the database is opened, so a missing file fails with exit 1
    // without attaching.
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("Descriptions file \"%1\" not found.").arg(path));
    doc.open(ConnectionParamsOf(a.connection), path);
    const std::vector<session::DescriptionChange> changes = session::CompareDescriptions(doc, path);
    // An empty comparison returns 0 both with and without --dry-run.
    if (changes.empty()) {
        Print(stdout, QStringLiteral("Nothing to do: the catalogue holds every description of "
                                     "the file."));
        return 0;
    }
    if (a.dryRun) {
        for (const session::DescriptionChange& change : changes) {
            Print(stdout, change.target);
            Print(stdout, QStringLiteral("  catalogue: ") + Quoted(change.stored));
            Print(stdout, QStringLiteral("  file:      ") + Quoted(change.wanted));
        }
        Print(stdout, QStringLiteral("%1 description(s) differ; nothing was changed (--dry-run).")
                          .arg(changes.size()));
        return 0;
    }
    // Applies exactly the list just compared, so the count printed next matches what was stored.
    session::ApplyDescriptions(doc, changes, path);
    Print(stdout, QStringLiteral("Applied %1 description(s).").arg(changes.size()));
    return 0;
}

}  // namespace

int RunApplyDescriptions(const std::vector<QByteArray>& raw) {
    Arguments parsed;
    try {
        // Parsing precedes the session, so a usage error never touches the database.
        parsed = Parse(raw);
    } catch (const UsageError& e) {
        // Help goes to stdout with status 0; any other usage error prints the message and the
        // usage to stderr.
        if (e.help) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        Print(stderr, QStringLiteral("velloran-doc: ") + e.message);
        std::fputs(kUsage, stderr);
        return kUsageStatus;
    }
    // Held outside the try block, as the documenting run holds its own: a want of memory ends
    // the process without a detach (see EndOutOfMemory); the server, or the engine on the
    // next attachment, rolls back a transaction left open.
    std::unique_ptr<session::DocumentationSession> doc;
    try {
        doc = std::make_unique<session::DocumentationSession>();
        return Apply(parsed, *doc);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (IsOutOfMemory(failure)) {
            // release drops ownership without destroying the session, so the unique_ptr never runs
            // its destructor.
            doc.release();
            EndOutOfMemory(failure);
        }
        // Rethrowing sorts the caught exception by type; anything that is neither an Error nor a
        // std::exception leaves this function uncaught.
        try {
            throw;
        } catch (const Error& e) {
            Print(stderr, QStringLiteral("velloran-doc: ") + e.message());
        } catch (const std::exception& e) {
            Print(stderr, QStringLiteral("velloran-doc: ") + QString::fromLocal8Bit(e.what()));
        }
    }
    // Reached only after an Error or a std::exception was printed.
    return 1;
}

}  // namespace velloran::cli
