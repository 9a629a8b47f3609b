#include "cli/DocsCommands.h"

#include "catalog/ConnectionParams.h"
#include "common/Error.h"
#include "generate/Coverage.h"
#include "generate/SchemaDiff.h"
#include "generate/SchemaJson.h"
#include "session/DocumentationSession.h"
#include "session/ModelFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>

namespace velloran::cli {

namespace {

const char kSubcommandUsage[] =
    "usage: velloran-doc diff OLD NEW [connection options] [--new-OPTION VALUE ...]\n"
    "       velloran-doc coverage SOURCE [connection options] [--json] [--min PERCENT]\n"
    "                    [--require KIND,...]\n"
    "OLD, NEW and SOURCE are each a schema.json file or a database. The connection\n"
    "options (--server, --user, --dialect, --charset, --descriptions) apply to every\n"
    "database given; --new-server, --new-user, --new-dialect, --new-charset and\n"
    "--new-descriptions replace them for NEW. Every object of a database is read.\n"
    "diff exits 0 when equal, 1 when different, 2 on usage errors or when a side\n"
    "cannot be read. coverage exits 1 when below --min or when a kind of --require\n"
    "lacks a description. Kinds: Domains, Tables, Columns, Stored Procedures,\n"
    "Parameters, Generators (singular and any letter case also do).\n";

constexpr int kUsageStatus = 2;

struct UsageError {
    QString message;
    bool help = false;  // asked for with --help: usage on standard output, status 0
};

void Print(std::FILE* to, const QString& text) {
    std::fputs(text.toUtf8().constData(), to);
    std::fputc('\n', to);
}

// Where one model comes from: a schema.json file or a database with its options.
struct Source {
    QString path, server, user, charset, dialect, descriptions;
};

bool IsSchemaJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // A database file begins with binary page headers, a JSON document with "{".
    return file.read(64).trimmed().startsWith('{');
}

generate::SchemaModel LoadModel(const Source& s) {
    if (IsSchemaJson(s.path)) {
        QFile file(s.path);
        if (!file.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Cannot read \"%1\". %2").arg(s.path, file.errorString()));
        try {
            return generate::SchemaFromJson(file.readAll());
        } catch (const Error& e) {
            throw Error(s.path + QStringLiteral(": ") + e.message());
        }
    }
    if (!s.descriptions.isEmpty() && !QFileInfo::exists(s.descriptions))
        throw Error(QStringLiteral("Descriptions file \"%1\" not found.").arg(s.descriptions));
    const QByteArray envPassword = qgetenv("ISC_PASSWORD");
    const QString password = envPassword.isEmpty() ? catalog::DefaultPassword()
                                                   : QString::fromLocal8Bit(envPassword);
    session::DocumentationSession doc;
    doc.connect(catalog::SetConnectionParams(catalog::DatabaseString(s.server, s.path), s.user,
                                             catalog::DialectFromText(s.dialect), s.charset,
                                             password));
    doc.refresh(s.descriptions);
    doc.selectAll();
    generate::RunOptions run;
    run.databaseField = s.path;
    return doc.schemaModel(run);
}

// Parsed subcommand arguments: positional sources and the options of both sides.
struct Arguments {
    QStringList positional;
    Source common, newSide;
    QStringList newSet;  // option names given with --new-
    bool json = false;
    double min = -1;
    QStringList require;
};

Arguments Parse(const QStringList& args, bool coverage) {
    Arguments a;
    a.common.user = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    a.common.charset = QStringLiteral("UTF8");
    a.common.dialect = QStringLiteral("3");
    QString* const commonFields[] = {&a.common.server, &a.common.user, &a.common.dialect,
                                     &a.common.charset, &a.common.descriptions};
    QString* const newFields[] = {&a.newSide.server, &a.newSide.user, &a.newSide.dialect,
                                  &a.newSide.charset, &a.newSide.descriptions};
    const QStringList names = {"server", "user", "dialect", "charset", "descriptions"};
    for (int i = 2; i < args.size(); ++i) {
        const QString& arg = args[i];
        auto next = [&]() -> QString {
            if (i + 1 >= args.size()) throw UsageError{arg + QStringLiteral(" needs a value")};
            return args[++i];
        };
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            throw UsageError{QString(), true};
        if (!arg.startsWith(QLatin1String("--"))) {
            a.positional << arg;
            continue;
        }
        const bool isNew = !coverage && arg.startsWith(QLatin1String("--new-"));
        const int field = names.indexOf(arg.mid(isNew ? 6 : 2));
        if (field >= 0) {
            *(isNew ? newFields : commonFields)[field] = next();
            if (isNew) a.newSet << names[field];
        } else if (coverage && arg == QLatin1String("--json")) {
            a.json = true;
        } else if (coverage && arg == QLatin1String("--min")) {
            bool ok = false;
            a.min = next().toDouble(&ok);
            if (!ok || a.min < 0 || a.min > 100)
                throw UsageError{QStringLiteral("--min takes a percentage from 0 to 100")};
        } else if (coverage && arg == QLatin1String("--require")) {
            for (const QString& word : next().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const std::optional<QString> kind = generate::CoverageKindName(word);
                if (!kind) throw UsageError{QStringLiteral("unknown kind ") + word.trimmed()};
                a.require << *kind;
            }
        } else {
            throw UsageError{QStringLiteral("unknown option ") + arg};
        }
    }
    for (const Source* s : {&a.common}) {
        if (s->dialect != QLatin1String("1") && s->dialect != QLatin1String("3"))
            throw UsageError{QStringLiteral("--dialect must be 1 or 3")};
    }
    for (int f = 0; f < names.size(); ++f) {
        if (!a.newSet.contains(names[f])) *newFields[f] = *commonFields[f];
    }
    if (a.newSide.dialect != QLatin1String("1") && a.newSide.dialect != QLatin1String("3"))
        throw UsageError{QStringLiteral("--new-dialect must be 1 or 3")};
    const int wanted = coverage ? 1 : 2;
    if (a.positional.size() != wanted) {
        throw UsageError{coverage ? QStringLiteral("coverage needs one SOURCE")
                                  : QStringLiteral("diff needs OLD and NEW")};
    }
    return a;
}

