/*
 * Drives a shown PreviewPage and a bare PreviewWebPage through Qt's event loop to check what the
 * preview shows, where it lets navigation go, what it copies and how PreviewDocument cuts a
 * document into parts. documentLines and sectionedDocument build HTML shaped like generated
 * output. evaluate runs a script in the page's application world and spins the event loop until
 * the asynchronous callback answers; bodyText and most checks are built on it. Each fixture test
 * gets a fresh 800x600 shown page from SetUp. Checks follow Preview directly, because Preview is
 * expected to return with the new document in place; loads begun with startPreview are awaited
 * through signals instead.
 */
#include "app/PreviewPage.h"
#include "app/PreviewWebPage.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using velloran::app::PreviewPage;
using velloran::app::PreviewWebPage;

namespace {

// Lines shaped like a generated document: the page frame and one titled block per name.
QStringList documentLines(const QStringList& anchorNames, int paragraphsPerBlock,
                          const QString& extra = QString()) {
    QStringList lines = {
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"><html><head>",
        "<title>Structure</title>",
        "<style type=\"text/css\"><!--",
        "h3 { color: navy; }",
        "--> </style>",
        "</head><body>",
        "",
        "<p>Database documentation</p>",
    };
    // The header lines come first, then the extra markup, so links or scripts a test adds sit
    // before every titled block; an empty extra still adds one blank line.
    lines << extra;
    for (const QString& name : anchorNames) {
        // The name is both anchor name and heading text, so document.anchors holds one entry per
        // name, in order, and tests can count anchor indices from 0: {"COUNTRY", "EMPLOYEE"} gives
        // anchors 0 and 1.
        lines << QStringLiteral("<h3 class=\"\"><a name=\"%1\">%1</a></h3>").arg(name);
        for (int i = 0; i < paragraphsPerBlock; ++i) {
            // More paragraphs per block make each block taller, which is what lets a scroll to a
            // later anchor move the view at all.
            lines << QStringLiteral("<p>Column %1 of %2</p>").arg(i).arg(name);
        }
    }
    // The closing marker lets tests check that the whole document, not just its start, was shown
    // or copied.
    lines << "<p>END OF DOCUMENT</p>"
          << "</body></html>";
    return lines;
}

// A busy machine may need seconds to lay out the large document before it answers.
constexpr int kAnswerWaitMs = 30000;

// Runs a check against the shown document, as the page's own helpers do.
QVariant evaluate(PreviewPage& preview, const QString& script) {
    // The flag and value live in a shared pair captured by value, so a callback arriving after the
    // wait has given up still writes to live memory rather than to this function's finished frame.
    auto result = std::make_shared<std::pair<bool, QVariant>>();
    // The result comes back only through the callback, after this call has returned, so the answer
    // has to be waited for below.
    preview.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                  [result](const QVariant& value) {
                                      result->first = true;
                                      result->second = value;
                                  });
    // qWaitFor keeps the event loop running, which the engine needs to deliver the answer; on a
    // timeout the test is marked failed but carries on with an empty QVariant, so the caller's
    // comparison fails too instead of hanging.
    if (!QTest::qWaitFor([&result] { return result->first; }, kAnswerWaitMs)) {
        ADD_FAILURE() << "no answer from the page to: " << script.toStdString();
    }
    return result->second;
}

QString bodyText(PreviewPage& preview) {
    // innerText gives the rendered text, not markup; before a body exists the script answers an
    // empty string instead of raising an error.
    return evaluate(preview, QStringLiteral("document.body ? document.body.innerText : ''"))
        .toString();
}

class PreviewPageTest : public ::testing::Test {
protected:
    // The page is shown at a fixed size so layout, and with it scroll positions and anchor tops,
    // is the same in every run; the unique_ptr destroys it after each test.
    void SetUp() override {
        preview = std::make_unique<PreviewPage>();
        preview->resize(800, 600);
        preview->show();
    }

    std::unique_ptr<PreviewPage> preview;
};

