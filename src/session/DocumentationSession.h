#pragma once

#include "catalog/ConnectionParams.h"
#include "catalog/FirebirdConnection.h"
#include "catalog/ObjectTree.h"
#include "descriptions/DescriptionList.h"
#include "descriptions/DescriptionsFile.h"
#include "descriptions/DescriptionsMerge.h"
#include "generate/GenerationRun.h"
#include "generate/SchemaModel.h"

#include <QSet>
#include <QStringList>
#include <memory>

namespace velloran::session {

// DocumentationSession is what one connection produces and every front end
// documents through: the attachment, whether the catalogue carries descriptions
// (FDA), the object tree with its check states, the catalogue descriptions (`dl`),
// the open descriptions file and the number of user domains (FDC).
class DocumentationSession {
public:
    DocumentationSession();
    ~DocumentationSession();
    DocumentationSession(const DocumentationSession&) = delete;
    DocumentationSession& operator=(const DocumentationSession&) = delete;

    // Attaches and decides FDA; the attachment is closed again when that fails. Another
    // database than the last one's drops the ticks that refresh keeps.
    void connect(const catalog::ConnectionParams& params);
    // Opens the descriptions file (none for an empty path or a missing file; one that
    // cannot be read throws with the reason) and lists the catalogue's
    // objects with check states from the file's "_Checked" values, except for objects a
    // former listing of the same database held: they keep their state. On a failure the
    // tree keeps the kinds listed before it.
    void refresh(const QString& descriptionsPath);
    // connect, then refresh.
    void open(const catalog::ConnectionParams& params, const QString& descriptionsPath);
    void close();
    bool isOpen() const { return m_db.isOpen(); }

    // Selections; each sets the object nodes and recomputes the groups.
    void selectAll();
    // The check states of the descriptions file, as after listing.
    void selectChecked();
    // Checks the objects named (without regard to case), unchecks the others and
    // returns the names that match no object.
    QStringList selectNamed(const QStringList& names);
    // Takes over the ticks of the session before, for a connect to the same database.
    void takeTicksFrom(const DocumentationSession& previous);
    // Checks the objects of one group that pick(node) takes, unchecks the others.
    void checkGroup(int group, const std::function<bool(int node)>& pick) {
        m_tree.checkGroup(group, pick);
    }
    // Flips one node as a click on its box does.
    void toggle(int node) { m_tree.ToggleNodeCheck(node); }
    int checkedObjectCount() const { return generate::CheckedObjectCount(m_tree); }
    // Every object of the tree (packaged routines aside) with its section and check state.
    std::vector<descriptions::SectionCheck> checkStates() const;

    // Documents the checked objects into sink and commits it. On a failure the
    // exception propagates, nothing is committed and the sink keeps what was written.
    // With AfterRun::Close the connection is closed once the run has read the catalogue,
    // while the sink commits: for a program that ends after the run (each step some 30 ms
    // at 5,000 tables). A run that fails leaves it open.
    enum class AfterRun { KeepOpen, Close };
    void document(const generate::RunOptions& options, generate::OutputSink& sink,
                  const generate::Progress& progress = {}, AfterRun after = AfterRun::KeepOpen);

    // Reads the checked objects into the model the Markdown, JSON, diff and coverage
    // outputs render, with the database facts. Failures propagate.
    generate::SchemaModel schemaModel(const generate::RunOptions& options,
                                      const generate::Progress& progress = {});
    // The database's facts as the model states them.
    generate::DatabaseFacts databaseFacts(const generate::RunOptions& options);
    // Reads the checked objects as schemaModel does, handing each to add as it is read
    // instead of keeping them.
    void crawlModel(const generate::RunOptions& options,
                    const std::function<void(generate::ObjectModel&&)>& add,
                    const generate::Progress& progress = {});

    catalog::FirebirdConnection& connection() { return m_db; }
    const catalog::ObjectTree& tree() const { return m_tree; }
    const descriptions::DescriptionList& catalogDescriptions() const { return m_dl; }
    // The description of an object node by the object description rule (the file's,
    // else the catalogue's of that kind of object); empty for a group or no node.
    QString objectDescription(int node) const;
    const descriptions::DescriptionsFile* descriptionsFile() const { return m_file.get(); }
    // The descriptions file's section of an object node: its name, but FUNCTION NAME for a
    // stored function that a procedure's name shares (catalog::FunctionSection); empty for a
    // group or no node.
    QString descriptionsSection(int node) const;
    bool descriptionsAvailable() const { return m_fda; }
    int domainCount() const { return m_fdc; }

private:
    catalog::FirebirdConnection m_db;
    QString m_database;        // of the last connect
    bool m_keepChecks = false;  // the tree lists m_database's objects
    QHash<QPair<int, QString>, bool> m_ticks;  // by kind and name, while the tree is empty
    QHash<QPair<int, QString>, bool> ticks() const;
    bool m_fda = false;
    catalog::ObjectTree m_tree;
    descriptions::DescriptionList m_dl;
    std::unique_ptr<descriptions::DescriptionsFile> m_file;
    int m_fdc = 0;
    QSet<QString> m_namesakes;  // names a procedure and a function share, for their sections

    // The descriptions file's section of an object of that kind.
    QString sectionOf(catalog::Kind kind, const QString& name) const;
    // What the last run read and cached, freed when the next run or refresh starts or the
    // session ends rather than at the end of the run: at 5,000 tables that took 50 ms,
    // which a program that ends after the run need not spend.
    struct RunCaches;
    std::unique_ptr<RunCaches> m_lastRun;
};

}  // namespace velloran::session