int Diff(const Arguments& a) {
    Source oldSide = a.common, newSide = a.newSide;
    oldSide.path = a.positional[0];
    newSide.path = a.positional[1];
    generate::SchemaModel before, after;
    try {
        before = LoadModel(oldSide);
        after = LoadModel(newSide);
    } catch (const std::exception& e) {
        Print(stderr, QStringLiteral("velloran-doc: ") + QString::fromStdString(e.what()));
        return kUsageStatus;
    }
    const QStringList lines = generate::DiffSchemas(before, after);
    for (const QString& line : lines) Print(stdout, line);
    return lines.isEmpty() ? 0 : 1;
}

QString Percent(double value) {
    return QString::number(value, 'f', 1) + QLatin1Char('%');
}

void PrintCoverageTable(const std::vector<generate::KindCoverage>& kinds,
                        const generate::KindCoverage& all) {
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
    row(all);
}

QJsonObject CoverageJson(const generate::KindCoverage& k, bool withMissing) {
    QJsonObject json{{QStringLiteral("kind"), k.kind},
                     {QStringLiteral("described"), k.described},
                     {QStringLiteral("total"), k.total},
                     {QStringLiteral("percent"), std::round(k.percent() * 10) / 10}};
    if (withMissing) json.insert(QStringLiteral("missing"), QJsonArray::fromStringList(k.missing));
    return json;
}

int Coverage(const Arguments& a) {
    Source source = a.common;
    source.path = a.positional[0];
    generate::SchemaModel model;
    try {
        model = LoadModel(source);
    } catch (const std::exception& e) {
        Print(stderr, QStringLiteral("velloran-doc: ") + QString::fromStdString(e.what()));
        return kUsageStatus;
    }
    const std::vector<generate::KindCoverage> kinds = generate::ComputeCoverage(model);
    const generate::KindCoverage all = generate::TotalCoverage(kinds);

    QStringList failures;
    bool listAll = false;
    if (a.min >= 0 && all.percent() < a.min) {
        failures << QStringLiteral("coverage %1 is below %2").arg(Percent(all.percent()),
                                                                  Percent(a.min));
        listAll = true;
    }
    QStringList lacking;
    for (const generate::KindCoverage& k : kinds) {
        if (!listAll && !a.require.contains(k.kind)) continue;
        if (a.require.contains(k.kind) && !k.missing.isEmpty())
            failures << QStringLiteral("%1 lack descriptions").arg(k.kind);
        for (const QString& name : k.missing) lacking << k.kind + QStringLiteral(": ") + name;
    }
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
            for (const QString& failure : failures) Print(stdout, QStringLiteral("Failed: ") + failure);
            Print(stdout, QStringLiteral("Lacking a description:"));
            for (const QString& line : lacking) Print(stdout, QStringLiteral("  ") + line);
        }
    }
    return failures.isEmpty() ? 0 : 1;
}

}  // namespace

bool IsModelFormat(const QString& format) {
    return format == QLatin1String("markdown") || format == QLatin1String("json");
}

void WriteModelFormat(const QString& format, session::DocumentationSession& doc,
                      const generate::RunOptions& options, const QString& dir,
                      const generate::Progress& progress) {
    if (format == QLatin1String("json"))
        session::SaveSchemaJson(doc, options, QDir(dir).filePath(QStringLiteral("schema.json")),
                                progress);
    else
        session::SaveMarkdownFolder(doc, options, dir, progress);
}

bool IsSubcommand(const QStringList& args) {
    return args.size() > 1 &&
           (args[1] == QLatin1String("diff") || args[1] == QLatin1String("coverage"));
}

int RunSubcommand(const QStringList& args) {
    const bool coverage = args[1] == QLatin1String("coverage");
    Arguments parsed;
    try {
        parsed = Parse(args, coverage);
    } catch (const UsageError& e) {
        if (e.help) {
            std::fputs(kSubcommandUsage, stdout);
            return 0;
        }
        Print(stderr, QStringLiteral("velloran-doc: ") + e.message);
        std::fputs(kSubcommandUsage, stderr);
        return kUsageStatus;
    }
    try {
        return coverage ? Coverage(parsed) : Diff(parsed);
    } catch (const std::exception& e) {
        Print(stderr, QStringLiteral("velloran-doc: ") + QString::fromStdString(e.what()));
        return kUsageStatus;
    }
}

}  // namespace velloran::cli
