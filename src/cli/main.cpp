// velloran-doc: documents a Firebird database from the command line.

#include "catalog/ConnectionParams.h"
#include "catalog/FirebirdConnection.h"
#include "catalog/Metadata.h"
#include "catalog/ObjectCatalog.h"
#include "descriptions/DescriptionList.h"
#include "descriptions/DescriptionsFile.h"
#include "generate/GenerationRun.h"
#include "generate/HtmlFrame.h"
#include "generate/InterfaceCode.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace velloran;

const char kUsage[] =
    "usage: velloran-doc --database PATH [--server HOST] [--user NAME] [--dialect 1|3]\n"
    "                    [--charset NAME] [--descriptions FILE.ini] [--css FILE.css]\n"
    "                    [--domains] [--indices]\n"
    "                    (--all | --checked | --object NAME ...) --output DIR\n"
    "       velloran-doc --database PATH [connection options] --info\n"
    "       velloran-doc --database PATH [connection options] --list\n"
    "The password comes from the environment variable ISC_PASSWORD, else the\n"
    "program's default password setting.\n";

enum class Mode { None, Info, List, All, Checked, Objects };

struct Options {
    QString database, server, descriptions, css, output;
    QString user;
    QString charset = QStringLiteral("UTF8");
    QString dialect = QStringLiteral("3");
    bool domains = false;
    bool indices = false;
    Mode mode = Mode::None;
    QStringList objects;
};

struct UsageError {
    QString message;
};

void SetMode(Options& o, Mode m) {
    if (o.mode != Mode::None && o.mode != m)
        throw UsageError{
            QStringLiteral("choose one of --all, --checked, --object, --info, --list")};
    o.mode = m;
}

Options Parse(const QStringList& args) {
    Options o;
    o.user = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto next = [&]() -> QString {
            if (i + 1 >= args.size()) throw UsageError{a + QStringLiteral(" needs a value")};
            return args[++i];
        };
        if (a == "--database")
            o.database = next();
        else if (a == "--server")
            o.server = next();
        else if (a == "--user")
            o.user = next();
        else if (a == "--dialect")
            o.dialect = next();
        else if (a == "--charset")
            o.charset = next();
        else if (a == "--descriptions")
            o.descriptions = next();
        else if (a == "--css")
            o.css = next();
        else if (a == "--output")
            o.output = next();
        else if (a == "--domains")
            o.domains = true;
        else if (a == "--indices")
            o.indices = true;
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
            o.objects << next();
        } else if (a == "--help" || a == "-h") {
            throw UsageError{};
        } else {
            throw UsageError{QStringLiteral("unknown option ") + a};
        }
    }
    if (o.database.isEmpty()) throw UsageError{QStringLiteral("--database is required")};
    if (o.dialect != "1" && o.dialect != "3")
        throw UsageError{QStringLiteral("--dialect must be 1 or 3")};
    if (o.mode == Mode::None) throw UsageError{QStringLiteral("nothing to do: choose a mode")};
    const bool documents =
        o.mode == Mode::All || o.mode == Mode::Checked || o.mode == Mode::Objects;
    if (documents && o.output.isEmpty()) throw UsageError{QStringLiteral("--output is required")};
    if (o.mode == Mode::Checked && o.descriptions.isEmpty())
        throw UsageError{QStringLiteral("--checked needs --descriptions")};
    return o;
}

void PrintErr(const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
}

void PrintOut(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

// Writes the four texts while the run goes, each through a temporary file that
// replaces the old file only at commit(): lines joined by CR LF, none after the
// last, UTF-8. Without commit() (a failed run) the old files stay untouched.
class StreamedOutputs {
public:
    StreamedOutputs(const QDir& dir, const QString& base) {
        for (const char* extension : {".html", ".ini", ".sql", ".pas"}) {
            auto file = std::make_unique<QSaveFile>(dir.filePath(base + extension));
            // Unbuffered, a write the file system refuses (a full disk) fails at write();
            // buffered, its failure would be lost in commit().
            if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) fail(*file);
            m_files.push_back({std::move(file), true});
        }
    }

    // Moves the lines written so far to the files.
    void drain(generate::Outputs& out) {
        QStringList* lists[] = {&out.html, &out.descriptions, &out.sql, &out.code};
        for (size_t i = 0; i < m_files.size(); ++i) {
            Target& target = m_files[i];
            QByteArray bytes;
            for (const QString& line : *lists[i]) {
                if (!target.first) bytes += "\r\n";
                target.first = false;
                bytes += line.toUtf8();
            }
            if (target.file->write(bytes) != bytes.size()) fail(*target.file);
            lists[i]->clear();
        }
    }

    void commit() {
        for (Target& target : m_files) {
            if (!target.file->commit()) fail(*target.file);
        }
    }

private:
    struct Target {
        std::unique_ptr<QSaveFile> file;
        bool first;  // no line written yet
    };

    [[noreturn]] static void fail(const QSaveFile& file) {
        throw catalog::Error(QStringLiteral("Cannot write file \"%1\". %2")
                                 .arg(file.fileName(), file.errorString()));
    }

    std::vector<Target> m_files;
};

