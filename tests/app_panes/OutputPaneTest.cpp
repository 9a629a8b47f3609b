/*
 * Exercises OutputPane, the editor pane that holds one generated text, through its ways of being
 * filled and read. Text goes in through setLines, fillInSteps, or a PaneDocument filled on another
 * thread and handed to showDocument, and comes out through lines, lineCount, isEmpty and the
 * editor's own text; stepped fills and shown documents are compared with a reference pane filled
 * by setLines. Further tests cover clear, line-break splitting, the caret status text,
 * indentation, the line-number margin, and each kind's lexer and font.
 */
#include "app/OutputPane.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexerproperties.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <thread>
#include <vector>

using velloran::app::OutputPane;
using velloran::app::PaneDocument;

namespace {

// Builds a pane of the given kind with a fixed button text and tooltip and a 600 by 400 size; it
// is not shown unless the test calls show().
std::unique_ptr<OutputPane> makePane(OutputPane::Kind kind = OutputPane::Kind::Html) {
    auto pane = std::make_unique<OutputPane>(kind, QStringLiteral("Save..."),
                                             QStringLiteral("Saves HTML source code to file."));
    pane->resize(600, 400);
    return pane;
}

// The "|" separator keeps empty lines visible when compared: {"", "second"} gives "|second", while
// a lost empty line would give "second".
QString join(const QStringList& lines) {
    return lines.join(QLatin1String("|"));
}

TEST(OutputPaneTest, LinesReadBackAsSet) {
    struct Case {
        const char* name;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"one line", {"<html>"}},
        {"several lines", {"[EMPLOYEE]", "_Description=Staff", "_Checked=1"}},
        {"empty lines inside", {"type", "", "", "end;"}},
        {"empty first line", {"", "second"}},
        {"empty last line", {"first", ""}},
        {"only empty lines", {"", "", ""}},
        {"leading blanks and tabs kept", {"    indented", "\ttabbed"}},
        {"non-ASCII text", {"Příliš žluťoučký kůň", "€ ß Ω"}},
    };
    // One pane serves every case, each setLines replacing the previous case's text; even three
    // empty lines leave the pane not empty, unlike the single empty line in EmptyPaneHasNoLines.
    auto pane = makePane();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pane->setLines(c.lines);
        EXPECT_EQ(join(pane->lines()), join(c.lines));
        EXPECT_EQ(pane->lineCount(), c.lines.size());
        EXPECT_FALSE(pane->isEmpty());
    }
}

// A fill in steps ends with the text setLines gives, in several steps for a large
// text (never splitting a character), and leaves nothing to undo.
TEST(OutputPaneTest, FillInStepsEndsWithTheSameText) {
    // 40000 lines of multi-byte text add up to megabytes, large enough for the fill to take more
    // than four steps.
    QStringList large;
    for (int i = 0; i < 40000; ++i)
        large << QStringLiteral("<tr><td>%1 Příliš žluťoučký kůň € ß Ω</td></tr>").arg(i);
    struct Case {
        const char* name;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"one line", {"<html>"}},
        {"empty lines", {"", "", ""}},
        {"megabytes of multi-byte text", large},
    };
    auto pane = makePane();
    pane->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A pane filled at once with setLines gives the text and lines the stepped fill must end
        // with.
        auto reference = makePane();
        reference->setLines(c.lines);
        // Old text in place shows the fill replaces what was there rather than appending to it.
        pane->setLines({"old text"});
        int filled = 0;
        int steps = 0;
        // Counts the finishing signal and each editor text change, which counts the steps.
        const auto counted = QObject::connect(pane.get(), &OutputPane::filled, [&] { ++filled; });
        const auto stepped = QObject::connect(pane->editor(), &QsciScintilla::textChanged,
                                              [&] { ++steps; });
        // Right after the call the fill is still going and the editor is off, even for an empty
        // list, so the fill only finishes through the event loop.
        pane->fillInSteps(c.lines);
        EXPECT_TRUE(pane->isFilling());
        EXPECT_FALSE(pane->editor()->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor([&] { return filled > 0; }, 10000));
        // Both connections are cut before the next case, since their lambdas refer to counters
        // local to this iteration.
        QObject::disconnect(counted);
        QObject::disconnect(stepped);
        EXPECT_EQ(filled, 1);
        EXPECT_FALSE(pane->isFilling());
        EXPECT_TRUE(pane->editor()->isEnabled());
        EXPECT_EQ(pane->editor()->text(), reference->editor()->text());
        EXPECT_EQ(pane->lines(), reference->lines());
        // Only texts over 1000 lines must take more than four steps.
        if (c.lines.size() > 1000) {
            EXPECT_GT(steps, 4);
        }
        EXPECT_FALSE(pane->editor()->isUndoAvailable());
    }
}

