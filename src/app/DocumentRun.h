#pragma once

#include "app/PreviewPage.h"
#include "catalog/ConnectionParams.h"
#include "generate/GenerationRun.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace velloran::session {
class DocumentationSession;
}
namespace velloran::generate {
struct ModelFormat;
}

namespace velloran::app {

class OutputPane;
class PaneDocument;

// The window's jobs: each runs on a RunController worker, touches nothing of the window and
// keeps alive what it uses, so that a job given up can run on after the window has gone.

// What a Create hands to the window: the four panes' texts as the editors take them and the
// document as the preview loads it, all made on the worker, so that the window's thread only
// passes bytes on. done: objects written of total.
struct CreatedTexts {
    QByteArray html, descriptions, code, sql;  // lines joined by LF
    // The same four as the panes' editor documents (given empty, filled after a complete run).
    std::shared_ptr<PaneDocument> htmlDocument, descriptionsDocument, codeDocument, sqlDocument;
    PreviewPage::Prepared preview;
    int done = 0, total = 0;
    // Ends a document that stopped part way with a comment that says so.
    void markIncomplete(bool cancelled);
};

using Session = std::shared_ptr<session::DocumentationSession>;

// Closes `previous` (a server that went away may hold that), connects `next` in the database's
// own dialect (put into *dialect) and lists its objects with the descriptions file.
std::function<void()> ConnectJob(Session previous, Session next,
                                 catalog::ConnectionParams params, QString descriptionsPath,
                                 std::shared_ptr<int> dialect);
// Documents the checked objects (named in order) into texts; what was written before a
// failure or a Cancel stays in them.
std::function<void()> DocumentJob(Session session, generate::RunOptions options,
                                  QStringList names, std::shared_ptr<CreatedTexts> texts);
// The Database Information text of the session's database or, without a session, of the one
// params name through a short connection.
std::function<void()> InformationJob(Session session, catalog::ConnectionParams params,
                                     std::shared_ptr<QString> text);
// Saves the checked objects in format at target under the folder's lock.
std::function<void()> ExportJob(Session session, const generate::ModelFormat* format,
                                generate::RunOptions options, QString target);

// A pane's new text: its finished document if there is one, else the text in steps.
struct PaneText {
    OutputPane* pane = nullptr;
    QByteArray text;
    std::shared_ptr<PaneDocument> document;
};

// Fills the panes one after the other, one a turn of the event loop (a text in steps), while
// wanted() holds, then calls then.
void FillPanesInTurn(QObject* context, std::vector<PaneText> panes, std::function<bool()> wanted,
                     std::function<void()> then);

}  // namespace velloran::app
