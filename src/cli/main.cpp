// velloran-doc: documents a Firebird database from the command line.

#include "Synopsis.h"
#include "catalog/ClientVersion.h"
#include "catalog/ConnectionParams.h"
#include "catalog/ObjectCatalog.h"
#include "catalog/Termination.h"
#include "cli/ApplyDescriptionsCommand.h"
#include "cli/ConnectionOptions.h"
#include "cli/DocsCommands.h"
#include "cli/OutOfMemory.h"
#include "common/Error.h"
#include "generate/Formats.h"
#include "generate/HtmlFrame.h"
#include "generate/code/InterfaceCode.h"
#include "session/DocumentationSession.h"
#include "session/FolderLock.h"
#include "session/ModelFiles.h"
#include "session/TextFiles.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <vector>

namespace {

using namespace velloran;

// The synopsis, from the same file as the manual page's (see CMakeLists.txt); --help adds a
// line on every option.
const char kUsage[] = VELLORAN_DOC_SYNOPSIS;
// --help prints the synopsis and then a line on every option; a usage error prints only the
// synopsis.
const char kHelp[] = VELLORAN_DOC_SYNOPSIS VELLORAN_DOC_OPTIONS;

// None means no mode was chosen, which Parse refuses unless --help or --version is given. Info and
// List only read, while All, Checked and Objects write documents to --output.
enum class Mode { None, Info, List, All, Checked, Objects };

struct Options {
    cli::ConnectionOptions connection;
    QString css, output, format;
    const generate::ModelFormat* modelFormat = nullptr;  // none: the four texts
    bool domains = false;
    bool indices = false;
    bool sources = false;
    Mode mode = Mode::None;
    QStringList objects;
    bool help = false;
    bool version = false;
};

using cli::UsageError;

// Choosing the same mode again is allowed, since every --object sets Objects; a different second
// mode is a usage error.
void SetMode(Options& o, Mode m) {
    if (o.mode != Mode::None && o.mode != m)
        throw UsageError{
            QStringLiteral("choose one of --all, --checked, --object, --info, --list")};
    o.mode = m;
}

Options Parse(const std::vector<QByteArray>& raw) {
    Options o;
    cli::CommandLine line(raw);
    // Only --object may repeat; any other option given twice is a usage error from next().
    while (line.next({QStringLiteral("--object")})) {
        const QString& a = line.arg();
        // Here --database is a connection option, unlike in the subcommands, where sources are
        // positional.
        if (line.takeConnectionOption(QStringLiteral("--"), o.connection, true))
            continue;
        else if (a == "--css")
            o.css = line.value();
        else if (a == "--output")
            o.output = line.value();
        else if (a == "--format")
            o.format = line.value();
        else if (a == "--domains")
            o.domains = true;
        else if (a == "--indices")
            o.indices = true;
        else if (a == "--sources")
            o.sources = true;
        else if (a == "--all")
            SetMode(o, Mode::All);
        else if (a == "--checked")
            SetMode(o, Mode::Checked);
        else if (a == "--info")
            SetMode(o, Mode::Info);
        else if (a == "--list")
            SetMode(o, Mode::List);
        else if (a == "--object") {
            SetMode(o, Mode::Objects);
            // Each --object adds one name, and Document matches the names against the catalog.
            o.objects << line.value(QStringLiteral(" needs a name"));
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else {
            throw UsageError{QStringLiteral("unknown option ") + a};
        }
    }
    // --help and --version skip every later check, so they work even without --database.
    if (o.help || o.version) return o;
    if (o.connection.database.isEmpty()) throw UsageError{QStringLiteral("--database is required")};
    cli::CheckDialect(o.connection, QStringLiteral("--"));
    if (o.mode == Mode::None) throw UsageError{QStringLiteral("nothing to do: choose a mode")};
    // --format is looked up only when given; without it the four texts are written.
    if (!o.format.isEmpty()) {
        o.modelFormat = generate::FindModelFormat(o.format);
        if (!o.modelFormat)
            throw UsageError{QStringLiteral("--format must be ") +
                             generate::Alternatives(generate::ModelFormatNames())};
    }
    const bool documents =
        o.mode == Mode::All || o.mode == Mode::Checked || o.mode == Mode::Objects;
    if (documents && o.output.isEmpty()) throw UsageError{QStringLiteral("--output is required")};
    if (o.mode == Mode::Checked && o.connection.descriptions.isEmpty())
        throw UsageError{QStringLiteral("--checked needs --descriptions")};
    return o;
}

// Standard error gets the local encoding, while PrintOut writes UTF-8.
void PrintErr(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

void PrintOut(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

// Returns 1 when nothing is checked or a named object is unknown, and 0 after saving a model
// format. After writing the four texts it does not return but ends the process with status 0.
int Document(const Options& o, session::DocumentationSession& doc) {
    const QString& descriptions = o.connection.descriptions;
    if (!descriptions.isEmpty() && !QFileInfo::exists(descriptions))
        throw Error(QStringLiteral("Descriptions file \"%1\" not found.").arg(descriptions));
    generate::RunOptions run;
    // The default lines are used unless --css names a file; a failed read throws its message.
    run.cssLines = generate::DefaultCssLines();
    QString cssFailure;
    if (!o.css.isEmpty() && !generate::ReadCssLines(o.css, run.cssLines, &cssFailure))
        throw Error(cssFailure);
    run.includeDomains = o.domains;
    run.includeIndices = o.indices;
    run.includeSources = o.sources;
    run.databaseField = o.connection.database;

    // In Checked mode no select call follows, so the objects documented are those checked once
    // refresh has read the descriptions.
    doc.refresh(descriptions);
    if (o.mode == Mode::All) doc.selectAll();
    QStringList unknown;
    // selectNamed returns the names it did not find, and each one is reported before the run is
    // refused.
    if (o.mode == Mode::Objects) unknown = doc.selectNamed(o.objects);
    for (const QString& name : unknown)
        PrintErr(QStringLiteral("velloran-doc: No object named %1.").arg(name));
    if (doc.checkedObjectCount() == 0) {
        PrintErr(QStringLiteral("Nothing to do. No object checked."));
        return 1;
    }
    // A name that matches nothing is a mistake: no document of the others alone.
    if (!unknown.isEmpty()) return 1;

    generate::Progress progress;
    // Off a terminal no reporter is set.
    if (isatty(fileno(stderr))) {
        // A line per object cost a large run on a terminal an eighth of its time: the count
        // is written ten times a second, and at the end.
        progress = [last = std::chrono::steady_clock::time_point()](int done, int total) mutable {
            const auto now = std::chrono::steady_clock::now();
            // The final call, where done equals total, always prints and ends the line. Any other
            // call prints only when at least 100 ms have passed since the last print: calls at 0,
            // 40 and 120 ms print at 0 and 120.
            if (done != total && now - last < std::chrono::milliseconds(100)) return;
            last = now;
            std::fprintf(stderr, "\rDocumenting %d of %d", done, total);
            if (done == total) std::fputc('\n', stderr);
        };
    }
    // The folder is made before it is locked.
    session::MakeFolder(o.output);
    const session::FolderLock lock(o.output);
    if (o.modelFormat) {
        // A format that writes a folder gets the output folder itself; any other format gets its
        // fileName inside that folder.
        const QString target =
            o.modelFormat->writesFolder()
                ? o.output
                : QDir(o.output).filePath(QString::fromUtf8(o.modelFormat->fileName));
        session::SaveModelFormat(doc, *o.modelFormat, run, target, progress);
        return 0;
    }
    // The texts' file names start with the database's base name, or with "database" when none can
    // be derived.
    QString base = generate::DatabaseFileBase(o.connection.database);
    if (base.isEmpty()) base = QStringLiteral("database");
    // The texts go to the files as the run goes, so memory holds one object's lines.
    session::FileSetSink files(QDir(o.output), base);
    doc.document(run, files, progress, session::DocumentationSession::AfterRun::Close);
    // The files are in place and the connection closed: the process ends here, and leaves
    // what the run built to the system instead of freeing it (some 50 ms at 5,000 tables).
    std::fflush(nullptr);
    std::_Exit(0);
}

// Prints the catalog tree three levels deep: group captions, their children indented by two spaces
// and their children's children by four. refresh is given no descriptions file.
void List(session::DocumentationSession& doc) {
    doc.refresh(QString());
    const catalog::ObjectTree& tree = doc.tree();
    for (int g : tree.groups()) {
        // Only the group captions are trimmed.
        PrintOut(tree.node(g).caption.trimmed());
        for (int c : tree.node(g).children) {
            PrintOut(QStringLiteral("  ") + tree.node(c).caption);
            for (int m : tree.node(c).children)
                PrintOut(QStringLiteral("    ") + tree.node(m).caption);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    catalog::ProtectSecrets();  // ISC_PASSWORD is in memory from the start
    // These handlers go in before any connection or argument parsing, so a later want of memory
    // ends the process as EndOutOfMemory does.
    catalog::EndOnTerminationSignals();
    cli::EndOutOfMemoryOnTermination();
    QCoreApplication app(argc, argv);
    // The arguments are kept as bytes. The subcommands are dispatched before the main options are
    // parsed, so diff, coverage and apply-descriptions keep their own syntax.
    const std::vector<QByteArray> raw(argv, argv + argc);
    if (cli::IsSubcommand(raw)) return cli::RunSubcommand(raw);
    if (raw.size() > 1 && raw[1] == "apply-descriptions") return cli::RunApplyDescriptions(raw);
    Options o;
    try {
        o = Parse(raw);
    } catch (const UsageError& e) {
        // An empty message shows only the synopsis.
        if (!e.message.isEmpty()) PrintErr(QStringLiteral("velloran-doc: ") + e.message);
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (o.help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (o.version) {
        PrintOut(QStringLiteral("velloran-doc " VELLORAN_VERSION "\nFirebird client library ") +
                 catalog::ClientLibraryVersion());
        return 0;
    }
    // Held here, not in the try block, so that a want of memory can end the process without
    // the detach that unwinding would run (see EndOutOfMemory).
    std::unique_ptr<session::DocumentationSession> doc;
    try {
        // Made inside the try block so that a failure to construct the session is reported too.
        doc = std::make_unique<session::DocumentationSession>();
        doc->connect(cli::ConnectionParamsOf(o.connection));
        switch (o.mode) {
            case Mode::Info:
                PrintOut(catalog::FormatDatabaseInfo(catalog::ReadDatabaseInfo(doc->connection()))
                             .replace(QLatin1String("\r\n"), QLatin1String("\n")));
                return 0;
            case Mode::List:
                List(*doc);
                return 0;
            default:
                return Document(o, *doc);
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (cli::IsOutOfMemory(failure)) {
            doc.release();  // never torn down: see EndOutOfMemory
            cli::EndOutOfMemory(failure);
        }
        // Rethrown only to tell the failures apart. Error is caught before std::exception, so its
        // message() is printed; any other exception prints nothing but still gives status 1.
        try {
            throw;
        } catch (const Error& e) {
            PrintErr(QStringLiteral("velloran-doc: ") + e.message());
        } catch (const std::exception& e) {
            PrintErr(QStringLiteral("velloran-doc: ") + QString::fromLocal8Bit(e.what()));
        }
    }
    // Every failure that reaches this point ends with status 1.
    return 1;
}