// A document filled on another thread shows as a fill of the same text would: the same text and
// lines, the pane's highlighting and the settings Scintilla keeps per document (UTF-8, LF, blanks
// for tabs), nothing to undo, not edited; a document not finished leaves the pane as it was.
TEST(OutputPaneTest, DocumentFilledOnAnotherThreadShowsAsAFillWould) {
    // One kind of pane with its text and a word whose style is compared.
    struct Case {
        const char* name;
        OutputPane::Kind kind;
        QStringList lines;
        QString styled;  // a word the lexer styles apart
    };
    // 30000 lines plus two make the HTML case a large document.
    QStringList many;
    for (int i = 0; i < 30000; ++i) many << QStringLiteral("<td class=\"c%1\">Příliš € ß Ω</td>").arg(i);
    const std::vector<Case> cases = {
        {"html", OutputPane::Kind::Html, QStringList{"<html>", "<body>Zürich</body>"} + many,
         "body"},
        {"descriptions", OutputPane::Kind::Ini, {"[EMPLOYEE]", "_Description=Staff ß"}, "EMPLOYEE"},
        {"code", OutputPane::Kind::Pascal, {"type", "  TEmployee = class", "  end;"}, "class"},
        {"sql", OutputPane::Kind::Sql, {"COMMENT ON TABLE EMPLOYEE IS 'Staff';"}, "COMMENT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pane = makePane(c.kind);
        pane->show();
        pane->setLines({"old text"});
        auto reference = makePane(c.kind);
        reference->setLines(c.lines);

        // A document never finished must be refused and leave the old text in place.
        const std::shared_ptr<PaneDocument> unfinished = pane->newDocument();
        EXPECT_FALSE(pane->showDocument(*unfinished));
        EXPECT_EQ(pane->lines(), QStringList{"old text"});

        const std::shared_ptr<PaneDocument> document = pane->newDocument();
        bool made = false;
        // The worker adds the whole text as UTF-8 joined with '\n' and finishes the document; made
        // is read only after join, which orders the thread's write before the read.
        std::thread worker([&] {
            made = document->add(c.lines.join(QLatin1Char('\n')).toUtf8()) && document->finish();
        });
        worker.join();
        ASSERT_TRUE(made);
        int filled = 0;
        const auto counted = QObject::connect(pane.get(), &OutputPane::filled, [&] { ++filled; });
        // Shown on the test's thread, the document must emit filled exactly once.
        ASSERT_TRUE(pane->showDocument(*document));
        QObject::disconnect(counted);
        EXPECT_EQ(filled, 1);

        QsciScintilla* editor = pane->editor();
        EXPECT_EQ(editor->text(), reference->editor()->text());
        EXPECT_EQ(pane->lines(), c.lines);
        EXPECT_EQ(pane->lineCount(), c.lines.size());
        EXPECT_FALSE(pane->isEdited());
        EXPECT_FALSE(editor->isUndoAvailable());
        EXPECT_TRUE(editor->isUtf8());
        EXPECT_EQ(editor->eolMode(), QsciScintilla::EolUnix);
        EXPECT_FALSE(editor->indentationsUseTabs());
        EXPECT_TRUE(editor->tabIndents());
        // Scintilla's lexer id, compared so the shown document keeps the pane's highlighting.
        const auto lexerOf = [](const OutputPane& p) {
            return p.editor()->SendScintilla(QsciScintillaBase::SCI_GETLEXER);
        };
        EXPECT_EQ(lexerOf(*pane), lexerOf(*reference));
        // Scintilla positions count bytes, so the word is searched in the UTF-8 text; an offset in
        // QString characters would drift after any multi-byte character before it.
        const long at = long(reference->editor()->text().toUtf8().indexOf(c.styled.toUtf8()));
        ASSERT_GE(at, 0);
        // Styles the whole text of both editors now, from 0 to the end given as -1, rather than
        // waiting for the views to paint.
        for (QsciScintilla* e : {editor, reference->editor()})
            e->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        const auto styleAt = [at](QsciScintilla* e) {
            return e->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at));
        };
        // Style 0 is the lexer's default, so a nonzero style shows the word was highlighted, and
        // it must match the reference pane's style.
        EXPECT_NE(styleAt(editor), 0) << "styled";
        EXPECT_EQ(styleAt(editor), styleAt(reference->editor()));

        // Typed into, it is edited and takes undo.
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("x"));
        EXPECT_TRUE(pane->isEdited());
        EXPECT_TRUE(editor->isUndoAvailable());
    }
}