// Sets every object node's state from pick and recomputes the group states.
template <typename Pick>
void CheckObjects(catalog::ObjectTree& tree, Pick pick) {
    for (int g : tree.groups()) {
        const auto& children = tree.node(g).children;
        bool any = false;
        for (int c : children) {
            const bool on = pick(tree.node(c).caption);
            tree.setState(c, on ? catalog::kChecked : catalog::kUnchecked);
            any = any || on;
        }
        if (!children.empty()) tree.setState(g, any ? catalog::kChecked : catalog::kUnchecked);
    }
}

void SelectNamed(catalog::ObjectTree& tree, const QStringList& names) {
    for (const QString& name : names) {
        bool found = false;
        for (int id = 0; id < tree.nodeCount() && !found; ++id)
            found =
                !tree.isGroup(id) && tree.node(id).caption.compare(name, Qt::CaseInsensitive) == 0;
        if (!found) PrintErr(QStringLiteral("velloran-doc: no object named %1").arg(name));
    }
    CheckObjects(
        tree, [&](const QString& caption) { return names.contains(caption, Qt::CaseInsensitive); });
}

int Document(const Options& o, catalog::FirebirdConnection& db) {
    const bool fda = catalog::ProbeDescriptions(db);
    std::unique_ptr<descriptions::DescriptionsFile> file;
    if (!o.descriptions.isEmpty()) {
        if (!QFileInfo::exists(o.descriptions))
            throw catalog::Error(
                QStringLiteral("Descriptions file \"%1\" not found.").arg(o.descriptions));
        file = std::make_unique<descriptions::DescriptionsFile>(o.descriptions);
    }
    QStringList css = generate::DefaultCssLines();
    if (!o.css.isEmpty() && !generate::ReadCssLines(o.css, css))
        throw catalog::Error(QStringLiteral("CSS file \"%1\" cannot be read.").arg(o.css));

    catalog::ObjectTree tree;
    descriptions::DescriptionList dl;
    const int fdc = catalog::ListObjects(db, fda, file.get(), tree, dl);
    if (o.mode == Mode::All) CheckObjects(tree, [](const QString&) { return true; });
    if (o.mode == Mode::Objects) SelectNamed(tree, o.objects);

    if (generate::CheckedObjectCount(tree) == 0) {
        PrintErr(QStringLiteral("Nothing to do. No object checked."));
        return 1;
    }

    auto reader = catalog::MakeFirebirdCatalogReader(db);
    generate::RunInput input;
    input.tree = &tree;
    input.catalog = reader.get();
    input.descriptions = file.get();
    input.dl = &dl;
    input.fda = fda;
    input.fdc = fdc;
    input.includeDomains = o.domains;
    input.includeIndices = o.indices;
    input.databaseField = o.database;
    input.cssLines = css;
    if (isatty(fileno(stderr))) {
        input.progress = [](int done, int total) {
            std::fprintf(stderr, "\rDocumenting %d of %d", done, total);
            if (done == total) std::fputc('\n', stderr);
        };
    }
    if (!QDir().mkpath(o.output))
        throw catalog::Error(QStringLiteral("Cannot create folder \"%1\".").arg(o.output));
    QString base = generate::DatabaseFileBase(o.database);
    if (base.isEmpty()) base = QStringLiteral("database");
    // The texts go to the files as the run goes, so memory holds one object's lines.
    StreamedOutputs files(QDir(o.output), base);
    input.drain = [&files](generate::Outputs& out) { files.drain(out); };
    generate::Outputs out;
    generate::RunGeneration(input, out);
    files.commit();
    return 0;
}

void List(catalog::FirebirdConnection& db) {
    catalog::ObjectTree tree;
    descriptions::DescriptionList dl;
    catalog::ListObjects(db, catalog::ProbeDescriptions(db), nullptr, tree, dl);
    for (int g : tree.groups()) {
        PrintOut(tree.node(g).caption.trimmed());
        for (int c : tree.node(g).children) PrintOut(QStringLiteral("  ") + tree.node(c).caption);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options o;
    try {
        o = Parse(app.arguments());
    } catch (const UsageError& e) {
        if (!e.message.isEmpty()) PrintErr(QStringLiteral("velloran-doc: ") + e.message);
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        const QByteArray envPassword = qgetenv("ISC_PASSWORD");
        const QString password = envPassword.isEmpty() ? catalog::DefaultPassword()
                                                       : QString::fromLocal8Bit(envPassword);
        catalog::FirebirdConnection db;
        db.attach(catalog::SetConnectionParams(catalog::DatabaseString(o.server, o.database),
                                               o.user, catalog::DialectFromText(o.dialect),
                                               o.charset, password));
        switch (o.mode) {
            case Mode::Info:
                PrintOut(catalog::FormatDatabaseInfo(catalog::ReadDatabaseInfo(db))
                             .replace(QLatin1String("\r\n"), QLatin1String("\n")));
                return 0;
            case Mode::List:
                List(db);
                return 0;
            default:
                return Document(o, db);
        }
    } catch (const catalog::Error& e) {
        PrintErr(QStringLiteral("velloran-doc: ") + e.message());
        return 1;
    }
}
