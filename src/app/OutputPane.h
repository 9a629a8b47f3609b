#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>
#include <memory>

#include <utility>
#include <vector>

class QsciScintilla;
class QLabel;
class QPushButton;

namespace velloran::app {

class FindBar;
// A pane's text made into an editor document off the window's thread: the editor's own
// growth of a buffer of tens of megabytes (each time a copy into fresh memory) held the window
// for up to 180 ms a step. Made by OutputPane::newDocument() on the window's thread, filled by
// add() on one other thread, shown by OutputPane::showDocument(); released if never shown.
class PaneDocument {
public:
    ~PaneDocument();
    PaneDocument(const PaneDocument&) = delete;
    PaneDocument& operator=(const PaneDocument&) = delete;

    // Appends UTF-8 text; false (and the document unusable) when the editor cannot take it.
    bool add(const QByteArray& utf8);
    // Ends the filling; the document is ready to show when this returns true.
    bool finish();

private:
    friend class OutputPane;
    explicit PaneDocument(void* loader) : m_loader(loader) {}
    void* m_loader = nullptr;    // the editor's loader interface, until shown or released
    void* m_document = nullptr;  // what finish() made of it
    bool m_failed = false;
};

// OutputPane is one page of the output pages: a QScintilla text pane with its
// highlighting, over a find bar (Ctrl+F) and a 35-pixel strip holding the status label
// and a button. Its colours follow the palette, light or dark.
class OutputPane : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Html, Ini, Pascal, Sql };

    // The panes' font: the desktop's fixed-width font at its size, unless a font was
    // set with setFontOverride.
    static QFont paneFont();
    // Sets the font of every pane (a null font: back to the desktop's).
    static void setFontOverride(const QFont& font);

    // The colour a lexer style is drawn in must stand out this much from its paper
    // (WCAG contrast ratio).
    static constexpr double kMinimumContrast = 4.5;
    static double contrast(const QColor& a, const QColor& b);

    OutputPane(Kind kind, const QString& buttonCaption, const QString& buttonHint,
               QWidget* parent = nullptr);

    QsciScintilla* editor() const;
    FindBar* findBar() const { return m_find; }
    // Looks for text from the selection on, wrapping around; selects the match.
    bool find(const QString& text, bool forward, bool incremental);
    QLabel* statusLabel() const { return m_status; }
    QPushButton* button() const { return m_button; }

    // The pane as lines (split at line breaks); setLines fills it with one text.
    // lines() after setLines(x) gives x back for any non-empty x; an empty pane has no
    // lines, so setLines({""}) also reads back as {}.
    QStringList lines() const;
    // The pane's text as the editor holds it: UTF-8, lines joined by their breaks.
    QByteArray utf8() const;
    void setLines(const QStringList& lines);
    // Replaces the text as an edit does: the pane counts as edited until marked saved.
    void replaceLines(const QStringList& lines);
    // Fills the pane with the same text as setLines, a step of some hundred kilobytes
    // per turn of the event loop so that a large text never holds the window; the
    // editor takes no input meanwhile. filled() follows the last step.
    void fillInSteps(const QStringList& lines);
    // The same for the lines already joined by LF as UTF-8.
    void fillInSteps(const QByteArray& utf8);
    bool isFilling() const { return m_filling; }
    // An empty document to fill off the window's thread, for showDocument().
    std::shared_ptr<PaneDocument> newDocument();
    // Shows a finished document in place of the pane's text, at once, as a fill would
    // (filled() follows); false (the pane unchanged) for one not finished.
    bool showDocument(PaneDocument& document);
    void clear();
    bool isEmpty() const;
    // Typed into since it was last filled, cleared or marked saved.
    bool isEdited() const;
    void markSaved();
    // Tab and Shift+Tab move the focus on (the default), or indent as Ctrl+Tab always does.
    void setTabMovesFocus(bool moves);
    bool tabMovesFocus() const;

    // Lines as lines() counts them, without splitting the text.
    int lineCount() const;

    // "Line: %d:  Col: %d   Lines: %d" of the caret (1-based) and the line count.
    QString statusText() const;
    void updateStatus();

signals:
    void filled();

protected:
    void changeEvent(QEvent* event) override;

private:
    class PaneEditor;
    // Takes the colours from the palette and the font from paneFont().
    void applyLook();
    void updateGutterWidth();
    void fillStep();
    void endFill();

    PaneEditor* m_editor;
    QLabel* m_status;
    QPushButton* m_button;
    FindBar* m_find;
    bool m_applyingLook = false;
    std::vector<std::pair<QColor, QColor>> m_designed;  // per style: colour, paper as made
    QByteArray m_fill;  // UTF-8 text of a fill in steps
    qsizetype m_fillOffset = 0;
    bool m_filling = false;
    bool m_replaced = false;  // replaceLines since the last fill, clear or save
};

}  // namespace velloran::app