// While a document is on its way the page says so, never showing the previous one;
// the new document replaces the text, small or too large for a direct load.
TEST_F(PreviewPageTest, LoadingTextStaysUntilTheNewDocumentIsIn) {
    struct Case {
        const char* name;
        int padding;  // characters of one long word in the new document
    };
    // 2,200,000 characters put the document well over the 2 MiB that the large-document test
    // asserts, so one sequence runs through both the small and the large load.
    for (const Case& c : {Case{"small", 10}, Case{"large", 2200000}}) {
        SCOPED_TRACE(c.name);
        const QStringList next = documentLines(
            {"SALES"}, 3, "<p>NEW DOCUMENT</p><p>" + QString(c.padding, QLatin1Char('x')) + "</p>");
        // The old document is shown first so the check after showLoading proves it is gone, not
        // merely never shown.
        preview->Preview(documentLines({"COUNTRY"}, 3, "<p>OLD DOCUMENT</p>"));
        preview->showLoading();
        // The loading message is polled for rather than assumed to be there at once.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return bodyText(*preview).contains(QStringLiteral("Loading preview ...")); },
            kAnswerWaitMs));
        EXPECT_FALSE(bodyText(*preview).contains(QStringLiteral("OLD DOCUMENT")));
        preview->Preview(next);
        // No wait here: Preview must have returned with the new document in place, and the loading
        // text gone from it.
        const QString text = bodyText(*preview);
        EXPECT_TRUE(text.contains(QStringLiteral("NEW DOCUMENT")));
        EXPECT_FALSE(text.contains(QStringLiteral("Loading preview")));
    }
}

TEST_F(PreviewPageTest, PreviewReturnsOnceTheNewDocumentHasAnAnchor) {
    // A first document with two anchors leaves anchors in the page for the second Preview to be
    // fooled by.
    preview->Preview(documentLines({"COUNTRY", "EMPLOYEE"}, 3, "<p>FIRST RUN</p>"));
    EXPECT_TRUE(bodyText(*preview).contains(QStringLiteral("FIRST RUN")));

    // The second document must not be taken for ready because the first one had anchors.
    QElapsedTimer timer;
    // Ten seconds is far below kAnswerWaitMs, so a Preview that returned only after waiting out a
    // long timeout fails here instead of passing late.
    timer.start();
    preview->Preview(documentLines({"SALES"}, 3, "<p>SECOND RUN</p>"));
    EXPECT_LT(timer.elapsed(), 10000);
    // One anchor, named SALES, proves the page holds the second document and not the first with
    // its two.
    EXPECT_EQ(evaluate(*preview, QStringLiteral("document.anchors.length")).toInt(), 1);
    EXPECT_EQ(evaluate(*preview, QStringLiteral("document.anchors[0].name")).toString(),
              QStringLiteral("SALES"));
    EXPECT_EQ(preview->page()->title(), QStringLiteral("Structure"));
}

TEST_F(PreviewPageTest, ScrollToAnchorPicksTheFirstNameEqualIgnoringCaseOfAToZ) {
    // Two names differ only in ASCII case and two only in the case of a non-ASCII letter; expected
    // indices are positions in this list, since documentLines writes one anchor per name.
    const QStringList names = {"COUNTRY", "ÉTAT", "Employee", "SALES", "EMPLOYEE", "état"};
    preview->Preview(documentLines(names, 60));
    struct Case {
        const char* name;
        QString wanted;
        int expectedAnchor;  // -1: the view stays where it was
    };
    // Traced: "employee" equals "Employee" (2) and "EMPLOYEE" (4) once A to Z is folded, and the
    // first, 2, wins; "éTAT" folds to "état", which matches index 5 but not "ÉTAT", whose É is not
    // folded; "Tables (6) ", "COUNTRY " and "" equal no name, so nothing scrolls.
    const std::vector<Case> cases = {
        {"upper case finds the first match", "EMPLOYEE", 2},
        {"lower case", "employee", 2},
        {"mixed case", "sAlEs", 3},
        {"exact non-ASCII", "ÉTAT", 1},
        {"non-ASCII letters are not folded", "état", 5},
        {"only A-Z folded around a non-ASCII letter", "éTAT", 5},
        {"group caption", "Tables (6) ", -1},
        {"trailing blank", "COUNTRY ", -1},
        {"empty name", "", -1},
    };
    // Index of the anchor standing at the top of the view, or -1 when none does.
    const QString anchorAtTop = QStringLiteral(
        "(function () { var a = document.anchors;"
        "  for (var i = 0; i < a.length; i++) {"
        "    if (Math.abs(a[i].getBoundingClientRect().top) < 2) return i; }"
        "  return -1; })()");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the top, so a case that must not move the view is checked against
        // a known position and one that must is not helped by the previous scroll.
        evaluate(*preview, QStringLiteral("window.scrollTo(0, 0)"));
        preview->ScrollToAnchor(c.wanted);
        EXPECT_EQ(evaluate(*preview, anchorAtTop).toInt(), c.expectedAnchor);
        // For a name with no match, -1 alone would also hold if the view stopped between anchors,
        // so scrollY must be exactly 0 as well.
        if (c.expectedAnchor < 0) {
            EXPECT_EQ(evaluate(*preview, QStringLiteral("window.scrollY")).toInt(), 0);
        }
    }
}

