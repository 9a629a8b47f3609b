/*
 * Holds one database attachment and the state listed from it. That state covers the object tree
 * with its check states, the catalogue's description list, whether descriptions are available
 * (m_fda), the domain count (m_fdc) and the optional descriptions file. connect attaches and
 * probes; refresh then reopens the file and rebuilds the tree and the list. Runs such as document,
 * crawlModel and schemaModel each build their own catalogue reader over the same attachment, and
 * document and crawlModel each work on a copy of the list. The user's ticks outlive a re-listing,
 * and through takeTicksFrom a new session, but only while the database stays the same.
 */
#include "session/DocumentationSession.h"

#include "catalog/Kinds.h"
#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "catalog/ObjectCatalog.h"
#include "descriptions/Markup.h"
#include "descriptions/Resolver.h"
#include "generate/TypeTexts.h"
#include "generate/code/InterfaceCode.h"

#include <system_error>
#include <thread>

namespace velloran::session {

namespace {

// Any _Checked value other than "0" counts as checked; the comparison ignores case. A section
// without the key reads as "0", so it is unchecked.
bool CheckedInFile(const descriptions::DescriptionsFile* file, const QString& name) {
    const QString checked = descriptions::ReadTemplateValue(file, name, QStringLiteral("_Checked"),
                                                            QStringLiteral("0"));
    return checked.compare(QLatin1String("0"), Qt::CaseInsensitive) != 0;
}

}  // namespace

DocumentationSession::DocumentationSession() = default;
DocumentationSession::~DocumentationSession() = default;

void DocumentationSession::connect(const catalog::ConnectionParams& params) {
    // Connecting to a different database drops the kept ticks; reconnecting to the same database
    // keeps them.
    if (params.database != m_database) m_keepChecks = false;
    m_database = params.database;
    m_db.attach(params);
    // If the probe throws, the attachment is detached before the error is rethrown, so a failed
    // connect leaves the session detached.
    try {
        m_fda = catalog::ProbeDescriptions(m_db);
    } catch (...) {
        m_db.detach();
        throw;
    }
}

void DocumentationSession::refresh(const QString& descriptionsPath) {
    m_lastRun.reset();  // read from the catalogue before this one
    // An empty path leaves the session with no descriptions file.
    m_file.reset();
    if (!descriptionsPath.isEmpty()) m_file = descriptions::OpenDescriptionsFile(descriptionsPath);
    // The user's ticks since the last listing outweigh the file's flags.
    const QHash<QPair<int, QString>, bool> kept = ticks();
    m_tree.clear();
    m_dl.clear();
    // As the run's reader names them, so that the tree and the run agree on every section.
    m_namesakes = catalog::MakeFirebirdCatalogReader(m_db)->routineNamesakes();
    int domains = 0;
    catalog::ListObjects(m_db, m_fda, [&](catalog::Kind kind, const auto& objects) {
        const QString& word = catalog::GroupWord(kind);
        const int group = m_tree.addGroup(kind, word);
        for (const catalog::ListedObject& object : objects) {
            const QString shown = catalog::QualifiedName(object.schema, object.name);
            const QString section = sectionOf(kind, shown);
            // Keyed by the kind as an int and the shown, schema-qualified name, as ticks() stores
            // them.
            const auto was = kept.constFind({static_cast<int>(kind), shown});
            // A tick the user set wins; only objects without one take the file's _Checked flag.
            const bool checked =
                was != kept.constEnd() ? was.value() : CheckedInFile(m_file.get(), section);
            const int node = m_tree.addObject(group, {object.schema, object.name},
                                              checked ? catalog::kChecked : catalog::kUnchecked);
            // A package's routines: documented with it, so without a box of their own.
            for (const catalog::ListedObject& member : object.members)
                m_tree.addChild(node, member.name, catalog::kNoCheckBox);
        }
        // The caption carries the count and a trailing space, as in "Tables (12) ".
        m_tree.setCaption(group, QStringLiteral("%1 (%2) ").arg(word).arg(objects.size()));
        m_tree.updateGroupState(group);
        const bool isDomains = kind == catalog::Kind::Domain;
        if (isDomains) domains = static_cast<int>(objects.size());
        // Without descriptions, this kind adds only tree nodes and m_dl stays empty. The return
        // ends the callback for this kind only.
        if (!m_fda) return;
        // Domains keep an entry even without a description; the other kinds only with one.
        const descriptions::DescribedKind described = catalog::FactsOf(kind).described;
        for (const catalog::ListedObject& object : objects) {
            if (isDomains || object.description.isValid())
                m_dl.add(described, catalog::QualifiedName(object.schema, object.name),
                         descriptions::CatalogueMarkup(object.description.toString()));
        }
        for (const catalog::ListedObject& object : objects) {
            for (const catalog::ListedObject& member : object.members) {
                if (member.description.isValid())
                    m_dl.add(descriptions::DescribedKind::PackagedRoutine, member.name,
                             descriptions::CatalogueMarkup(member.description.toString()));
            }
        }
    });
    // Stays 0 when no Domain kind is listed.
    m_fdc = domains;
    // From now on the tree itself holds the ticks, so the ones carried over from another session
    // are cleared.
    m_keepChecks = true;
    m_ticks.clear();
}

void DocumentationSession::takeTicksFrom(const DocumentationSession& previous) {
    m_database = previous.m_database;
    m_ticks = previous.ticks();
    m_keepChecks = previous.m_keepChecks;
}

// Returns nothing while ticks are not kept. Before any listing (an empty tree), it hands on the
// ticks taken from a previous session. After a listing, it reads every object's check state from
// the tree.
QHash<QPair<int, QString>, bool> DocumentationSession::ticks() const {
    if (!m_keepChecks) return {};
    if (m_tree.nodeCount() == 0) return m_ticks;
    QHash<QPair<int, QString>, bool> ticks;
    for (int group : m_tree.groups()) {
        for (int child : m_tree.node(group).children)
            ticks.insert({static_cast<int>(m_tree.node(child).kind), m_tree.node(child).caption},
                         m_tree.node(child).state == catalog::kChecked);
    }
    return ticks;
}

void DocumentationSession::open(const catalog::ConnectionParams& params,
                                const QString& descriptionsPath) {
    connect(params);
    refresh(descriptionsPath);
}

void DocumentationSession::close() {
    m_db.detach();
}

void DocumentationSession::selectAll() {
    m_tree.checkObjects([](int) { return true; });
}

void DocumentationSession::selectChecked() {
    m_tree.checkObjects(
        [this](int node) { return CheckedInFile(m_file.get(), descriptionsSection(node)); });
}

// Returns the names that match no object. The check itself compares each object's caption with the
// names, ignoring case.
QStringList DocumentationSession::selectNamed(const QStringList& names) {
    QStringList unknown;
    for (const QString& name : names) {
        if (m_tree.findObjects(name).empty()) unknown << name;
    }
    m_tree.checkObjects(
        [&](int node) { return names.contains(m_tree.node(node).caption, Qt::CaseInsensitive); });
    return unknown;
}

std::vector<descriptions::SectionCheck> DocumentationSession::checkStates() const {
    std::vector<descriptions::SectionCheck> checks;
    for (int group : m_tree.groups()) {
        for (int child : m_tree.node(group).children)
            checks.push_back({descriptionsSection(child), m_tree.node(child).state == catalog::kChecked});
    }
    return checks;
}

// Out-of-range nodes and group nodes have no description and yield an empty string.
QString DocumentationSession::objectDescription(int node) const {
    if (node < 0 || node >= m_tree.nodeCount() || m_tree.isGroup(node)) return QString();
    const catalog::ObjectTree::Node& object = m_tree.node(node);
    // A packaged routine hangs under its package, not under a group.
    const descriptions::DescribedKind kind = m_tree.isGroup(object.parent)
                                                 ? catalog::FactsOf(object.kind).described
                                                 : descriptions::DescribedKind::PackagedRoutine;
    return descriptions::ObjectDescription(m_file.get(), m_dl, kind, object.caption,
                                           descriptionsSection(node));
}

// A function's section name depends on whether its name has a routine namesake; every other kind
// uses the name as it stands.
QString DocumentationSession::sectionOf(catalog::Kind kind, const QString& name) const {
    return kind == catalog::Kind::Function
               ? catalog::FunctionSection(name, m_namesakes.contains(name))
               : name;
}

QString DocumentationSession::descriptionsSection(int node) const {
    if (node < 0 || node >= m_tree.nodeCount() || m_tree.isGroup(node)) return QString();
    const catalog::ObjectTree::Node& object = m_tree.node(node);
    // A packaged routine's section is its caption.
    if (!m_tree.isGroup(object.parent)) return object.caption;  // a packaged routine
    return sectionOf(object.kind, object.caption);
}

struct DocumentationSession::RunCaches {
    std::unique_ptr<catalog::CatalogReader> reader;
    descriptions::DescriptionList dl;
};

void DocumentationSession::document(const generate::RunOptions& options, generate::OutputSink& sink,
                                    const generate::Progress& progress, AfterRun after) {
    // The previous run's reader and list are released before the new reader is made.
    m_lastRun.reset();
    auto run = std::make_unique<RunCaches>();
    run->reader = catalog::MakeFirebirdCatalogReader(m_db);
    // The run caches member descriptions in its own copy of the list.
    run->dl = m_dl;
    const generate::DocContext ctx{*run->reader, m_file.get(), run->dl, m_fda, m_fdc, options};
    generate::RunGeneration(ctx, m_tree, sink, progress);
    std::thread closing;
    // After the run with AfterRun::Close, the reader stops and the detach runs on another thread,
    // so the sink's commit overlaps with it. If that thread cannot start, the session closes on
    // this thread instead.
    if (after == AfterRun::Close) {
        run->reader->stopReading();
        try {
            closing = std::thread([this] { close(); });
        } catch (const std::system_error&) {
            close();
        }
    }
    // Joins the closing thread at scope exit, also when commit throws. Destroying a joinable
    // std::thread would call std::terminate.
    struct Join {
        std::thread& thread;
        ~Join() {
            if (thread.joinable()) thread.join();
        }
    } join{closing};
    sink.commit();
    // The reader and the list copy stay alive until the next run or refresh.
    m_lastRun = std::move(run);
}

generate::DatabaseFacts DocumentationSession::databaseFacts(const generate::RunOptions& options) {
    generate::DatabaseFacts facts;
    facts.name = generate::DatabaseFileBase(options.databaseField);
    const catalog::DatabaseInfo info = catalog::ReadDatabaseInfo(m_db);
    facts.charset = info.charset.trimmed();
    // Dialect, ODS and page size are filled in only when the monitoring read succeeded; otherwise
    // they keep their defaults.
    if (info.monitoringRead) {
        facts.dialect = info.dialect;
        facts.ods = QStringLiteral("%1.%2").arg(info.odsMajor).arg(info.odsMinor);
        facts.pageSize = info.pageSize;
    }
    const auto reader = catalog::MakeFirebirdCatalogReader(m_db);
    catalog::Database database{reader->databaseDescription(), {}};
    // The database's own description is resolved like an object's, from the file and the catalogue
    // list.
    descriptions::Resolver(m_file.get(), m_dl, m_fda).resolve(database);
    facts.description = generate::DescribedOf(database.description);
    facts.sqlSecurity = generate::SqlSecurityText(reader->databaseSqlSecurity());
    return facts;
}

void DocumentationSession::crawlModel(const generate::RunOptions& options,
                                      const std::function<void(generate::ObjectModel&&)>& add,
                                      const generate::Progress& progress) {
    auto reader = catalog::MakeFirebirdCatalogReader(m_db);
    // Works on a copy of the list, as document does, so m_dl is left unchanged.
    descriptions::DescriptionList dl = m_dl;
    const generate::DocContext ctx{*reader, m_file.get(), dl, m_fda, m_fdc, options};
    generate::CrawlSchemaModel(ctx, m_tree, add, progress);
}

generate::SchemaModel DocumentationSession::schemaModel(const generate::RunOptions& options,
                                                        const generate::Progress& progress) {
    generate::SchemaModel model;
    model.database = databaseFacts(options);
    // Reserves room for the checked objects, since the crawl adds one model per object it finds.
    model.objects.reserve(static_cast<size_t>(checkedObjectCount()));
    crawlModel(
        options,
        [&model](generate::ObjectModel&& object) { model.objects.push_back(std::move(object)); },
        progress);
    return model;
}

}  // namespace velloran::session
