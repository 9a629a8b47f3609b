// The window as the desktop shapes it: the screen it has to fit, the palette and fonts
// it is drawn with, and the ways to find things in it (Find in the pages, the tree's
// filter, Tab through the preview, Copy of the whole document).

#include "app/FindBar.h"
#include "app/MainWindow.h"
#include "WindowRun.h"
#include "app/ObjectTreeView.h"
#include "app/OutputPane.h"
#include "app/PreviewPage.h"
#include "app/PreviewWebPage.h"
#include "catalog/ObjectTree.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QWebEngineFindTextResult>
#include <QWebEngineView>

#include <memory>
#include <vector>

using namespace velloran;
using namespace velloran::app;

namespace {

// The sample database that connectSample puts in the database field while it clears the server
// field.
const QString kSample = QStringLiteral(VELLORAN_TESTDATA_DIR "/employee.fdb");
// Upper bound for waits on answers that arrive later: the preview finishing its load, the find
// bar's result count and the copied signal.
constexpr int kAnswerWaitMs = 30000;

// Each test gets a fresh, shown MainWindow. Its dialogs are replaced so that errors and warnings
// are collected in m_errors instead of opening modal boxes, and every question is answered yes.
// Tests check m_errors after each run.
class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        Dialogs dialogs;
        // Warnings share the error list, so a test's empty-errors check also fails on any warning.
        dialogs.error = [this](QWidget*, const QString& t) { m_errors << t; };
        dialogs.warning = dialogs.error;
        // Answering yes keeps a run from stopping at a confirmation.
        dialogs.question = [](QWidget*, const QString&) { return true; };
        m_window = std::make_unique<MainWindow>(dialogs);
        m_window->show();
        // Waiting for exposure makes geometry, focus and key events behave as on a real screen. A
        // failed ASSERT here ends the test before its body runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Fills in the connection fields, clicks Connect and waits for the run. WaitForRun returns at
    // once if the click started nothing.
    void connectSample() {
        MainWindow& w = *m_window;
        w.eServer()->setEditText(QString());
        w.eDB()->setEditText(kSample);
        w.cbDialect()->setCurrentText("3");
        w.cbCharset()->setCurrentText("NONE");
        w.bConnectClick();
        WaitForRun(w);
        // Errors raised through the replaced dialogs show up only in m_errors, so they are
        // reported before the connection state, which would fail with less to say.
        ASSERT_TRUE(m_errors.isEmpty()) << m_errors.join("\n").toStdString();
        ASSERT_TRUE(w.connection().isOpen());
    }

    // Connects, checks everything and creates the documentation.
    void createAll() {
        // Creating documentation needs an open connection, so it is made first.
        connectSample();
        MainWindow& w = *m_window;
        // Emits toggleRequested for each group with children, as a click on its box would, so
        // everything gets ticked. Empty groups are skipped.
        for (int g : w.objectTree().groups())
            if (!w.objectTree().node(g).children.empty()) emit w.tree()->toggleRequested(g);
        // When the run ends the preview may still be loading its result, hence the second wait
        // below.
        w.bStartClick();
        WaitForRun(w);
        ASSERT_TRUE(m_errors.isEmpty()) << m_errors.join("\n").toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.preview()->isLoading(); }, kAnswerWaitMs));
    }

    // Collects the names of second-level items, the objects directly under a group. Top-level
    // groups and anything deeper are left out. Hidden items are skipped, so the list reflects the
    // filter.
    QStringList visibleObjects() const {
        QStringList names;
        for (QTreeWidgetItemIterator it(m_window->tree()); *it; ++it)
            if ((*it)->parent() && !(*it)->parent()->parent() && !(*it)->isHidden())
                names << (*it)->text(0);
        return names;
    }

    QStringList m_errors;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(Desktop, FirstWindowFitsTheScreenWithItsStatusBar) {
    // The available geometry leaves out desktop panels, so fitting it means nothing is covered.
    const QRect available = m_window->screen()->availableGeometry();
    // The test screen is narrower than the window's preferred size.
    ASSERT_LT(available.width(), 1016);
    // The frame geometry includes the title bar and borders, not just the client area.
    EXPECT_TRUE(available.contains(m_window->frameGeometry()))
        << m_window->frameGeometry().width() << "x" << m_window->frameGeometry().height();
    QStatusBar* status = m_window->statusBar();
    EXPECT_TRUE(status->isVisible());
    // The status bar's origin is mapped to global coordinates so it can be compared with the
    // screen rectangle.
    const QRect statusOnScreen(status->mapToGlobal(QPoint(0, 0)), status->size());
    EXPECT_TRUE(available.contains(statusOnScreen));
}