TEST_F(PreviewPageTest, ScrollToAnchorMovesTheView) {
    // Two hundred paragraphs per block put the second anchor far below the first screen; the
    // position is polled because the page object may take event-loop turns to report it.
    preview->Preview(documentLines({"COUNTRY", "EMPLOYEE"}, 200));
    EXPECT_EQ(preview->page()->scrollPosition().y(), 0);
    preview->ScrollToAnchor(QStringLiteral("employee"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return preview->page()->scrollPosition().y() > 0; }));
}

TEST_F(PreviewPageTest, ScrollToAnchorWithoutDocumentDoesNothing) {
    // clearPage leaves no document, so ScrollToAnchor has nothing to find; it must neither fail
    // nor move the view.
    preview->clearPage();
    preview->ScrollToAnchor(QStringLiteral("EMPLOYEE"));
    EXPECT_EQ(preview->page()->scrollPosition().y(), 0);
}

TEST(PreviewWebPageTest, NavigatesOnlyWithinTheDocument) {
    struct Case {
        const char* name;
        QString url;
        QWebEnginePage::NavigationType type;
        bool accepted;
    };
    // The profile is declared before the page, so the page is destroyed first and never outlives
    // its profile.
    std::unique_ptr<QWebEngineProfile> profile(PreviewWebPage::createProfile(nullptr));
    PreviewWebPage page(profile.get());
    // showDocument answers the URL the document is served under; the cases below are built on its
    // string.
    const QString document = page.showDocument(velloran::app::PreviewDocument("<p><a name=\"EMPLOYEE\">E</a></p>")).toString();
    // The load the program asked for passes once.
    EXPECT_TRUE(page.acceptNavigationRequest(QUrl(document), QWebEnginePage::NavigationTypeTyped,
                                             true));
    // Only the served document's own anchors and about:blank, with or without a fragment, are
    // accepted; the document URL without a fragment is refused now that its one load has passed,
    // as is another document of the same scheme.
    const std::vector<Case> cases = {
        {"anchor of the document", document + "#EMPLOYEE",
         QWebEnginePage::NavigationTypeLinkClicked, true},
        {"the document again", document, QWebEnginePage::NavigationTypeTyped, false},
        {"another document of the scheme", "velloran-preview:doc/999999#EMPLOYEE",
         QWebEnginePage::NavigationTypeLinkClicked, false},
        {"anchor of the empty page", "about:blank#EMPLOYEE",
         QWebEnginePage::NavigationTypeLinkClicked, true},
        {"empty page", "about:blank", QWebEnginePage::NavigationTypeTyped, true},
        {"web page", "http://example.com", QWebEnginePage::NavigationTypeLinkClicked, false},
        {"secure web page", "https://example.com/x#EMPLOYEE",
         QWebEnginePage::NavigationTypeLinkClicked, false},
        {"local file", "file:///etc/passwd", QWebEnginePage::NavigationTypeLinkClicked, false},
        {"typed local file", "file:///etc/passwd", QWebEnginePage::NavigationTypeTyped, false},
        {"data link", "data:text/html,<b>x</b>", QWebEnginePage::NavigationTypeLinkClicked, false},
        {"data load nobody asked for", "data:text/html,<b>x</b>",
         QWebEnginePage::NavigationTypeTyped, false},
        {"form post", "http://example.com/post", QWebEnginePage::NavigationTypeFormSubmitted,
         false},
        {"redirect", "ftp://example.com/", QWebEnginePage::NavigationTypeRedirect, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(page.acceptNavigationRequest(QUrl(c.url), c.type, true), c.accepted);
        // Each case is asked as a main-frame and as a sub-frame request, and both must give the
        // same answer.
        EXPECT_EQ(page.acceptNavigationRequest(QUrl(c.url), c.type, false), c.accepted);
    }
    // No window type may open a new page, so a link whose target asks for a new window has nowhere
    // to go.
    for (auto type : {QWebEnginePage::WebBrowserWindow, QWebEnginePage::WebBrowserTab,
                      QWebEnginePage::WebDialog, QWebEnginePage::WebBrowserBackgroundTab}) {
        EXPECT_EQ(page.createWindow(type), nullptr);
    }
}

TEST_F(PreviewPageTest, LinksLeaveOnlyForAnchorsOfTheDocument) {
    const QString links = QStringLiteral(
        "<p><a id=\"web\" href=\"http://example.com/\">web</a>"
        " <a id=\"file\" href=\"file:///etc/hostname\">file</a>"
        " <a id=\"window\" href=\"#EMPLOYEE\" target=\"_blank\">window</a>"
        " <a id=\"inside\" href=\"#EMPLOYEE\">inside</a></p>");
    preview->Preview(documentLines({"COUNTRY", "EMPLOYEE"}, 200, links));
    // The three outside links are clicked first, each of which must leave URL, text and scroll
    // position as they were; the in-document link comes last because it is the one that scrolls.
    for (const char* id : {"web", "file", "window"}) {
        SCOPED_TRACE(id);
        evaluate(*preview, QStringLiteral("document.getElementById('%1').click()").arg(id));
        // A plain wait rather than qWaitFor: nothing should happen, so there is no condition to
        // poll, only time for a wrongly accepted navigation to begin.
        QTest::qWait(300);
        EXPECT_TRUE(bodyText(*preview).contains(QStringLiteral("END OF DOCUMENT")));
        // documentUrl is what the page was told to load, so equality means no navigation happened,
        // not even to a fragment.
        EXPECT_EQ(preview->page()->url(), preview->page()->documentUrl());
        // This also covers the target=_blank link: its href is the anchor the last click uses, yet
        // refused as a window it must not scroll here.
        EXPECT_EQ(preview->page()->scrollPosition().y(), 0);
    }
    evaluate(*preview, QStringLiteral("document.getElementById('inside').click()"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return preview->page()->scrollPosition().y() > 0; }));
    // Following a fragment link changes only the fragment of the URL; the document itself stays
    // loaded.
    EXPECT_EQ(preview->page()->url().toString(),
              preview->page()->documentUrl().toString() + "#EMPLOYEE");
    EXPECT_TRUE(bodyText(*preview).contains(QStringLiteral("END OF DOCUMENT")));
}

