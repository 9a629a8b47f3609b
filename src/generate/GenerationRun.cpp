#include "generate/GenerationRun.h"

#include "catalog/Crawler.h"
#include "catalog/ObjectTree.h"
#include "descriptions/Resolver.h"
#include "generate/RenderContext.h"
#include "generate/TypeTexts.h"
#include "generate/code/InterfaceCode.h"
#include "generate/comments/CommentScriptRenderer.h"
#include "generate/descriptions/DescriptionsRenderer.h"
#include "generate/html/HtmlRenderer.h"
#include "generate/html/HtmlWriter.h"
#include "generate/html/KindBlocks.h"

#include <utility>

namespace velloran::generate {

namespace {

using Renderer = void (*)(const RenderContext&, const catalog::Object&, QStringList&);

// The four texts: each one renderer writing one line list.
const std::pair<Renderer, QStringList Outputs::*> kRenderers[] = {
    {RenderHtml, &Outputs::html},
    {RenderDescriptions, &Outputs::descriptions},
    {RenderComments, &Outputs::sql},
    {RenderInterfaceCode, &Outputs::code},
};

RenderContext MakeRenderContext(const DocContext& ctx, const catalog::CrawlPlan& plan,
                                const catalog::ObjectTree* tree) {
    RenderContext render{ctx.options, ctx.fdc, {}, {}, {}};
    for (size_t k = 0; k < plan.names.size(); ++k) {
        for (const QString& name : plan.names[k]) render.documented[k].insert(name);
    }
    // A package's routines hang under it in the tree, named PACKAGE.ROUTINE.
    const int packages =
        tree ? tree->FindGroupNode(catalog::GroupWord(catalog::Kind::Package), true) : -1;
    if (packages >= 0) {
        for (const int package : tree->node(packages).children) {
            if (tree->node(package).state != catalog::kChecked) continue;
            for (const int routine : tree->node(package).children)
                render.routineSections.insert(tree->node(routine).caption);
        }
    }
    render.interfaceNames = InterfaceIdentifiers(plan.of(catalog::Kind::Table));
    render.reservedWords = ctx.catalog.reservedWords();
    return render;
}

}  // namespace

void RenderObject(const RenderContext& ctx, const catalog::Object& object, Outputs& out) {
    for (const auto& [render, lines] : kRenderers) render(ctx, object, out.*lines);
}

QStringList CheckedChildren(const catalog::ObjectTree& tree, catalog::Kind kind) {
    QStringList names;
    const int group = tree.groupOf(kind);
    if (group < 0) return names;
    for (const int child : tree.node(group).children) {
        if (tree.node(child).state == catalog::kChecked) names << tree.node(child).caption;
    }
    return names;
}

int CheckedObjectCount(const catalog::ObjectTree& tree) {
    return static_cast<int>(CheckedObjectNames(tree).size());
}

QStringList CheckedObjectNames(const catalog::ObjectTree& tree) {
    QStringList names;
    for (const catalog::Kind kind : catalog::kKinds) names += CheckedChildren(tree, kind);
    return names;
}

namespace {

// Gives the plan the schema and name of each object of the tree's group that it shows
// qualified, checked or not.
void AddIds(catalog::CrawlPlan& plan, const catalog::ObjectTree& tree, catalog::Kind kind) {
    const int group = tree.groupOf(kind);
    if (group < 0) return;
    for (const int child : tree.node(group).children) {
        const catalog::ObjectTree::Node& node = tree.node(child);
        if (!node.id.schema.isEmpty())
            plan.ids[static_cast<size_t>(kind)].insert(node.caption, node.id);
    }
}

}  // namespace

catalog::CrawlPlan CheckedPlan(const catalog::ObjectTree& tree) {
    catalog::CrawlPlan plan;
    for (const catalog::Kind kind : catalog::kKinds) {
        plan.of(kind) = CheckedChildren(tree, kind);
        AddIds(plan, tree, kind);
    }
    return plan;
}

namespace {

// What the four texts read beyond the objects' own facts under ctx's switches.
catalog::CrawlPlan WithNeedsOfFourTexts(const DocContext& ctx, catalog::CrawlPlan plan) {
    plan.columnDomains = ctx.fdc > 0 && ctx.options.includeDomains;
    plan.tableTriggers = ctx.options.includeSources;
    plan.viewSources = ctx.options.includeSources;
    plan.memberDescriptions = ctx.fda;
    return plan;
}

}  // namespace

catalog::CrawlPlan DocumentPlan(const DocContext& ctx, const catalog::ObjectTree& tree) {
    return WithNeedsOfFourTexts(ctx, CheckedPlan(tree));
}

void RunGeneration(const DocContext& ctx, const catalog::ObjectTree& tree, OutputSink& sink,
                   const Progress& progress) {
    const catalog::CrawlPlan plan = DocumentPlan(ctx, tree);
    // The renderers see what the run documents, to link only to sections it writes.
    const RenderContext render = MakeRenderContext(ctx, plan, &tree);
    const descriptions::Resolver resolver(ctx.descriptions, ctx.dl, ctx.fda);
    Outputs& out = sink.lines();
    out.descriptions << QStringLiteral("; use \\n for line break")
                     << QStringLiteral("; use @@name@@ for hypertext link") << QString();
    // The script is UTF-8. isql takes SET NAMES only at its next CONNECT, so under a plain
    // "isql -i SCRIPT DB" (attached before this line) the _UTF8 literals keep every character.
    out.sql << QStringLiteral("SET NAMES UTF8;");
    out.code << QStringLiteral("type");
    OpenDocument(out.html, ctx.options.cssLines);
    // Read before the crawl, which then has the connection to itself.
    catalog::Database database{ctx.catalog.databaseDescription(), {}};
    resolver.resolve(database);
    RenderDatabaseHtml(render, database, out.html);
    RenderDatabaseComment(database, out.sql);
    AddDatabaseFacts(out.html, SqlSecurityText(ctx.catalog.databaseSqlSecurity()));
    QStringList indexKeys;  // for the database's section, which closes the descriptions
    const int total = plan.total();
    int done = 0;
    catalog::Crawl(ctx.catalog, plan, [&](catalog::Object&& object) {
        resolver.resolve(object);
        RenderObject(render, object, out);
        AddIndexKeys(object, indexKeys);
        sink.flush();
        ++done;
        if (progress) progress(done, total);
    });
    RenderDatabaseSection(database, indexKeys, out.descriptions);
    CloseDocument(out.html);
    sink.flush();
}

void DocumentObject(const DocContext& ctx, catalog::Kind kind, const QString& name, Outputs& out) {
    catalog::CrawlPlan one{};
    one.of(kind) = QStringList{name};
    if (ctx.tree) AddIds(one, *ctx.tree, kind);
    const catalog::CrawlPlan plan = WithNeedsOfFourTexts(ctx, std::move(one));
    RenderContext render{ctx.options, ctx.fdc, {}, {}, {}};
    if (ctx.tree) render = MakeRenderContext(ctx, CheckedPlan(*ctx.tree), ctx.tree);
    render.reservedWords = ctx.catalog.reservedWords();
    catalog::Object object = catalog::ReadObject(ctx.catalog, plan, kind, name);
    descriptions::Resolver(ctx.descriptions, ctx.dl, ctx.fda).resolve(object);
    RenderObject(render, object, out);
}

}  // namespace velloran::generate