// clear() during a fill in steps ends it: the pane stays empty and takes input again.
TEST(OutputPaneTest, ClearEndsAFillInSteps) {
    // 20000 lines, so the fill still has steps left when clear runs.
    auto pane = makePane();
    pane->fillInSteps(QStringList(20000, QStringLiteral("0123456789 0123456789 0123456789")));
    pane->clear();
    // Gives any pending step time to run; it must not put text back or leave the editor off.
    QTest::qWait(100);
    EXPECT_TRUE(pane->isEmpty());
    EXPECT_FALSE(pane->isFilling());
    EXPECT_TRUE(pane->editor()->isEnabled());
}

TEST(OutputPaneTest, EmptyPaneHasNoLines) {
    auto pane = makePane();
    pane->show();
    QTest::qWait(50);
    // The status label is still empty after the pane is shown and the event loop has run.
    EXPECT_EQ(pane->statusLabel()->text(), QString()) << "the status starts empty";
    EXPECT_TRUE(pane->lines().isEmpty());
    EXPECT_TRUE(pane->isEmpty());
    EXPECT_EQ(pane->lineCount(), 0);

    pane->setLines({"a", "b"});
    pane->clear();
    EXPECT_TRUE(pane->lines().isEmpty());

    pane->setLines({});
    EXPECT_TRUE(pane->lines().isEmpty());
    // A single empty line is indistinguishable from an empty pane.
    pane->setLines({""});
    EXPECT_TRUE(pane->lines().isEmpty());
    EXPECT_TRUE(pane->isEmpty());
}

TEST(OutputPaneTest, SplitsEveryKindOfLineBreak) {
    auto pane = makePane();
    // Sets the editor text directly, bypassing setLines; CRLF, CR and LF each count as one break,
    // and the final CRLF leaves an empty fifth line: a, b, c, d and "".
    pane->editor()->setText(QStringLiteral("a\r\nb\rc\nd\r\n"));
    EXPECT_EQ(join(pane->lines()), QStringLiteral("a|b|c|d|"));
    EXPECT_EQ(pane->lineCount(), 5);
}

TEST(OutputPaneTest, FillsFiftyThousandLines) {
    QStringList lines;
    for (int i = 0; i < 50000; ++i) {
        lines << QStringLiteral("<tr><td>FIELD_%1</td><td>INTEGER</td></tr>").arg(i);
    }
    auto pane = makePane();
    pane->setLines(lines);
    EXPECT_EQ(pane->lineCount(), 50000);
    // text(49999) is the last line, counted from zero.
    EXPECT_EQ(pane->editor()->text(49999), lines.last());
    EXPECT_TRUE(pane->lines() == lines);
}

TEST(OutputPaneTest, StatusTextFollowsTheCaret) {
    struct Case {
        const char* name;
        int line;
        int index;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"start of text", 0, 0, "Line: 1:  Col: 1   Lines: 4"},
        {"inside second line", 1, 3, "Line: 2:  Col: 4   Lines: 4"},
        {"empty third line", 2, 0, "Line: 3:  Col: 1   Lines: 4"},
        {"end of last line", 3, 16, "Line: 4:  Col: 17   Lines: 4"},
    };
    auto pane = makePane();
    // Empty before any text is set, then updated as the caret moves even though this pane is never
    // shown.
    EXPECT_EQ(pane->statusLabel()->text(), QString());
    pane->setLines({"first line", "second", "", "fourth line here"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pane->editor()->setCursorPosition(c.line, c.index);
        EXPECT_EQ(pane->statusText(), c.expected);
        EXPECT_EQ(pane->statusLabel()->text(), c.expected);
    }
}

TEST(OutputPaneTest, StatusLabelFollowsKeysAndEdits) {
    struct Step {
        const char* name;
        Qt::Key key;
        QString expected;
    };
    const std::vector<Step> steps = {
        {"down", Qt::Key_Down, "Line: 2:  Col: 1   Lines: 2"},
        {"end of line", Qt::Key_End, "Line: 2:  Col: 6   Lines: 2"},
        {"new line", Qt::Key_Return, "Line: 3:  Col: 1   Lines: 3"},
        {"up", Qt::Key_Up, "Line: 2:  Col: 1   Lines: 3"},
        {"end again", Qt::Key_End, "Line: 2:  Col: 6   Lines: 3"},
        {"past the end", Qt::Key_Right, "Line: 2:  Col: 7   Lines: 3"},
        {"further past the end", Qt::Key_Right, "Line: 2:  Col: 8   Lines: 3"},
        {"typing past the end", Qt::Key_X, "Line: 2:  Col: 9   Lines: 3"},
    };
    auto pane = makePane();
    pane->show();
    pane->setLines({"abc", "defgh"});
    QsciScintilla* editor = pane->editor();
    editor->setFocus();
    editor->setCursorPosition(0, 0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        QTest::keyClick(editor, step.key);
        // Some caret moves are reported when the editor next updates its view.
        QTest::qWait(20);
        EXPECT_EQ(pane->statusLabel()->text(), step.expected);
    }
    EXPECT_EQ(pane->lines().value(1), QStringLiteral("defgh  x"));
}

