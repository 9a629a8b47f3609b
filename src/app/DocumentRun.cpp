/*
 * Makes the window's worker jobs as closures that hold copies of the shared session, options and
 * result holders. The Create, Connect and Export jobs call RunController::checkpoint between
 * steps, where a Cancel takes effect, and report for progress. Once a Create is done,
 * FillPanesInTurn hands its texts to the panes on the window's thread through a PaneFill that owns
 * itself: each step holds a shared pointer to it, either in a zero timer or in the current pane's
 * filled connection.
 */
#include "app/DocumentRun.h"

#include "app/DatabaseDetails.h"
#include "app/OutputPane.h"
#include "app/RunController.h"
#include "catalog/ObjectCatalog.h"
#include "session/DocumentationSession.h"
#include "session/FolderLock.h"
#include "session/ModelFiles.h"
#include "session/TextFiles.h"

#include <QFileInfo>
#include <QTimer>

namespace velloran::app {
namespace {

// No LF follows the last line; an empty list gives empty bytes.
QByteArray JoinUtf8(const QStringList& lines) {
    return lines.join(QLatin1Char('\n')).toUtf8();
}

// Each pane's "filled" starts the next; the connection keeps the fill alive.
struct PaneFill : std::enable_shared_from_this<PaneFill> {
    QObject* context = nullptr;
    // Checked before each pane; once it is false the fill stops and then is never called.
    std::function<bool()> wanted;
    std::vector<PaneText> panes;
    size_t next = 0;
    std::function<void()> then;
    // The link to the current pane's filled signal; advance cuts it first, so a later filled from
    // that pane cannot move the fill on twice.
    QMetaObject::Connection connection;

    void advance() {
        // Disconnecting destroys the lambda that may hold the last reference, so this local keeps
        // the object alive until advance returns.
        const std::shared_ptr<PaneFill> self = shared_from_this();
        QObject::disconnect(connection);
        if (!wanted()) return;
        if (next == panes.size()) return then();
        const PaneText pane = panes[next];
        ++next;
        // A pane that takes its finished document at once is followed in the next event-loop turn
        // by a zero timer; otherwise the pane fills in steps and its filled signal calls advance.
        if (pane.document && pane.pane->showDocument(*pane.document)) {
            QTimer::singleShot(0, context, [self] { self->advance(); });
            return;
        }
        connection =
            QObject::connect(pane.pane, &OutputPane::filled, context, [self] { self->advance(); });
        pane.pane->fillInSteps(pane.text);
    }
};

}  // namespace

// Only html is marked; cancelled after 3 of 10 objects appends "<!-- Cancelled after 3 of 10
// objects: this document is incomplete. -->".
void CreatedTexts::markIncomplete(bool cancelled) {
    html += QStringLiteral("\n<!-- %1 after %2 of %3 objects: this document is incomplete. -->")
                .arg(cancelled ? QStringLiteral("Cancelled") : QStringLiteral("Failed"))
                .arg(done)
                .arg(total)
                .toUtf8();
}

std::function<void()> ConnectJob(Session previous, Session next,
                                 catalog::ConnectionParams params, QString descriptionsPath,
                                 std::shared_ptr<int> dialect) {
    // mutable because params.dialect is changed in the lambda's own copy when the database's
    // dialect differs.
    return [previous, next, params, descriptionsPath, dialect]() mutable {
        previous.reset();
        next->connect(params);
        // The database's own dialect, not the field's, reads its SQL as it was written.
        const int own = catalog::ReadDatabaseInfo(next->connection()).dialect;
        *dialect = own;
        // own is stored even when 0; a reconnect happens only for a known dialect that differs,
        // e.g. a field of 1 and a database of 3 closes, checks for Cancel and connects again with
        // 3.
        if (own > 0 && own != params.dialect) {
            params.dialect = uint8_t(own);
            next->close();
            RunController::checkpoint();
            next->connect(params);
        }
        RunController::checkpoint();
        RunController::report(0, 0, QString());  // the server answers: the wait starts over
        next->refresh(descriptionsPath);
    };
}

std::function<void()> DocumentJob(Session session, generate::RunOptions options,
                                  QStringList names, std::shared_ptr<CreatedTexts> texts) {
    return [session, options, names, texts] {
        generate::MemorySink out;
        // Copies whatever lines the sink holds so far, which is why it runs both before a rethrow
        // and after success.
        const auto keepPanes = [&out, &texts] {
            const generate::Outputs& lines = out.lines();
            texts->html = JoinUtf8(lines.html);
            texts->descriptions = JoinUtf8(lines.descriptions);
            texts->code = JoinUtf8(lines.code);
            texts->sql = JoinUtf8(lines.sql);
        };
        try {
            // names.value gives an empty name past the list's end, such as after the last object.
            RunController::report(0, int(names.size()), names.value(0));
            session->document(options, out, [&names, &texts](int done, int total) {
                texts->done = done;
                // Between objects: the place where a Cancel takes effect.
                RunController::checkpoint();
                RunController::report(done, total, names.value(done));
            });
        } catch (...) {
            keepPanes();
            throw;
        }
        // done takes the value of total, so a complete run counts every object as written.
        texts->done = texts->total;
        keepPanes();
        texts->preview = PreviewPage::prepare(texts->html);
        // A document that cannot be made leaves its pane to be filled in steps.
        const std::pair<const std::shared_ptr<PaneDocument>&, const QByteArray&> documents[] = {
            {texts->htmlDocument, texts->html},
            {texts->descriptionsDocument, texts->descriptions},
            {texts->codeDocument, texts->code},
            {texts->sqlDocument, texts->sql}};
        // Null documents are skipped; finish runs only when add returned true.
        for (const auto& [document, text] : documents)
            if (document) document->add(text) && document->finish();
    };
}

std::function<void()> InformationJob(Session session, catalog::ConnectionParams params,
                                     std::shared_ptr<QString> text) {
    return [session, params, text] {
        // With a session its open connection is used; without one a connection is attached for
        // this call only and ends with the lambda.
        if (session) {
            *text = DatabaseDetailsText(session->connection());
            return;
        }
        catalog::FirebirdConnection db;
        db.attach(params);
        *text = DatabaseDetailsText(db);
    };
}

std::function<void()> ExportJob(Session session, const generate::ModelFormat* format,
                                generate::RunOptions options, QString target) {
    return [session, format, options, target] {
        // A folder format writes into target itself, created first; a file format locks the folder
        // that holds the target file.
        const QString folder = format->writesFolder() ? target : QFileInfo(target).path();
        if (format->writesFolder()) session::MakeFolder(folder);
        // A folder another run is writing fails at once: the window never waits for it.
        const session::FolderLock lock(folder, std::chrono::milliseconds(0));
        session::SaveModelFormat(*session, *format, options, target, [](int done, int total) {
            RunController::checkpoint();
            RunController::report(done, total, QString());
        });
    };
}

void FillPanesInTurn(QObject* context, std::vector<PaneText> panes, std::function<bool()> wanted,
                     std::function<void()> then) {
    // make_shared is needed because advance calls shared_from_this.
    auto fill = std::make_shared<PaneFill>();
    fill->context = context;
    fill->wanted = std::move(wanted);
    fill->panes = std::move(panes);
    fill->then = std::move(then);
    fill->advance();
}

}  // namespace velloran::app