// Every style of every text page stands out from its paper, on a light and on a dark
// palette, the current line included; the panes use the desktop's fixed-width font.
TEST_F(Desktop, TextPagesAreReadableInLightAndDarkPalettes) {
    // Only these six roles are set; the others keep their default values.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(49, 54, 59));
    dark.setColor(QPalette::WindowText, QColor(239, 240, 241));
    dark.setColor(QPalette::Base, QColor(35, 38, 41));
    dark.setColor(QPalette::Text, QColor(239, 240, 241));
    dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
    dark.setColor(QPalette::HighlightedText, QColor(252, 252, 252));
    struct Case {
        const char* name;
        QPalette palette;
    };
    // The light palette is kept so it can be restored once both cases have run.
    const QPalette light = QApplication::palette();
    const std::vector<OutputPane*> panes = {m_window->memo(), m_window->templatePane(),
                                            m_window->code(), m_window->sql()};
    for (const Case& c : {Case{"light", light}, Case{"dark", dark}}) {
        SCOPED_TRACE(c.name);
        // The short wait lets the palette-change events reach the panes so their lexers recolour
        // before they are read.
        QApplication::setPalette(c.palette);
        QTest::qWait(20);
        const QColor base = c.palette.color(QPalette::Base);
        for (OutputPane* pane : panes) {
            QsciScintilla* editor = pane->editor();
            QsciLexer* lexer = editor->lexer();
            SCOPED_TRACE(lexer->language());
            // The caret line colour comes back as an integer, masked to 24 bits and
            // channel-swapped. Example: Scintilla's 0x0000FF reads as QColor(0,0,255) and becomes
            // QColor(255,0,0).
            const QColor caretLine(static_cast<QRgb>(
                editor->SendScintilla(QsciScintillaBase::SCI_GETCARETLINEBACK) & 0xFFFFFF));
            // Scintilla keeps colours as BGR.
            const QColor currentLine(caretLine.blue(), caretLine.green(), caretLine.red());
            // Plain text on the current-line background must reach a contrast of 4.5.
            EXPECT_GE(OutputPane::contrast(c.palette.color(QPalette::Text), currentLine), 4.5)
                << currentLine.name().toStdString();
            // The lexer's default paper must follow the palette's Base colour, so a palette change
            // repaints the page.
            EXPECT_EQ(lexer->defaultPaper(), base);
            // All 128 style numbers are scanned. A style with no description is skipped as one the
            // lexer does not use.
            for (int style = 0; style < 128; ++style) {
                if (lexer->description(style).isEmpty()) continue;
                SCOPED_TRACE(lexer->description(style).toStdString());
                const double contrast = OutputPane::contrast(lexer->color(style), lexer->paper(style));
                EXPECT_GE(contrast, OutputPane::kMinimumContrast)
                    << lexer->color(style).name().toStdString() << " on "
                    << lexer->paper(style).name().toStdString();
                // Styles drawn on the base paper also appear over the current-line background when
                // the caret is on their line. For those, a lower bound of 3.0 applies.
                if (lexer->paper(style) == base) {
                    EXPECT_GE(OutputPane::contrast(lexer->color(style), currentLine), 3.0);
                }
            }
            // Style 0's font is taken as the pane's font.
            EXPECT_EQ(lexer->font(0).family(), OutputPane::paneFont().family());
        }
    }
    // The light palette is restored so later tests in the same application see it.
    QApplication::setPalette(light);
}