TEST_F(PreviewPageTest, ScriptsOfTheDocumentDoNotRun) {
    // Three ways for markup to run code: an inline script, an error handler fired by an image that
    // cannot load, and a click handler fired through evaluate; any of them would change the title.
    const QString hostile = QStringLiteral(
        "<script>document.title = 'HACKED';</script>"
        "<img src=\"missing.png\" onerror=\"document.title = 'HACKED'\">"
        "<p onclick=\"document.title = 'HACKED'\" id=\"p\">text</p>");
    preview->Preview(documentLines({"EMPLOYEE"}, 3, hostile));
    evaluate(*preview, QStringLiteral("document.getElementById('p').click()"));
    // A short wait gives the image error and the click handler time to run if they were allowed
    // to.
    QTest::qWait(200);
    // Both the title the page object reports and the one the document holds are compared.
    EXPECT_EQ(preview->page()->title(), QStringLiteral("Structure"));
    EXPECT_EQ(evaluate(*preview, QStringLiteral("document.title")).toString(),
              QStringLiteral("Structure"));
}

TEST_F(PreviewPageTest, NothingIsFetchedFromOutside) {
    // A listening local server with a known port gives each remote reference in the document a
    // target whose use shows: a request from the stylesheet link, image, iframe or CSS background
    // would leave a pending connection.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    const QString remote = QStringLiteral(
                               "<link rel=\"stylesheet\" href=\"%1style.css\">"
                               "<img src=\"%1picture.png\">"
                               "<iframe src=\"%1frame.html\"></iframe>"
                               "<p style=\"background: url(%1back.png)\">styled</p>")
                               .arg(base);
    preview->Preview(documentLines({"EMPLOYEE"}, 3, remote));
    // One second for any of those loads to start; when none should happen there is no event to
    // wait for.
    QTest::qWait(1000);
    EXPECT_FALSE(server.hasPendingConnections());
    // The styled paragraph must still render, so the check does not pass merely because nothing
    // was shown.
    EXPECT_TRUE(bodyText(*preview).contains(QStringLiteral("styled")));
}

