#pragma once

#include "generate/DocContext.h"
#include "generate/Outputs.h"

#include "catalog/Kinds.h"

#include <functional>

namespace velloran::catalog {
class ObjectTree;
struct CrawlPlan;
}  // namespace velloran::catalog

namespace velloran::generate {

// Called after each documented object with (done, total).
using Progress = std::function<void(int done, int total)>;

// The checked children of the kind's group, in tree order (none when the group is missing).
QStringList CheckedChildren(const catalog::ObjectTree& tree, catalog::Kind kind);

// Number of checked objects (object nodes only) that a run would document.
int CheckedObjectCount(const catalog::ObjectTree& tree);
// The names of those objects in the order the run documents them.
QStringList CheckedObjectNames(const catalog::ObjectTree& tree);

// The checked objects of the tree by kind, in tree order, with nothing else to read.
catalog::CrawlPlan CheckedPlan(const catalog::ObjectTree& tree);
// The checked objects and what the four texts need of them under ctx's switches.
catalog::CrawlPlan DocumentPlan(const DocContext& ctx, const catalog::ObjectTree& tree);

// RunGeneration opens the four texts, documents the checked objects of tree group
// by group (domains, tables, procedures, generators, triggers, functions, packages,
// exceptions) and closes the HTML, writing to sink (flushed after every object; not
// committed). The database's own description opens the HTML and the comment script; with
// the descriptions of indices it closes the descriptions text in a section of its own. On a failure
// the exception propagates and the sink keeps everything written and not yet flushed.
void RunGeneration(const DocContext& ctx, const catalog::ObjectTree& tree, OutputSink& sink,
                   const Progress& progress = {});

// Writes one object's part of the four texts, read alone through ctx (links go to the
// objects checked in ctx.tree, none without one).
void DocumentObject(const DocContext& ctx, catalog::Kind kind, const QString& name, Outputs& out);

}  // namespace velloran::generate
