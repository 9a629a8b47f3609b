/*
 * Runs the diff and coverage subcommands: RunSubcommand parses the arguments after the
 * subcommand's name into Arguments, then Diff or Coverage loads each source with LoadModel, prints
 * the result and returns the exit status. LoadModel takes a source as schema.json text when
 * ReadSchemaJson finds some; otherwise it connects to the database, reads its descriptions and
 * selects every object. The shared options apply to every source. For diff, the --new- options
 * replace them for NEW only, and after parsing NEW takes the shared value of any option it left
 * unset. A usage error or an unreadable side ends with status 2, because 1 means a difference or a
 * shortfall.
 */
#include "cli/DocsCommands.h"

#include "cli/ConnectionOptions.h"
#include "cli/OutOfMemory.h"
#include "cli/SchemaSource.h"
#include "common/Error.h"
#include "generate/Coverage.h"
#include "generate/SchemaDiff.h"
#include "generate/SchemaJson.h"
#include "session/DocumentationSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <memory>

namespace velloran::cli {

namespace {

// The fixed part of the usage. SubcommandUsage finishes its last sentence and then lists the kinds
// --require takes.
const char kSubcommandUsage[] =
    "usage: velloran-doc diff OLD NEW [connection options] [--new-OPTION VALUE ...]\n"
    "       velloran-doc coverage SOURCE [connection options] [--json] [--min PERCENT]\n"
    "                    [--require KIND,...]\n"
    "       velloran-doc (diff | coverage) --help\n"
    "OLD, NEW and SOURCE are each a schema.json file or a database. The connection\n"
    "options (--server, --user, --dialect, --charset, --descriptions,\n"
    "--connect-timeout) apply to every database given; --new-server, --new-user,\n"
    "--new-dialect, --new-charset, --new-descriptions and --new-connect-timeout\n"
    "replace them for NEW. Every object of a database is read.\n"
    "diff exits 0 when equal, 1 when different, 2 on usage errors or when a side\n"
    "cannot be read. coverage exits 1 when below --min or when a kind of --require\n";

// The status for usage errors and for a source that cannot be loaded or reported on; diff and
// coverage keep 0 and 1 for their results.
constexpr int kUsageStatus = 2;
constexpr qsizetype kUsageWidth = 80;

// The usage, ending with the kinds --require takes, filled into lines of kUsageWidth; a
// kind of two words stays on one line.
QByteArray SubcommandUsage() {
    // These words end the last sentence of kSubcommandUsage. Each kind name follows as a single
    // word, with a comma after every name but the last.
    QStringList words = {QStringLiteral("lacks"), QStringLiteral("a"),
                         QStringLiteral("description."), QStringLiteral("Kinds:")};
    const QStringList& names = generate::CoverageKindNames();
    for (qsizetype i = 0; i < names.size(); ++i)
        words << names[i] + QLatin1String(i + 1 < names.size() ? "," : "");
    // The closing note is split at its spaces so that its words wrap like all the others.
    words << QStringLiteral("(singular and any letter case also do).").split(QLatin1Char(' '));
    QString text = QString::fromLatin1(kSubcommandUsage);
    QString line;
    for (const QString& word : words) {
        // This is a greedy fill: a word starts a new line when it and one space would pass
        // kUsageWidth. For example, a line of 75 characters plus a space and a 5-character word
        // makes 81, so the word moves down. A line is never left empty, so a word longer than the
        // width stands alone.
        if (!line.isEmpty() && line.size() + 1 + word.size() > kUsageWidth) {
            text += line + QLatin1Char('\n');
            line.clear();
        }
        if (!line.isEmpty()) line += QLatin1Char(' ');
        line += word;
    }
    // The loop only emits a line when the next word overflows it, so the last, partial line is
    // added here.
    return (text + line + QLatin1Char('\n')).toUtf8();
}

// Writes UTF-8 and a line break, on standard output or standard error alike.
void Print(std::FILE* to, const QString& text) {
    std::fputs(text.toUtf8().constData(), to);
    std::fputc('\n', to);
}

// One model: from a schema.json file, or read from the database with its options.
generate::SchemaModel LoadModel(const ConnectionOptions& s) {
    // ReadSchemaJson and the engine get the path's bytes as they were given on the command line.
    // When no bytes were kept, the decoded name is encoded for the file system.
    const QByteArray path =
        s.databaseBytes.isEmpty() ? QFile::encodeName(s.database) : s.databaseBytes;
    // A local JSON object text is parsed as the model. No local file, or a file that is no JSON
    // text, makes the path a database for the engine.
    if (const std::optional<QByteArray> json = ReadSchemaJson(s.database, path)) {
        try {
            return generate::SchemaFromJson(*json);
        } catch (const Error& e) {
            // The message quotes the document's keys and values: one line, whatever they hold.
            throw Error(s.database + QStringLiteral(": ") + EscapeControls(e.message()));
        }
    }
    // Checked before connecting, so a wrong descriptions path fails before any connection is made.
    if (!s.descriptions.isEmpty() && !QFileInfo::exists(s.descriptions))
        throw Error(QStringLiteral("Descriptions file \"%1\" not found.").arg(s.descriptions));
    // The session is on the heap so that, on a want of memory, it can be released rather than
    // destroyed, since destroying it would run the detach.
    auto doc = std::make_unique<session::DocumentationSession>();
    try {
        doc->connect(ConnectionParamsOf(s));
        doc->refresh(s.descriptions);
        // Selecting every object makes the model hold the whole database, as the usage says.
        doc->selectAll();
        generate::RunOptions run;
        run.databaseField = s.database;
        return doc->schemaModel(run);
    } catch (...) {
        // No detach after a want of memory: see EndOutOfMemory.
        const std::exception_ptr failure = std::current_exception();
        if (IsOutOfMemory(failure)) {
            // release leaves the session undestroyed, and EndOutOfMemory does not return. Any
            // other failure is rethrown, and the unique_ptr then destroys the session.
            doc.release();
            EndOutOfMemory(failure);
        }
        throw;
    }
}

// Parsed subcommand arguments: the sources with their options.
struct Arguments {
    std::vector<ConnectionOptions> sources;  // OLD and NEW, or SOURCE
    bool json = false;
    // -1 means no --min was given; a given value lies from 0 to 100.
    double min = -1;
    // Kind names as CoverageKindName returns them; Coverage compares them with KindCoverage::kind.
    QStringList require;
};

// coverage chooses which options are accepted: --json, --min and --require only for coverage, and
// the --new- options only for diff.
Arguments Parse(const std::vector<QByteArray>& raw, bool coverage) {
    ConnectionOptions common, newSide;
    QStringList newGiven;
    std::vector<QByteArray> positional;
    Arguments a;
    // The list starts at the subcommand's name, so the first next() gives the argument after it.
    CommandLine line = CommandLine::OfSubcommand(raw);
    while (line.nextOrHelp()) {
        const QString& arg = line.arg();
        // Anything not starting with "--" is a source, kept as bytes so that a file name reaches
        // the engine unchanged.
        if (!arg.startsWith(QLatin1String("--"))) {
            positional.push_back(line.bytes());
        } else if (line.takeConnectionOption(QStringLiteral("--"), common, false)) {
        } else if (!coverage &&
                   line.takeConnectionOption(QStringLiteral("--new-"), newSide, false, &newGiven)) {
        } else if (coverage && arg == QLatin1String("--json")) {
            a.json = true;
        } else if (coverage && arg == QLatin1String("--min")) {
            // Digits only: "nan", "inf" and "1e2" parse as numbers but are no percentage.
            static const QRegularExpression kPercent(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
            const QString value = line.value();
            // For example, "85.5" matches and gives 85.5, and "101" matches but is refused as over
            // 100. ".5", "5." and "-1" do not match at all.
            bool ok = kPercent.match(value).hasMatch();
            a.min = value.toDouble();
            if (!ok || a.min < 0 || a.min > 100)
                throw UsageError{QStringLiteral("--min takes a percentage from 0 to 100")};
        } else if (coverage && arg == QLatin1String("--require")) {
            // A comma list with empty items skipped: "a,,b" gives two words. Each word must name a
            // kind, and a kind given twice is kept twice.
            for (const QString& word : line.value().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const std::optional<QString> kind = generate::CoverageKindName(word);
                if (!kind) throw UsageError{QStringLiteral("unknown kind ") + word.trimmed()};
                a.require << *kind;
            }
        } else {
            throw UsageError{QStringLiteral("unknown option ") + arg};
        }
    }
    // Dialects are checked once all arguments are read. NEW's is checked only after it takes the
    // shared values, so an unset --new-dialect is checked as the shared one. A bad shared dialect
    // is reported under --dialect first.
    CheckDialect(common, QStringLiteral("--"));
    FillUnset(newSide, common, newGiven);
    CheckDialect(newSide, QStringLiteral("--new-"));
    // Exactly one source for coverage and two for diff, in the order given.
    const size_t wanted = coverage ? 1 : 2;
    if (positional.size() != wanted) {
        throw UsageError{coverage ? QStringLiteral("coverage needs one SOURCE")
                                  : QStringLiteral("diff needs OLD and NEW")};
    }
    for (size_t i = 0; i < wanted; ++i) {
        // OLD, or SOURCE, takes the shared options; NEW takes newSide, which is the shared options
        // overridden by the --new- ones. Coverage never uses newSide.
        ConnectionOptions source = i == 0 ? common : newSide;
        // The decoded name serves messages and the database field of the model, while LoadModel
        // opens the bytes.
        source.database = QString::fromLocal8Bit(positional[i]);
        source.databaseBytes = positional[i];
        a.sources.push_back(source);
    }
    return a;
}

// Both sides are loaded before any comparison. A failure on either side prints one message and
// gives status 2, not 1, which would read as a difference.
int Diff(const Arguments& a) {
    generate::SchemaModel before, after;
    try {
        before = LoadModel(a.sources[0]);
        after = LoadModel(a.sources[1]);
    } catch (const std::exception& e) {
        // A want of memory ends the process at once instead of being reported as an ordinary
        // failure.
        if (IsOutOfMemory(std::current_exception())) EndOutOfMemory(std::current_exception());
        Print(stderr, QStringLiteral("velloran-doc: ") + QString::fromStdString(e.what()));
        return kUsageStatus;
    }
    const QStringList lines = generate::DiffSchemas(before, after);
    // Names and descriptions may hold any character: a line break or a NUL would break the line.
    for (const QString& line : lines) Print(stdout, EscapeControls(line));
    // Equal models give no lines and status 0; any line means a difference and status 1.
    return lines.isEmpty() ? 0 : 1;
}

// One decimal: 66.666 gives "66.7%".
QString Percent(double value) {
    return QString::number(value, 'f', 1) + QLatin1Char('%');
}

void PrintCoverageTable(const std::vector<generate::KindCoverage>& kinds,
                        const generate::KindCoverage& all) {
    // A negative width left-aligns in QString::arg. The kind column is 18 wide and left-aligned;
    // the counts are right-aligned in 9 and 6, and the percentage in 9.
    Print(stdout, QStringLiteral("%1 %2 %3 %4")
                      .arg(QStringLiteral("Kind"), -18)
                      .arg(QStringLiteral("Described"), 9)
                      .arg(QStringLiteral("Total"), 6)
                      .arg(QStringLiteral("Coverage"), 9));
    auto row = [](const generate::KindCoverage& k) {
        Print(stdout, QStringLiteral("%1 %2 %3 %4")
                          .arg(k.kind, -18)
                          .arg(k.described, 9)
                          .arg(k.total, 6)
                          .arg(Percent(k.percent()), 9));
    };
    for (const generate::KindCoverage& k : kinds) row(k);
    // The total row comes last, under the per-kind rows.
    row(all);
}

QJsonObject CoverageJson(const generate::KindCoverage& k, bool withMissing) {
    QJsonObject json{{QStringLiteral("kind"), k.kind},
                     {QStringLiteral("described"), k.described},
                     {QStringLiteral("total"), k.total},
                     {QStringLiteral("percent"), std::round(k.percent() * 10) / 10}};
    // Only the per-kind entries list their missing objects; the total does not.
    if (withMissing) json.insert(QStringLiteral("missing"), QJsonArray::fromStringList(k.missing));
    return json;
}

int Coverage(const Arguments& a) {
    generate::SchemaModel model;
    try {
        model = LoadModel(a.sources[0]);
    } catch (const std::exception& e) {
        if (IsOutOfMemory(std::current_exception())) EndOutOfMemory(std::current_exception());
        Print(stderr, QStringLiteral("velloran-doc: ") + QString::fromStdString(e.what()));
        return kUsageStatus;
    }
    const std::vector<generate::KindCoverage> kinds = generate::ComputeCoverage(model);
    const generate::KindCoverage all = generate::TotalCoverage(kinds);

    QStringList failures;
    // When the minimum fails, listAll lists the lacking objects of every kind; otherwise only the
    // required kinds are listed.
    bool listAll = false;
    // Nothing counted is no evidence of descriptions: a minimum is not met by an empty source.
    if (a.min >= 0 && model.objects.empty()) {
        failures << QStringLiteral("nothing to count: the source has no objects");
        listAll = true;
    } else if (a.min >= 0 && all.percent() < a.min) {
        failures << QStringLiteral("coverage %1 is below %2")
                        .arg(Percent(all.percent()), Percent(a.min));
        listAll = true;
    }
    QStringList lacking;
    for (const generate::KindCoverage& k : kinds) {
        // A kind is skipped unless everything is listed or the kind is required. So with no --min
        // failure and no --require, lacking stays empty.
        if (!listAll && !a.require.contains(k.kind)) continue;
        // A required kind fails only when some object of it lacks a description; a required kind
        // with nothing missing passes.
        if (a.require.contains(k.kind) && !k.missing.isEmpty())
            failures << QStringLiteral("%1 lack descriptions").arg(k.kind);
        for (const QString& name : k.missing) lacking << k.kind + QStringLiteral(": ") + name;
    }
    // The JSON lists every kind with its missing names, whatever failed. The text form shows the
    // lacking list only on failure, escaped so that each name stays on one line.
    if (a.json) {
        QJsonArray list;
        for (const generate::KindCoverage& k : kinds) list.append(CoverageJson(k, true));
        const QJsonObject root{{QStringLiteral("kinds"), list},
                               {QStringLiteral("all"), CoverageJson(all, false)},
                               {QStringLiteral("failures"), QJsonArray::fromStringList(failures)}};
        std::fputs(QJsonDocument(root).toJson(QJsonDocument::Indented).constData(), stdout);
    } else {
        PrintCoverageTable(kinds, all);
        if (!failures.isEmpty()) {
            Print(stdout, QString());
            for (const QString& failure : failures)
                Print(stdout, QStringLiteral("Failed: ") + failure);
            Print(stdout, QStringLiteral("Lacking a description:"));
            for (const QString& line : lacking)
                Print(stdout, QStringLiteral("  ") + EscapeControls(line));
        }
    }
    // Status 1 when anything failed: the minimum, an empty source under --min, or a required kind.
    return failures.isEmpty() ? 0 : 1;
}

}  // namespace

// Compared as bytes, so only the exact words diff and coverage in the second argument count.
bool IsSubcommand(const std::vector<QByteArray>& raw) {
    return raw.size() > 1 && (raw[1] == "diff" || raw[1] == "coverage");
}

// Call only when IsSubcommand(raw) holds, since raw[1] is read without a check.
int RunSubcommand(const std::vector<QByteArray>& raw) {
    const bool coverage = raw[1] == "coverage";
    // Set before parsing and loading, so that a want of memory anywhere in the subcommand ends
    // with 2.
    SetOutOfMemoryStatus(kUsageStatus);
    Arguments parsed;
    try {
        parsed = Parse(raw, coverage);
    } catch (const UsageError& e) {
        if (e.help) {
            // --help prints the usage on standard output with status 0. A usage error prints its
            // message and the usage on standard error with status 2.
            std::fputs(SubcommandUsage().constData(), stdout);
            return 0;
        }
        Print(stderr, QStringLiteral("velloran-doc: ") + e.message);
        std::fputs(SubcommandUsage().constData(), stderr);
        return kUsageStatus;
    }
    try {
        // A failure after loading, in comparing or printing, is handled like a load failure:
        // status 2, or the out-of-memory end.
        return coverage ? Coverage(parsed) : Diff(parsed);
    } catch (const std::exception& e) {
        if (IsOutOfMemory(std::current_exception())) EndOutOfMemory(std::current_exception());
        Print(stderr, QStringLiteral("velloran-doc: ") + QString::fromStdString(e.what()));
        return kUsageStatus;
    }
}

}  // namespace velloran::cli