// Larger than any URL the engine takes: served from memory all the same.
TEST_F(PreviewPageTest, LargeDocumentsAreShownWhole) {
    QStringList names;
    for (int i = 0; i < 400; ++i) {
        names << QStringLiteral("TABLE_%1").arg(i);
    }
    // 400 blocks of 200 paragraphs; the size is measured on the text joined with CR LF, and 2 *
    // 1024 * 1024 is 2,097,152 characters. The script in it checks that this load, too, keeps the
    // document's scripts from running.
    QStringList lines =
        documentLines(names, 200, QStringLiteral("<script>document.title = 'HACKED';</script>"));
    ASSERT_GT(lines.join(QLatin1String("\r\n")).size(), 2 * 1024 * 1024);

    preview->Preview(lines);
    // All 400 anchors and the closing text being present show nothing was cut off.
    EXPECT_EQ(evaluate(*preview, QStringLiteral("document.anchors.length")).toInt(), 400);
    EXPECT_TRUE(bodyText(*preview).contains(QStringLiteral("END OF DOCUMENT")));
    EXPECT_EQ(evaluate(*preview, QStringLiteral("document.title")).toString(),
              QStringLiteral("Structure"));
    // The lower-case name also runs the A to Z folding on the last anchor, the one farthest down.
    preview->ScrollToAnchor(QStringLiteral("table_399"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return preview->page()->scrollPosition().y() > 0; },
                                kAnswerWaitMs));
}

// A long document says that it is coming in until it is whole; a scroll asked for
// meanwhile lands once its anchor is in, and a copy asked for meanwhile takes the whole
// document, its links as written.
TEST_F(PreviewPageTest, LongDocumentsShowProgressAndTakeScrollsAndCopiesWhole) {
    QStringList names;
    for (int i = 0; i < 1000; ++i) {
        names << QStringLiteral("TABLE_%1").arg(i);
    }
    // 1000 blocks of 100 paragraphs, plus a link to the last anchor to check that copied links
    // keep the href as written.
    const QStringList lines =
        documentLines(names, 100, QStringLiteral("<p><a href=\"#TABLE_999\">last</a></p>"));
    // A small document is shown first so the long one replaces something, and the spies are made
    // after it so its signals are not counted.
    preview->Preview(documentLines({"COUNTRY"}, 3));
    QSignalSpy loaded(preview.get(), &PreviewPage::documentLoaded);
    QSignalSpy copied(preview.get(), &PreviewPage::copied);
    // startPreview with a prepared document returns without waiting for the load, unlike Preview,
    // so the page is still loading on the next lines.
    preview->startPreview(PreviewPage::prepare(lines));
    EXPECT_TRUE(preview->isLoading());
    EXPECT_TRUE(preview->progressLabel()->isVisible());

    // Scroll and copy are both asked for during the load; by the time copied fires the document
    // must have loaded exactly once and the progress label be hidden again.
    preview->ScrollToAnchor(QStringLiteral("table_999"));
    QTest::mouseClick(preview->copyButton(), Qt::LeftButton);
    ASSERT_TRUE(copied.wait(kAnswerWaitMs));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_FALSE(preview->isLoading());
    EXPECT_FALSE(preview->progressLabel()->isVisible());
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->text().contains(QStringLiteral("END OF DOCUMENT")));
    // The last paragraph (index 99) of the last block being in the text shows the copy waited for
    // the whole document.
    EXPECT_TRUE(data->text().contains(QStringLiteral("Column 99 of TABLE_999")));
    const QString html = data->html();
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"#TABLE_999\">"))) << html.left(2000).toStdString();
    // No served-scheme URL in the copied markup: links are copied as written, not resolved against
    // the document's URL.
    EXPECT_FALSE(html.contains(QStringLiteral("velloran-preview:")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a name=\"TABLE_999\">")));
    // The scroll asked for before the load must still land; it is polled since it may come after
    // the copy.
    EXPECT_TRUE(QTest::qWaitFor([this] { return preview->page()->scrollPosition().y() > 0; },
                                kAnswerWaitMs));
}