// Tab leaves the pane like any other field; Ctrl+Tab, or Tab in a pane set to indent, indents
// with blanks.
TEST(OutputPaneTest, TypingIndentsWithBlanks) {
    struct Case {
        const char* name;
        bool tabMovesFocus;
        Qt::KeyboardModifiers modifiers;
    };
    // Ctrl+Tab in a pane where Tab moves focus, and plain Tab in one where it indents.
    const Case cases[] = {{"Ctrl+Tab", true, Qt::ControlModifier},
                          {"Tab in a pane set to indent", false, Qt::NoModifier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pane = makePane(OutputPane::Kind::Pascal);
        pane->setTabMovesFocus(c.tabMovesFocus);
        pane->show();
        QsciScintilla* editor = pane->editor();
        editor->setFocus();
        // Types "begin", then an indented line, then "y" on a new line that auto indent starts
        // with the same blanks.
        QTest::keyClicks(editor, QStringLiteral("begin"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_Tab, c.modifiers);
        QTest::keyClicks(editor, QStringLiteral("x := 1;"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("y"));

        const QStringList lines = pane->lines();
        ASSERT_EQ(lines.size(), 3);
        // No tab character anywhere: indentation is blanks only.
        EXPECT_FALSE(editor->text().contains(QLatin1Char('\t')));
        EXPECT_TRUE(lines[1].startsWith(QLatin1Char(' ')));
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral("x := 1;")));
        const QString indent = lines[1].left(lines[1].indexOf(QLatin1Char('x')));
        EXPECT_EQ(lines[2], indent + QStringLiteral("y")) << "auto indent keeps the previous line's";
    }
}

TEST(OutputPaneTest, GutterWidensWithTheDigits) {
    auto pane = makePane();
    // 9 lines need one digit in the margin and 12000 need five, so the margin widens; clear brings
    // it back to the one-digit width.
    pane->setLines(QStringList(9, QStringLiteral("x")));
    const int narrow = pane->editor()->marginWidth(0);
    pane->setLines(QStringList(12000, QStringLiteral("x")));
    const int wide = pane->editor()->marginWidth(0);
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow);
    pane->clear();
    EXPECT_EQ(pane->editor()->marginWidth(0), narrow);
}

TEST(OutputPaneTest, EachKindHasItsHighlighting) {
    struct Case {
        const char* name;
        OutputPane::Kind kind;
        const char* language;
        QColor paper;
    };
    // The HTML case gives an invalid QColor, which skips the paper check below.
    const std::vector<Case> cases = {
        {"html", OutputPane::Kind::Html, "HTML", QColor()},
        {"descriptions", OutputPane::Kind::Ini, "Properties", QColor(0xFF, 0xFB, 0xF0)},
        {"code", OutputPane::Kind::Pascal, "Pascal", Qt::white},
        {"sql", OutputPane::Kind::Sql, "SQL", Qt::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pane = makePane(c.kind);
        QsciLexer* lexer = pane->editor()->lexer();
        ASSERT_NE(lexer, nullptr);
        EXPECT_STREQ(lexer->language(), c.language);
        // The desktop's fixed-width font at its size.
        const QFont desktop = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        EXPECT_EQ(lexer->font(0).family(), desktop.family());
        EXPECT_EQ(QFontInfo(lexer->font(0)).pixelSize(), QFontInfo(desktop).pixelSize());
        EXPECT_GE(pane->editor()->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL),
                  QFontInfo(desktop).pixelSize());
        if (c.paper.isValid()) {
            EXPECT_EQ(lexer->paper(0), c.paper);
            EXPECT_EQ(lexer->paper(2), c.paper);
        }
        // makePane gives every kind the same button text and tooltip, so these hold for all four
        // kinds.
        EXPECT_EQ(pane->button()->text(), QStringLiteral("Save..."));
        EXPECT_EQ(pane->button()->toolTip(), QStringLiteral("Saves HTML source code to file."));
    }
}

}  // namespace