// Ctrl+F opens the page's find bar, typing selects the first match, F3 and Shift+F3 go
// on and back, Escape closes the bar and gives the text back the focus.
TEST_F(Desktop, FindMovesTheSelectionInATextPage) {
    OutputPane* pane = m_window->templatePane();
    // Making the pane the current tab lets it become visible and take the focus.
    m_window->pcOut()->setCurrentWidget(pane);
    pane->setLines({"[EMPLOYEE]", "_Description=staff", "[SALES]", "_Description=orders",
                    "[EMPLOYEE_PROJECT]"});
    QsciScintilla* editor = pane->editor();
    editor->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 2000));
    editor->setCursorPosition(0, 0);

    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    FindBar* bar = pane->findBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->field()->hasFocus());
    // Typing searches as it goes. The lowercase query selecting "EMPLOYEE" shows that the match
    // ignores case.
    QTest::keyClicks(bar->field(), "employee");
    // Returns the line where the current selection starts.
    auto selectedLine = [&] {
        int lineFrom, indexFrom, lineTo, indexTo;
        editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        return lineFrom;
    };
    EXPECT_EQ(editor->selectedText(), "EMPLOYEE");
    EXPECT_EQ(selectedLine(), 0);
    QTest::keyClick(bar->field(), Qt::Key_F3);
    EXPECT_EQ(selectedLine(), 4);
    QTest::keyClick(bar->field(), Qt::Key_F3);  // wraps around
    EXPECT_EQ(selectedLine(), 0);
    QTest::keyClick(bar->field(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selectedLine(), 4);
    // "employeeX" matches nothing.
    QTest::keyClicks(bar->field(), "X");
    EXPECT_EQ(bar->resultLabel()->text(), "Not found");
    QTest::keyClick(bar->field(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(editor->hasFocus());
    // F3 with the bar closed looks again for what it last looked for.
    QTest::keyClick(bar->field(), Qt::Key_Backspace);
    editor->setCursorPosition(1, 0);
    QTest::keyClick(editor, Qt::Key_F3);
    EXPECT_EQ(selectedLine(), 4);
}

// In the preview, Find goes through the rendered document; Tab passes the whole page in
// one step instead of visiting each of its links; Copy takes the whole document with
// its in-document links as written.
TEST_F(Desktop, PreviewFindsTakesOneTabStopAndCopiesTheWholeDocument) {
    // After createAll, the preview is the current page.
    createAll();
    PreviewPage* preview = m_window->preview();
    ASSERT_EQ(m_window->pcOut()->currentWidget(), preview);

    preview->view()->setFocus();
    // Keys go to the view's focus proxy, so focus and key clicks target that widget.
    QWidget* content = preview->view()->focusProxy();
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->hasFocus(); }, 2000));
    QTest::keyClick(content, Qt::Key_F, Qt::ControlModifier);
    FindBar* bar = preview->findBar();
    ASSERT_TRUE(bar->isVisible());
    // Find in the web page answers asynchronously, so the test waits for the result label to show
    // "1 of …".
    QTest::keyClicks(bar->field(), "EMPLOYEE");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->resultLabel()->text().startsWith("1 of "); },
                                kAnswerWaitMs))
        << bar->resultLabel()->text().toStdString();
    // Return moves on like F3, and Shift+F3 then moves back.
    QTest::keyClick(bar->field(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->resultLabel()->text().startsWith("2 of "); },
                                kAnswerWaitMs));
    QTest::keyClick(bar->field(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->resultLabel()->text().startsWith("1 of "); },
                                kAnswerWaitMs));
    QTest::keyClick(bar->field(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());

    // Tab leaves the page at once, however many links it holds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->hasFocus(); }, 2000));
    QTest::keyClick(content, Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !content->hasFocus(); }, 2000));
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    // The newly focused widget lies outside the view, so one Tab left the whole page.
    EXPECT_FALSE(preview->view()->isAncestorOf(next)) << next->metaObject()->className();

    // The spy is attached before the click so the asynchronous copied signal cannot be missed.
    QSignalSpy copied(preview, &PreviewPage::copied);
    QTest::mouseClick(preview->copyButton(), Qt::LeftButton);
    ASSERT_TRUE(copied.wait(kAnswerWaitMs));
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QString html = data->html();
    // In-document links stay as "#" anchors, with no about:blank or page-scheme prefix put before
    // them.
    EXPECT_TRUE(html.contains("<a href=\"#")) << html.left(3000).toStdString();
    EXPECT_FALSE(html.contains("about:blank"));
    EXPECT_FALSE(html.contains(QLatin1String(PreviewWebPage::kScheme)));
    // The HTML must end with the closing tags, which shows the whole document was copied and not a
    // fragment.
    EXPECT_TRUE(html.endsWith("</body></html>"));
    // A plain-text form is put on the clipboard along with the HTML.
    EXPECT_TRUE(data->text().contains("EMPLOYEE"));
}

// The filter narrows the tree as the user types and leaves every tick as it was.
TEST_F(Desktop, TreeFilterNarrowsAndKeepsTheTicks) {
    connectSample();
    MainWindow& w = *m_window;
    ObjectTreeView* tree = w.tree();
    const QStringList all = visibleObjects();
    // More than 20 objects guarantees the filter visibly narrows the list.
    ASSERT_GT(all.size(), 20);
    const QTreeWidgetItem* employee =
        tree->findItems("EMPLOYEE", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(employee, nullptr);
    // The tick goes through the same signal a click uses, so the model records it.
    emit tree->toggleRequested(ObjectTreeView::nodeId(employee));
    // The ticks are counted in the object tree, so ticks on items the filter hides still count.
    const int ticked = w.objectTree().checkedCount();
    ASSERT_GT(ticked, 0);

    QLineEdit* field = nullptr;
    // The field is found by its placeholder text.
    for (QLineEdit* edit : w.findChildren<QLineEdit*>())
        if (edit->placeholderText() == "Filter objects") field = edit;
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "emp");
    // The tree may update after the keystrokes, so the test waits for the list to shrink.
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleObjects().size() < all.size(); }, 2000));
    const QStringList narrowed = visibleObjects();
    EXPECT_TRUE(narrowed.contains("EMPLOYEE"));
    for (const QString& name : narrowed) {
        // Every remaining object must contain the typed text, ignoring case.
        EXPECT_TRUE(name.contains("EMP", Qt::CaseInsensitive)) << name.toStdString();
    }
    EXPECT_EQ(w.objectTree().checkedCount(), ticked);

    // Clearing the field must bring back the full list with the ticks unchanged.
    field->clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return visibleObjects().size() == all.size(); }, 2000));
    EXPECT_EQ(w.objectTree().checkedCount(), ticked);
}

}  // namespace