// A right click on the rendered text; true when any context menu opened within a second.
bool rightClickOpensMenu(QWebEngineView* view) {
    // Events go to the focus proxy when the view has one, since that widget receives input for the
    // rendered page.
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    const QPoint where(40, 40);
    QTest::mousePress(target, Qt::RightButton, {}, where);
    QTest::mouseRelease(target, Qt::RightButton, {}, where);
    // Only a visible top-level QMenu counts, and the poll gives up after one second.
    const bool opened = QTest::qWaitFor(
        [] {
            const QWidgetList widgets = QApplication::topLevelWidgets();
            return std::any_of(widgets.begin(), widgets.end(), [](QWidget* w) {
                return qobject_cast<QMenu*>(w) != nullptr && w->isVisible();
            });
        },
        1000);
    // Every menu found is closed again, so none stays up into the next check or test.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            menu->close();
        }
    }
    return opened;
}

TEST_F(PreviewPageTest, RightClickOpensNoMenu) {
    const QStringList lines = documentLines({"EMPLOYEE"}, 40);
    preview->Preview(lines);
    EXPECT_FALSE(rightClickOpensMenu(preview->view()));

    // The same click on a browser view with the default policy does open one.
    QWebEngineView plain;
    plain.resize(800, 600);
    plain.show();
    plain.setHtml(lines.join(QLatin1String("\r\n")));
    // A non-empty title shows the HTML has been loaded; the short wait after it lets the view
    // settle before the click.
    ASSERT_TRUE(QTest::qWaitFor([&plain] { return !plain.title().isEmpty(); }, 5000));
    QTest::qWait(300);
    EXPECT_TRUE(rightClickOpensMenu(&plain));
}

TEST_F(PreviewPageTest, CopyButtonPutsTheRenderedDocumentOnTheClipboard) {
    preview->Preview(documentLines(
        {"EMPLOYEE"}, 3, "<p>Copied <b>bold</b> text, see <a href=\"#EMPLOYEE\">EMPLOYEE</a></p>"));
    // Known text is put on the clipboard first so a copy that did nothing cannot pass on old
    // contents.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QSignalSpy copied(preview.get(), &PreviewPage::copied);

    QTest::mouseClick(preview->copyButton(), Qt::LeftButton);
    ASSERT_TRUE(copied.wait(kAnswerWaitMs));

    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Both flavours are checked: the HTML keeps the bold markup, the plain text has it flattened.
    EXPECT_TRUE(data->hasHtml());
    EXPECT_TRUE(data->html().contains(QStringLiteral("<b>bold</b>")));
    EXPECT_TRUE(data->text().contains(QStringLiteral("Copied bold text")));
    // In-document links stay in-document once pasted elsewhere.
    EXPECT_TRUE(data->html().contains(QStringLiteral("href=\"#EMPLOYEE\"")))
        << data->html().toStdString();
    // No about:blank in the copy, so the in-document link was not resolved against a blank base
    // URL.
    EXPECT_FALSE(data->html().contains(QStringLiteral("about:blank")));
    // No override cursor may be left set once the copy has finished.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(preview->copyButton()->toolTip(),
              QStringLiteral("Copies HTML content into clipboard. \nIt can be pasted to e.g. "
                             "Microsoft Word then."));
}


