#include "generate/SchemaModel.h"

#include "catalog/Metadata.h"
#include "catalog/ObjectKinds.h"
#include "catalog/ObjectTree.h"
#include "descriptions/DescriptionList.h"
#include "descriptions/DescriptionsFile.h"
#include "generate/DomainDoc.h"
#include "generate/HtmlFrame.h"
#include "generate/InterfaceCode.h"
#include "generate/MemberDescription.h"
#include "generate/ProcedureDoc.h"
#include "generate/TableDoc.h"

namespace velloran::generate {

namespace {

QString FileValue(const DocContext& ctx, const QString& section, const QString& key) {
    return descriptions::ReadTemplateValue(ctx.descriptions, section, key, QString());
}

descriptions::DescribedKind DescribedKindOf(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Domain:
            return descriptions::DescribedKind::Domain;
        case ObjectKind::Procedure:
            return descriptions::DescribedKind::Procedure;
        case ObjectKind::Generator:
            return descriptions::DescribedKind::Generator;
        case ObjectKind::Trigger:
            return descriptions::DescribedKind::Trigger;
        case ObjectKind::Function:
            return descriptions::DescribedKind::Function;
        case ObjectKind::Package:
            return descriptions::DescribedKind::Package;
        case ObjectKind::Exception:
            return descriptions::DescribedKind::Exception;
        case ObjectKind::Table:
            break;
    }
    return descriptions::DescribedKind::Relation;
}

// The object description rule of the run, keeping the source.
Described ObjectDescribed(const DocContext& ctx, ObjectKind kind, const QString& name) {
    const QString fromFile = FileValue(ctx, name, QStringLiteral("_Description"));
    if (!fromFile.isEmpty()) return {fromFile, kSourceFile};
    const QString fromList = ctx.dl.find(DescribedKindOf(kind), name).value_or(QString());
    if (!fromList.isEmpty()) return {fromList, kSourceCatalogue};
    return {};
}

// The member description rule of the run, keeping the source.
Described MemberDescribed(const DocContext& ctx, MemberKind kind, const QString& object,
                          const QString& member) {
    const QString fromFile = FileValue(ctx, object, member);
    if (!fromFile.isEmpty()) return {fromFile, kSourceFile};
    if (!ctx.fda) return {};
    const QString fromCatalogue =
        CatalogMemberDescription(ctx.catalog, ctx.dl, kind, object, member);
    if (!fromCatalogue.isEmpty()) return {fromCatalogue, kSourceCatalogue};
    return {};
}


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

void ReadTable(const DocContext& ctx, ObjectModel& object) {
    catalog::CatalogReader& db = ctx.catalog;
    const QStringList keyColumns = db.primaryKeyColumns(object.name);
    QStringList uniqueColumns, foreignColumns;
    for (const catalog::IndexRow& row : db.indices(object.name)) {
        IndexModel index{row.name, IndexKind(row.indexType),
                         db.indexColumns(row.name, row.tableName)};
        if (row.indexType == 1) uniqueColumns << index.columns;
        object.indices.push_back(index);
    }
    for (const catalog::ForeignKeyRow& row : db.foreignKeys(object.name)) {
        ForeignKeyModel key{row.name, {}, row.refTableName, {}};
        for (const catalog::ForeignKeyColumnRow& column :
             db.foreignKeyColumns(row.name, row.tableName)) {
            key.columns << column.column;
            key.refColumns << column.refColumn;
        }
        foreignColumns << key.columns;
        object.foreignKeys.push_back(key);
    }
    for (const catalog::ColumnRow& row : db.tableColumns(object.name)) {
        ColumnModel column;
        column.name = row.name;
        column.type = ColumnTypeText(row);
        column.domain = db.columnDomain(object.name, row.name);
        // Server-generated domains are named by a counter that differs between copies.
        if (column.domain.startsWith(QLatin1String("RDB$"))) column.domain.clear();
        column.primaryKey = catalog::IdentifiersName(keyColumns, row.name);
        column.foreignKey = foreignColumns.contains(row.name);
        column.unique = uniqueColumns.contains(row.name);
        column.notNull = (row.attributes & catalog::caAllowNull) == 0;
        column.description = MemberDescribed(ctx, MemberKind::Column, object.name, row.name);
        object.columns.push_back(column);
    }
}

void ReadProcedure(const DocContext& ctx, ObjectModel& object) {
    for (const catalog::ParamRow& row : ctx.catalog.procedureParams(object.name)) {
        object.parameters.push_back(
            {row.name, ParamKindText(row.paramType), ParamTypeText(row),
             MemberDescribed(ctx, MemberKind::Parameter, object.name, row.name)});
    }
}

void ReadDomain(const DocContext& ctx, ObjectModel& object) {
    const catalog::DomainRow row = ctx.catalog.domain(object.name);
    object.type = DomainTypeText(row);
    object.notNull = row.nullFlag == 1;
    object.check = StripKeyword(row.validationSource, QStringLiteral("check"));
    object.defaultValue = StripKeyword(row.defaultSource, QStringLiteral("default"));
}

// A routine argument's description rule of the run (ArgumentDescription), keeping
// the source.
Described ArgumentDescribed(const DocContext& ctx, const QString& section,
                            const catalog::ArgumentRow& argument) {
    const QString fromFile = FileValue(ctx, section, argument.param.name);
    if (!fromFile.isEmpty()) return {fromFile, kSourceFile};
    if (!ctx.fda) return {};
    const QString fromCatalogue = argument.description.value_or(QString());
    if (!fromCatalogue.isEmpty()) return {fromCatalogue, kSourceCatalogue};
    return {};
}

void ReadTexts(const DocContext& ctx, const QString& section, ObjectModel& object) {
    object.note = FileValue(ctx, section, QStringLiteral("_Note"));
    object.scope = FileValue(ctx, section, QStringLiteral("_Scope"));
    object.footnote = FileValue(ctx, section, QStringLiteral("_FootNote"));
}

void ReadTableTriggers(const DocContext& ctx, ObjectModel& object) {
    for (const catalog::TriggerRow& row : ctx.catalog.tableTriggers(object.name)) {
        object.triggers.push_back({row.name, catalog::FiringText(catalog::DecodeTriggerType(row.type)),
                                   row.position, row.active});
    }
}

void ReadTriggerObject(const DocContext& ctx, ObjectModel& object) {
    const catalog::TriggerRow row = ctx.catalog.trigger(object.name);
    if (!row.found) return;
    const catalog::TriggerFiring firing = catalog::DecodeTriggerType(row.type);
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

// A stored function, or a routine of a package (section "PACKAGE.ROUTINE").
void ReadRoutine(const DocContext& ctx, const catalog::RoutineRow& routine, const QString& section,
                 ObjectModel& object) {
    for (const catalog::ArgumentRow& argument : routine.arguments) {
        // An external function's arguments have no names to describe them by.
        const Described d = routine.legacy ? Described{} : ArgumentDescribed(ctx, section, argument);
        object.parameters.push_back(
            {argument.param.name, ParamKindText(argument.param.paramType),
             ParamTypeText(argument.param), d});
    }
    if (routine.returns) object.returns = ParamTypeText(*routine.returns);
    object.deterministic = routine.isFunction && routine.deterministic;
    object.external = routine.legacy;
    object.entryPoint = routine.entryPoint;
    object.module = routine.moduleName;
    // A package's body is its owner's; only the header is shown.
    if (routine.packageName.isEmpty() && !routine.legacy) object.source = routine.source;
}

void ReadPackageObject(const DocContext& ctx, ObjectModel& object) {
    const catalog::PackageRow package = ctx.catalog.package(object.name);
    object.source = package.headerSource;
    for (const catalog::PackagedRoutine& entry : package.routines) {
        const catalog::RoutineRow routine =
            ctx.catalog.routine(object.name, entry.name, entry.isFunction);
        const QString section = object.name + QLatin1Char('.') + entry.name;
        ObjectModel member;
        member.kind = entry.isFunction ? ObjectKind::Function : ObjectKind::Procedure;
        member.name = entry.name;
        const QString fromFile = FileValue(ctx, section, QStringLiteral("_Description"));
        const QString fromList =
            ctx.dl.find(descriptions::DescribedKind::PackagedRoutine, section).value_or(QString());
        member.description = !fromFile.isEmpty()   ? Described{fromFile, kSourceFile}
                             : !fromList.isEmpty() ? Described{fromList, kSourceCatalogue}
                                                   : Described{};
        ReadTexts(ctx, section, member);
        ReadRoutine(ctx, routine, section, member);
        object.routines.push_back(member);
    }
}

ObjectModel ReadObject(const DocContext& ctx, ObjectKind kind, const QString& name) {
    ObjectModel object;
    object.kind = kind;
    object.name = name;
    object.description = ObjectDescribed(ctx, kind, name);
    ReadTexts(ctx, name, object);
    switch (kind) {
        case ObjectKind::Domain:
            ReadDomain(ctx, object);
            break;
        case ObjectKind::Table:
            ReadTable(ctx, object);
            ReadTableTriggers(ctx, object);
            break;
        case ObjectKind::Procedure:
            ReadProcedure(ctx, object);
            break;
        case ObjectKind::Generator:
            object.value = ctx.catalog.generatorValue(name);
            break;
        case ObjectKind::Trigger:
            ReadTriggerObject(ctx, object);
            break;
        case ObjectKind::Function:
            ReadRoutine(ctx, ctx.catalog.routine(QString(), name, true), name, object);
            break;
        case ObjectKind::Package:
            ReadPackageObject(ctx, object);
            break;
        case ObjectKind::Exception:
            object.message = ctx.catalog.exception(name).message;
            break;
    }
    return object;
}

}  // namespace

const ObjectModel* SchemaModel::find(const QString& name) const {
    for (const ObjectKind kind : kAllKinds) {
        if (const ObjectModel* found = find(kind, name)) return found;
    }
    return nullptr;
}

const ObjectModel* SchemaModel::find(ObjectKind kind, const QString& name) const {
    const ObjectModel* folded = nullptr;
    for (const ObjectModel& object : objects) {
        if (object.kind != kind) continue;
        if (object.name == name) return &object;
        if (!folded && object.name.compare(name, Qt::CaseInsensitive) == 0) folded = &object;
    }
    return folded;
}

QString KindWord(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Domain:
            return QStringLiteral("domain");
        case ObjectKind::Table:
            return QStringLiteral("table");
        case ObjectKind::Procedure:
            return QStringLiteral("procedure");
        case ObjectKind::Generator:
            return QStringLiteral("generator");
        case ObjectKind::Trigger:
            return QStringLiteral("trigger");
        case ObjectKind::Function:
            return QStringLiteral("function");
        case ObjectKind::Package:
            return QStringLiteral("package");
        case ObjectKind::Exception:
            return QStringLiteral("exception");
    }
    return QString();
}

