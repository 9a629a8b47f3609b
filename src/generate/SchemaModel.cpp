/*
 * Turns crawled catalogue objects into the plain ObjectModel records that the outputs read, and
 * answers name lookups on the finished model. ObjectModelOf fills the fields that every kind
 * shares and then hands the kind's own facts to a helper (tables, domains, triggers, routines,
 * packages); package members are built through the same helpers as standalone routines.
 * SchemaModel's lookups share one index kept in a mutable shared pointer and rebuilt whenever the
 * number of objects has changed. CrawlSchemaModel drives the crawl, resolving descriptions before
 * each object is converted, and ReadSchemaModel collects its results, in crawl order, into a model
 * alongside the database's name and description.
 */
#include "generate/SchemaModel.h"

#include "catalog/Crawler.h"
#include "catalog/Metadata.h"
#include "catalog/ObjectTree.h"
#include "descriptions/Resolver.h"
#include "generate/HtmlFrame.h"
#include "generate/TypeTexts.h"
#include "generate/code/InterfaceCode.h"

namespace velloran::generate {

// A text with no source maps to an empty Described, with source empty as well.
Described DescribedOf(const catalog::Described& d) {
    switch (d.source) {
        case catalog::TextSource::File:
            return {d.text, kSourceFile};
        case catalog::TextSource::Catalogue:
            return {d.text, kSourceCatalogue};
        case catalog::TextSource::None:
            break;
    }
    return {};
}

namespace {

// Only the description carries a source; note, scope and footnote are copied as they are.
void TextsOf(const catalog::SectionTexts& texts, ObjectModel& object) {
    object.description = DescribedOf(texts.description);
    object.note = texts.note;
    object.scope = texts.scope;
    object.footnote = texts.footnote;
}

// The code maps 2 to "primary key" and 1 to "unique"; any other value, including 0, falls through
// to "secondary".
QString IndexKind(int indexType) {
    switch (indexType) {
        case 2:
            return QStringLiteral("primary key");
        case 1:
            return QStringLiteral("unique");
        default:
            return QStringLiteral("secondary");
    }
}

// Reads the column domains, table triggers and view sources that CrawlSchemaModel switches on in
// the plan. A view's source is set only when the crawl supplied one. A foreign key's column lists
// are paired by position: columns[i] refers to refColumns[i].
void TableOf(const catalog::Relation& relation, ObjectModel& object) {
    object.view = relation.isView;
    if (relation.viewSource) object.source = *relation.viewSource;
    for (const catalog::Index& index : relation.indices) {
        object.indices.push_back({index.facts.name, IndexKind(index.facts.indexType), index.columns,
                                  index.facts.descending, index.facts.active,
                                  index.facts.expression, index.facts.condition,
                                  DescribedOf(index.description)});
    }
    for (const catalog::CheckRow& check : relation.checks)
        object.checks.push_back({check.name, check.source});
    for (const catalog::ForeignKey& key : relation.foreignKeys) {
        ForeignKeyModel model{key.facts.name, {}, key.facts.refTableName, {}};
        for (const catalog::ForeignKeyColumnRow& column : key.columns) {
            model.columns << column.column;
            model.refColumns << column.refColumn;
        }
        object.foreignKeys.push_back(model);
    }
    for (const catalog::Column& column : relation.columns) {
        ColumnModel model;
        model.name = column.facts.name;
        model.type = ColumnTypeText(column.facts);
        model.shortType = DeclaredType(column.facts.type, TypeUse::Diagram);
        // Server-generated domains are named by a counter that differs between copies; in
        // a database with schemas they are the table's schema's (SALES.RDB$12).
        const QString prefix = object.schema + QLatin1Char('.');
        // With schema SALES, domain "SALES.RDB$12" gives own "RDB$12", which is dropped;
        // "SALES.D_MONEY" gives "D_MONEY", which passes the test, but the stored value is still
        // the full "SALES.D_MONEY". Without a schema, the domain is tested as it stands.
        const QString own = object.schema.isEmpty() || !column.domain.startsWith(prefix)
                                ? column.domain
                                : column.domain.mid(prefix.size());
        if (!own.startsWith(QLatin1String("RDB$"))) model.domain = column.domain;
        model.primaryKey = column.primaryKey;
        model.foreignKey = column.foreignKey;
        model.unique = column.unique;
        // A column is NOT NULL exactly when the caAllowNull bit is clear in its attributes.
        model.notNull = (column.facts.attributes & catalog::caAllowNull) == 0;
        model.description = DescribedOf(column.description);
        object.columns.push_back(model);
    }
    // The firing text comes from decoding the stored type number, so it matches the text that
    // TriggerOf gives the trigger's own page.
    for (const catalog::TriggerRow& row : relation.triggers) {
        object.triggers.push_back({row.name,
                                   catalog::FiringText(catalog::DecodeTriggerType(row.type)),
                                   row.position, row.active});
    }
}

void DomainOf(const catalog::DomainRow& row, ObjectModel& object) {
    object.type = DomainTypeText(row);
    // The code treats only a nullFlag of 1 as NOT NULL; any other value leaves notNull false.
    object.notNull = row.nullFlag == 1;
    object.check = StripKeyword(row.validationSource, QStringLiteral("check"));
    object.defaultValue = StripKeyword(row.defaultSource, QStringLiteral("default"));
}

void TriggerOf(const catalog::TriggerRow& row, ObjectModel& object) {
    // A trigger row that was not found leaves every trigger field at its default, for example
    // active true and target empty.
    if (!row.found) return;
    const catalog::TriggerFiring firing = catalog::DecodeTriggerType(row.type);
    // Only table triggers name a table; for database and DDL triggers, table stays empty, as the
    // header says.
    switch (firing.scope) {
        case catalog::TriggerScope::Database:
            object.target = QStringLiteral("database");
            break;
        case catalog::TriggerScope::Ddl:
            object.target = QStringLiteral("DDL");
            break;
        case catalog::TriggerScope::Table:
            object.target = QStringLiteral("table");
            object.table = row.relationName;
            break;
    }
    object.fires = catalog::FiringText(firing);
    object.position = row.position;
    object.active = row.active;
    object.source = row.source;
}

// A stored function, or a routine of a package.
void RoutineOf(const catalog::Routine& routine, ObjectModel& object) {
    const catalog::RoutineRow& facts = routine.facts;
    for (const catalog::Parameter& argument : routine.arguments) {
        // An external function's arguments have no names to describe them by.
        const Described d = facts.legacy ? Described{} : DescribedOf(argument.description);
        object.parameters.push_back({argument.facts.name, ParamKindText(argument.facts.paramType),
                                     ParamTypeText(argument.facts), d});
    }
    if (facts.returns) object.returns = ParamTypeText(*facts.returns);
    // Only functions can be deterministic; a procedure with the flag set still shows false.
    object.deterministic = facts.isFunction && facts.deterministic;
    object.external = facts.legacy;
    object.entryPoint = facts.entryPoint;
    object.module = facts.moduleName;
    object.sqlSecurity = SqlSecurityText(routine.sqlSecurity);
    // A package's body is its owner's; only the header is shown.
    if (facts.packageName.isEmpty() && !facts.legacy) object.source = facts.source;
}

// Members are built with the same TextsOf and RoutineOf as standalone routines, under their bare
// names, and kept in the order package.routines gives them; RoutineOf leaves their source empty
// because packageName is set.
void PackageOf(const catalog::Package& package, ObjectModel& object) {
    object.source = package.facts.headerSource;
    object.sqlSecurity = SqlSecurityText(package.sqlSecurity);
    for (const catalog::Routine& routine : package.routines) {
        ObjectModel member;
        member.kind = routine.facts.isFunction ? ObjectKind::Function : ObjectKind::Procedure;
        member.name = routine.facts.name;
        TextsOf(routine.texts, member);
        RoutineOf(routine, member);
        object.routines.push_back(member);
    }
}

}  // namespace

// Name, schema and texts are set for every kind; the switch then fills only the members of that
// kind. Procedures are filled here instead of through RoutineOf, so returns, external and source
// stay at their defaults for them.
ObjectModel ObjectModelOf(const catalog::Object& crawled) {
    ObjectModel object;
    object.kind = crawled.kind();
    object.name = crawled.shownName();
    object.schema = crawled.schema;
    TextsOf(crawled.texts, object);
    switch (object.kind) {
        case ObjectKind::Domain:
            DomainOf(crawled.as<catalog::Domain>().facts, object);
            break;
        case ObjectKind::Table:
            TableOf(crawled.as<catalog::Relation>(), object);
            object.sqlSecurity = SqlSecurityText(crawled.as<catalog::Relation>().sqlSecurity);
            break;
        case ObjectKind::Procedure:
            for (const catalog::Parameter& p : crawled.as<catalog::Procedure>().parameters) {
                object.parameters.push_back({p.facts.name, ParamKindText(p.facts.paramType),
                                             ParamTypeText(p.facts), DescribedOf(p.description)});
            }
            object.sqlSecurity = SqlSecurityText(crawled.as<catalog::Procedure>().sqlSecurity);
            break;
        case ObjectKind::Generator:
            object.value = crawled.as<catalog::Generator>().value;
            object.start = crawled.as<catalog::Generator>().steps.start;
            object.increment = crawled.as<catalog::Generator>().steps.increment;
            break;
        case ObjectKind::Trigger:
            TriggerOf(crawled.as<catalog::Trigger>().facts, object);
            object.sqlSecurity = SqlSecurityText(crawled.as<catalog::Trigger>().sqlSecurity);
            break;
        case ObjectKind::Function:
            RoutineOf(crawled.as<catalog::Function>().routine, object);
            break;
        case ObjectKind::Package:
            PackageOf(crawled.as<catalog::Package>(), object);
            break;
        case ObjectKind::Exception:
            object.message = crawled.as<catalog::Exception>().facts.message;
            break;
    }
    return object;
}

// Cuts the schema and its dot off the front by length: schema "SALES" with name "SALES.ORDERS"
// gives "ORDERS". The name must begin with the schema and a dot for this to hold.
QString ObjectModel::ownName() const {
    return schema.isEmpty() ? name : name.mid(schema.size() + 1);
}

QString ObjectModel::identifier() const {
    return catalog::QualifiedIdentifier(schema, ownName());
}

// Kinds are tried in kAllKinds order, and each kind tries the exact spelling and then the
// case-folded one before the next kind is tried, so a case-insensitive hit in an earlier kind is
// returned before an exact hit in a later kind.
const ObjectModel* SchemaModel::find(const QString& name) const {
    for (const ObjectKind kind : kAllKinds) {
        if (const ObjectModel* found = find(kind, name)) return found;
    }
    return nullptr;
}

// The cache is kept while objects.size() equals the count it was made for, so changes that keep
// the count reuse the old index. A new index is built whole and only then replaces the old one.
// Only tables feed referencing, with one entry for each foreign key, so a table with two keys to
// the same target appears twice.
const SchemaModel::NameIndex& SchemaModel::index() const {
    if (m_index && m_index->made && m_index->indexed == objects.size()) return *m_index;
    auto index = std::make_shared<NameIndex>();
    for (size_t i = 0; i < objects.size(); ++i) {
        const size_t kind = static_cast<size_t>(objects[i].kind);
        // The first of a name wins, as a scan in order would find it.
        if (!index->exact[kind].contains(objects[i].name))
            index->exact[kind].insert(objects[i].name, i);
        const QString folded = objects[i].name.toCaseFolded();
        if (!index->folded[kind].contains(folded)) index->folded[kind].insert(folded, i);
        if (objects[i].kind != ObjectKind::Table) continue;
        for (const ForeignKeyModel& key : objects[i].foreignKeys)
            index->referencing[key.refTable.toCaseFolded()].push_back(i);
    }
    index->indexed = objects.size();
    index->made = true;
    m_index = std::move(index);
    return *m_index;
}

const ObjectModel* SchemaModel::find(ObjectKind kind, const QString& name) const {
    const NameIndex& names = index();
    const size_t k = static_cast<size_t>(kind);
    // The exact spelling is tried first; only on a miss is the case-folded name tried, which
    // returns the first object of that folded name.
    auto found = names.exact[k].constFind(name);
    if (found == names.exact[k].constEnd()) {
        found = names.folded[k].constFind(name.toCaseFolded());
        if (found == names.folded[k].constEnd()) return nullptr;
    }
    return &objects[found.value()];
}

// Returns an empty vector when no table references the name; otherwise pointers into objects,
// which last only as long as the vector is not changed.
std::vector<const ObjectModel*> SchemaModel::referencing(const QString& table) const {
    std::vector<const ObjectModel*> tables;
    const NameIndex& names = index();
    const auto found = names.referencing.constFind(table.toCaseFolded());
    if (found == names.referencing.constEnd()) return tables;
    for (const size_t i : found.value()) tables.push_back(&objects[i]);
    return tables;
}

// The plan from the tree is widened with the facts that TableOf reads, and member descriptions
// follow ctx.fda. Each object has its descriptions resolved before conversion and is handed to add
// as soon as it is converted, so the whole catalogue need not be held; progress, when given,
// receives the count done so far and the plan's total.
void CrawlSchemaModel(const DocContext& ctx, const catalog::ObjectTree& tree,
                      const std::function<void(ObjectModel&& object)>& add,
                      const Progress& progress) {
    catalog::CrawlPlan plan = CheckedPlan(tree);
    plan.columnDomains = true;
    plan.tableTriggers = true;
    plan.viewSources = true;
    plan.memberDescriptions = ctx.fda;
    const descriptions::Resolver resolver(ctx.descriptions, ctx.dl, ctx.fda);
    const int total = plan.total();
    int done = 0;
    catalog::Crawl(ctx.catalog, plan, [&](catalog::Object&& object) {
        resolver.resolve(object);
        add(ObjectModelOf(object));
        if (progress) progress(++done, total);
    });
}

// Only the database name and description are filled here; the other DatabaseFacts are left at
// their defaults for the caller. Room is reserved for the checked count, and objects are appended
// in the order the crawl delivers them.
SchemaModel ReadSchemaModel(const DocContext& ctx, const catalog::ObjectTree& tree,
                            const Progress& progress) {
    SchemaModel model;
    model.database.name = DatabaseFileBase(ctx.options.databaseField);
    catalog::Database database{ctx.catalog.databaseDescription(), {}};
    descriptions::Resolver(ctx.descriptions, ctx.dl, ctx.fda).resolve(database);
    model.database.description = DescribedOf(database.description);
    model.objects.reserve(static_cast<size_t>(CheckedObjectCount(tree)));
    CrawlSchemaModel(
        ctx, tree, [&model](ObjectModel&& object) { model.objects.push_back(std::move(object)); },
        progress);
    return model;
}

}  // namespace velloran::generate