// Sections as the HTML writer lays them out: a heading, a table, a closing "<br/>".
QByteArray sectionedDocument(int sections, const QString& description) {
    // Unlike documentLines there is no header or closing marker, and each section ends with
    // "<br/>" and a blank line, the end that the test below expects in front of each part.
    QStringList lines = {"<html><head><title>Structure</title></head><body>", ""};
    for (int i = 0; i < sections; ++i) {
        // The 400-character row makes each section long; the description row is where a case can
        // put markup that looks like a heading.
        lines << QStringLiteral("<h3 class=\"\"><a name=\"T_%1\">T_%1</a></h3>").arg(i)
              << "<table>" << QStringLiteral("<tr><td>%1</td></tr>").arg(description)
              << QStringLiteral("<tr><td>%1</td></tr>").arg(QString(400, QLatin1Char('x')))
              << "</table>" << "<br/>" << "";
    }
    lines << "</body></html>";
    return lines.join("\n").toUtf8();
}

// The browser reads the document cut into parts between whole sections only; taking
// the parts' markup out gives the document back byte for byte.
TEST(PreviewDocumentTest, PartsWrapWholeSectionsAndKeepTheText) {
    struct Case {
        const char* name;
        QByteArray html;
        bool cut;
    };
    // The trap puts a line break and an h3 tag inside a table cell: a cut before any "<h3 " would
    // split a section there, which the heading check below would catch, since no "<br/>" comes
    // right before it.
    const QString trap = QStringLiteral("a description\n<h3 >with a heading</h3>");
    // A 300,000-byte run with no body and a single section are expected not to be cut; partCount
    // tells whether any part was made.
    const std::vector<Case> cases = {
        {"many sections", sectionedDocument(600, "plain"), true},
        {"headings inside descriptions", sectionedDocument(600, trap), true},
        {"no body", QByteArray(300000, 'x'), false},
        {"one section", sectionedDocument(1, "plain"), false},
    };
    const QByteArray open = "<div class=\"velloran-part\"";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const velloran::app::PreviewDocument document(c.html);
        const QByteArray served = document.served();
        EXPECT_EQ(document.partCount() > 0, c.cut);
        QByteArray unwrapped = served;
        // Unwrapping drops every "</div>\n" and every part opening tag; this gives the input back
        // only because the generated sections hold no "</div>\n" of their own.
        unwrapped.replace("</div>\n", "");
        static const QRegularExpression kOpen(QStringLiteral("<div class=\"velloran-part\"[^>]*>"));
        // The opening tag is removed through QString because QByteArray has no regular-expression
        // removal.
        unwrapped = QString::fromUtf8(unwrapped).remove(kOpen).toUtf8();
        EXPECT_EQ(unwrapped, c.html);
        // Each part begins with a section heading, right after a section's end.
        for (qsizetype at = served.indexOf(open); at >= 0; at = served.indexOf(open, at + 1)) {
            // The first '>' after the match ends the opening tag, which the removal pattern's
            // [^>]* also takes its attributes to be free of.
            const qsizetype heading = served.indexOf('>', at) + 1;
            EXPECT_TRUE(served.mid(heading, 4) == "<h3 ") << served.mid(heading, 40).toStdString();
            EXPECT_TRUE(served.left(at).endsWith("<br/>\n\n") || served.left(at).endsWith("</div>\n"));
        }
        // Read in uneven pieces, the device gives the same bytes.
        std::unique_ptr<QIODevice> device(document.openDevice());
        QByteArray read;
        while (!device->atEnd()) read += device->read(7777);
        EXPECT_EQ(read, served);
    }
}

}  // namespace
