/*
 * Finds where a descriptions file and the database catalogue disagree on descriptions, and writes
 * the file's texts into the catalogue. CompareDescriptions crawls every object the session's tree
 * lists. It resolves each object twice, once with the file and once from the catalogue alone, and
 * compares the two texts target by target. ApplyDescriptions runs the resulting COMMENT ON
 * statements in one transaction and then re-lists the session. Each statement's literal is plain
 * ASCII, so the connection's character set does not change what gets stored.
 */
#include "session/DescriptionChanges.h"

#include "catalog/Crawler.h"
#include "catalog/FirebirdError.h"
#include "catalog/Metadata.h"
#include "catalog/Model.h"
#include "descriptions/Markup.h"
#include "descriptions/Resolver.h"
#include "generate/comments/CommentScriptRenderer.h"
#include "session/DocumentationSession.h"

#include <QHash>

namespace velloran::session {

namespace {

// Firebird's "no permission for ... access to ..." error.
constexpr long kNoPrivilege = 335544352;

// Pure ASCII text becomes a quoted literal with each quote doubled: it's becomes 'it''s'. Any
// other text becomes its UTF-8 bytes as an upper-case hex literal with the _UTF8 introducer: é
// becomes _UTF8 x'C3A9'.
QString AsciiLiteral(const QString& text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) return QLatin1Char('\'') + QString(text).replace("'", "''") + QLatin1Char('\'');
    return QStringLiteral("_UTF8 x'%1'").arg(QString::fromLatin1(text.toUtf8().toHex().toUpper()));
}

// Puts each listed object's caption under the kind of its group; fda turns on member descriptions
// in the crawl.
catalog::CrawlPlan EveryListedObject(const catalog::ObjectTree& tree, bool fda) {
    catalog::CrawlPlan plan;
    for (int group : tree.groups()) {
        for (int child : tree.node(group).children)
            plan.of(tree.node(group).kind) << tree.node(child).caption;
    }
    plan.memberDescriptions = fda;
    return plan;
}

}  // namespace

QString DescriptionChange::statement() const {
    return QStringLiteral("COMMENT ON %1 IS %2").arg(target, AsciiLiteral(wanted));
}

std::vector<DescriptionChange> CompareDescriptions(DocumentationSession& session,
                                                   const QString& path) {
    const auto file = descriptions::OpenDescriptionsFile(path);
    if (!file)
        throw Error(QStringLiteral("The descriptions file \"%1\" does not exist.").arg(path));
    const auto reader = catalog::MakeFirebirdCatalogReader(session.connection());
    const descriptions::DescriptionList& dl = session.catalogDescriptions();
    const bool fda = session.descriptionsAvailable();
    const descriptions::Resolver withFile(file.get(), dl, fda);
    const descriptions::Resolver catalogueOnly(nullptr, dl, fda);
    std::vector<DescriptionChange> changes;
    // The targets are run as COMMENT ON statements: names quoted as that server reads them.
    const catalog::ReservedWords words = reader->reservedWords();
    catalog::Crawl(*reader, EveryListedObject(session.tree(), fda), [&](catalog::Object&& object) {
        // The copy is taken before either resolve, so both resolutions start from the same crawled
        // object.
        catalog::Object fromFile = object;
        withFile.resolve(fromFile);
        catalogueOnly.resolve(object);
        // Holds the catalogue's text for each target. A target with no entry reads as empty below,
        // so a file text for an undescribed object counts as a change with an empty stored text.
        QHash<QString, QString> stored;
        generate::ForEachComment(
            object,
            [&](const QString& target, const catalog::Described& d) {
                stored.insert(target, descriptions::DescriptionText(d.text));
            },
            words);
        generate::ForEachComment(
            fromFile,
            [&](const QString& target, const catalog::Described& d) {
                // Only texts that came from the file are compared, so no statement re-stores text
                // the file does not give.
                if (d.source != catalog::TextSource::File) return;
                const QString wanted = descriptions::DescriptionText(d.text);
                const QString was = stored.value(target);
                if (wanted != was) changes.push_back({target, was, wanted});
            },
            words);
    });
    return changes;
}

void ApplyDescriptions(DocumentationSession& session, const std::vector<DescriptionChange>& changes,
                       const QString& path) {
    // Without changes, no transaction runs and the session is not refreshed.
    if (changes.empty()) return;
    QStringList statements;
    for (const DescriptionChange& change : changes) statements << change.statement();
    try {
        session.connection().executeInOneTransaction(statements);
    } catch (const catalog::FirebirdError& e) {
        const auto& codes = e.codes();
        // The missing-privilege code gets its own message naming the connecting user; every other
        // server error gets the general message.
        if (std::find(codes.begin(), codes.end(), kNoPrivilege) != codes.end())
            throw Error(QStringLiteral("User %1 may not change the descriptions of this database "
                                       "(it takes the owner of the objects or a user with ALTER "
                                       "rights); nothing was changed.\n%2")
                            .arg(session.connection().params().userName, e.message()));
        throw Error(QStringLiteral("The descriptions were not applied; nothing was changed.\n%1")
                        .arg(e.message()));
    }
    // Runs only after the transaction succeeded; both error paths throw before this line.
    session.refresh(path);
}

}  // namespace velloran::session