const QString& KindGroupWord(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Domain:
            return catalog::kGroupDomains;
        case ObjectKind::Table:
            return catalog::kGroupTables;
        case ObjectKind::Procedure:
            return catalog::kGroupProcedures;
        case ObjectKind::Trigger:
            return catalog::kGroupTriggers;
        case ObjectKind::Function:
            return catalog::kGroupFunctions;
        case ObjectKind::Package:
            return catalog::kGroupPackages;
        case ObjectKind::Exception:
            return catalog::kGroupExceptions;
        case ObjectKind::Generator:
            break;
    }
    return catalog::kGroupGenerators;
}

std::optional<ObjectKind> KindFromWord(const QString& word) {
    for (const ObjectKind kind : kAllKinds) {
        if (KindWord(kind) == word) return kind;
    }
    return std::nullopt;
}

SchemaModel ReadSchemaModel(const DocContext& ctx, const catalog::ObjectTree& tree,
                            const Progress& progress) {
    SchemaModel model;
    model.database.name = DatabaseFileBase(ctx.options.databaseField);
    const int total = CheckedObjectCount(tree);
    int done = 0;
    for (const ObjectKind kind : kAllKinds) {
        for (const QString& name : CheckedChildren(tree, KindGroupWord(kind))) {
            model.objects.push_back(ReadObject(ctx, kind, name));
            ++done;
            if (progress) progress(done, total);
        }
    }
    return model;
}

}  // namespace velloran::generate
