#include "app/OutputPane.h"

#include "app/FindBar.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexerproperties.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Scintilla's ILoader (ILexer.h of the Scintilla inside QScintilla 2, which installs no such
// header), declared in the same order: a document filled on a background thread, as Scintilla
// means it to be. The length is ptrdiff_t here; a Scintilla that takes an int reads the same
// value from the same register, for the steps of at most kLoadStepBytes given. Not in an
// unnamed namespace: the compiler would take this file's classes for all there are, and call
// the pure functions.
namespace velloran::app::scintilla {
class Loader {
public:
    virtual int Release() = 0;
    virtual int AddData(char* data, ptrdiff_t length) = 0;
    virtual void* ConvertToDocument() = 0;

protected:
    ~Loader() = default;
};
}  // namespace velloran::app::scintilla

namespace velloran::app {

namespace {

constexpr int kStripHeight = 35;
// A step of a fill in steps: some milliseconds of the editor's work.
constexpr qsizetype kFillStepBytes = 64 * 1024;
// Lexers number their styles below this.
constexpr int kStyleCount = 128;
// The colours below are drawn for white paper; on other papers they are adjusted.

// Bytes given to the loader in one call.
constexpr qsizetype kLoadStepBytes = 16 * 1024 * 1024;
const QColor kGutterColor(211, 222, 228);
const QColor kCreamPaper(0xFF, 0xFB, 0xF0);
const QColor kOlive(0x80, 0x80, 0x00);
const QColor kTeal(0x00, 0x80, 0x80);
const QColor kNavy(0x00, 0x00, 0x80);
// The current line is yellow: full on a light page, a tint of it on a dark one.
const QColor kCaretLine(Qt::yellow);
constexpr double kDarkCaretLineTint = 0.18;
constexpr double kDarkGutterTint = 0.5;

QFont g_fontOverride;  // null: the desktop's fixed-width font

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

double luminance(const QColor& c) {
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
           0.0722 * channel(c.blueF());
}

bool isDark(const QColor& paper) {
    return luminance(paper) < 0.2;
}

// A colour drawn for white paper, made readable on paper: on dark paper its lightness is
// turned over (navy becomes light blue, black white), then it moves toward text until it
// stands out enough.
QColor readableOn(const QColor& colour, const QColor& paper, const QColor& text) {
    if (OutputPane::contrast(colour, paper) >= OutputPane::kMinimumContrast) return colour;
    float h, s, l, a;
    colour.getHslF(&h, &s, &l, &a);
    const QColor flipped = QColor::fromHslF(h, s, 1.0f - l, a);
    const QColor c =
        OutputPane::contrast(flipped, paper) > OutputPane::contrast(colour, paper) ? flipped : colour;
    for (double t = 0.0; t <= 1.0; t += 0.1) {
        const QColor candidate = mix(c, text, t);
        if (OutputPane::contrast(candidate, paper) >= OutputPane::kMinimumContrast) return candidate;
    }
    return text;
}

// The paper a style was drawn on, carried over to the palette: white becomes the base
// colour, other light papers a tint of it; deliberate dark papers stay.
QColor paperOn(const QColor& designed, const QPalette& palette) {
    const QColor base = palette.color(QPalette::Base);
    if (designed == QColor(Qt::white)) return base;
    if (designed.lightnessF() < 0.5) return designed;
    return isDark(base) ? base : designed;
}

}  // namespace

// The pane's editor: Tab and Shift+Tab move the focus on as in every other field (unless the
// pane is set to indent with them); Ctrl+Tab indents as Tab does in the editor (blanks, per
// the pane's indentation settings).
class OutputPane::PaneEditor : public QsciScintilla {
public:
    using QsciScintilla::QsciScintilla;
    bool tabMovesFocus = true;

protected:
    bool focusNextPrevChild(bool next) override {
        if (!tabMovesFocus) return QsciScintilla::focusNextPrevChild(next);
        return QAbstractScrollArea::focusNextPrevChild(next);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
            SendScintilla(SCI_TAB);
            return;
        }
        if (event->key() == Qt::Key_Backtab && event->modifiers() ==
                                                   (Qt::ControlModifier | Qt::ShiftModifier)) {
            SendScintilla(SCI_BACKTAB);
            return;
        }
        QsciScintilla::keyPressEvent(event);
    }
};

QsciScintilla* OutputPane::editor() const {
    return m_editor;
}

void OutputPane::setTabMovesFocus(bool moves) {
    m_editor->tabMovesFocus = moves;
}

bool OutputPane::tabMovesFocus() const {
    return m_editor->tabMovesFocus;
}

QFont OutputPane::paneFont() {
    QFont font = g_fontOverride.family().isEmpty()
                     ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                     : g_fontOverride;
    font.setStyleHint(QFont::TypeWriter);
    // QScintilla sizes its styles by point size only (a pixel-sized font reads as -1 pt and
    // draws a few pixels high).
    if (font.pointSizeF() <= 0) font.setPointSizeF(font.pixelSize() * 72.0 / 96.0);
    return font;
}

void OutputPane::setFontOverride(const QFont& font) {
    g_fontOverride = font;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* pane = qobject_cast<OutputPane*>(widget)) pane->applyLook();
}

double OutputPane::contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

QsciLexer* makeIniLexer(QObject* parent) {
    auto* lexer = new QsciLexerProperties(parent);
    lexer->setDefaultPaper(kCreamPaper);
    lexer->setPaper(kCreamPaper, -1);
    lexer->setColor(Qt::blue, QsciLexerProperties::Section);
    return lexer;
}

QsciLexer* makePascalLexer(QObject* parent) {
    auto* lexer = new QsciLexerPascal(parent);
    lexer->setDefaultPaper(Qt::white);
    lexer->setPaper(Qt::white, -1);
    for (int style : {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis,
                      QsciLexerPascal::CommentLine}) {
        lexer->setColor(kOlive, style);
    }
    for (int style : {QsciLexerPascal::PreProcessor, QsciLexerPascal::PreProcessorParenthesis}) {
        lexer->setColor(kTeal, style);
    }
    lexer->setColor(kNavy, QsciLexerPascal::Keyword);
    for (int style : {QsciLexerPascal::SingleQuotedString, QsciLexerPascal::UnclosedString,
                      QsciLexerPascal::Character}) {
        lexer->setColor(Qt::red, style);
    }
    // White digits keep the numbers readable on their blue background.
    for (int style : {QsciLexerPascal::Number, QsciLexerPascal::HexNumber}) {
        lexer->setPaper(Qt::blue, style);
        lexer->setColor(Qt::white, style);
    }
    return lexer;
}

QsciLexer* makeSqlLexer(QObject* parent) {
    auto* lexer = new QsciLexerSQL(parent);
    lexer->setDefaultPaper(Qt::white);
    lexer->setPaper(Qt::white, -1);
    return lexer;
}

QsciLexer* makeLexer(OutputPane::Kind kind, QObject* parent) {
    switch (kind) {
        case OutputPane::Kind::Html:
            return new QsciLexerHTML(parent);
        case OutputPane::Kind::Ini:
            return makeIniLexer(parent);
        case OutputPane::Kind::Pascal:
            return makePascalLexer(parent);
        case OutputPane::Kind::Sql:
            return makeSqlLexer(parent);
    }
    return nullptr;
}

// Colours and font of the editor and its lexer from the palette and paneFont(). The
// lexer's own colours are those it was made with (drawn for white paper), so that a
// palette changed back and forth always starts from them.
void applyLook(QsciScintilla* editor, QsciLexer* lexer, const QPalette& palette,
               const std::vector<std::pair<QColor, QColor>>& designed) {
    const QFont font = OutputPane::paneFont();
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    const bool dark = isDark(base);
    const QColor caretLine = dark ? mix(base, kCaretLine, kDarkCaretLineTint) : kCaretLine;
    lexer->setDefaultFont(font);
    lexer->setFont(font, -1);
    lexer->setDefaultPaper(base);
    lexer->setDefaultColor(text);
    for (int style = 0; style < kStyleCount; ++style) {
        if (lexer->description(style).isEmpty()) continue;
        const QColor paper = paperOn(designed[style].second, palette);
        lexer->setPaper(paper, style);
        // Readable on its paper and on the current line.
        QColor colour = readableOn(designed[style].first, paper, text);
        if (paper == base && OutputPane::contrast(colour, caretLine) < 3.0)
            colour = readableOn(colour, caretLine, text);
        lexer->setColor(colour, style);
    }
    // Setting the lexer again makes the editor take its styles afresh.
    editor->setLexer(lexer);
    editor->setMarginsFont(font);
    editor->setMarginsBackgroundColor(
        dark ? mix(palette.color(QPalette::Window), base, kDarkGutterTint) : kGutterColor);
    editor->setMarginsForegroundColor(dark ? palette.color(QPalette::WindowText) : Qt::black);
    editor->setCaretLineBackgroundColor(caretLine);
    editor->setCaretForegroundColor(text);
    editor->setSelectionBackgroundColor(palette.color(QPalette::Highlight));
    editor->setSelectionForegroundColor(palette.color(QPalette::HighlightedText));
    editor->setMatchedBraceBackgroundColor(palette.color(QPalette::Highlight));
    editor->setMatchedBraceForegroundColor(palette.color(QPalette::HighlightedText));
}

// The settings Scintilla keeps with the document rather than the view: set again for a document
// made apart.
void configureDocument(QsciScintilla* editor) {
    editor->setUtf8(true);
    editor->setEolMode(QsciScintilla::EolUnix);
    editor->setIndentationsUseTabs(false);
    editor->setTabIndents(true);
    editor->setBackspaceUnindents(true);
}

// The lexer's part that Scintilla keeps with the document: its language, properties and
// keywords. QsciScintilla::setLexer would also style the whole document at once (a second for
// 15 MB); styled as shown, only what is on screen is.
void attachLexerState(QsciScintilla* editor) {
    QsciLexer* lexer = editor->lexer();
    if (!lexer) return;
    if (lexer->lexer())
        editor->SendScintilla(QsciScintillaBase::SCI_SETLEXERLANGUAGE, lexer->lexer());
    else
        editor->SendScintilla(QsciScintillaBase::SCI_SETLEXER,
                              static_cast<unsigned long>(lexer->lexerId()));
    lexer->refreshProperties();
    // Scintilla numbers the keyword sets from 0 to 8, QScintilla from 1.
    for (int set = 0; set <= 8; ++set) {
        const char* words = lexer->keywords(set + 1);
        editor->SendScintilla(QsciScintillaBase::SCI_SETKEYWORDS, uintptr_t(set), words ? words : "");
    }
}

void configureEditor(QsciScintilla* editor, OutputPane::Kind kind) {
    configureDocument(editor);
    QsciLexer* lexer = makeLexer(kind, editor);
    editor->setLexer(lexer);

    editor->setMarginType(0, QsciScintilla::NumberMargin);
    editor->setMarginLineNumbers(0, true);
    editor->setMarginWidth(1, 0);

    editor->setCaretLineVisible(true);
    editor->setAutoIndent(true);
    editor->setAcceptDrops(true);
    editor->setEdgeMode(QsciScintilla::EdgeNone);
    editor->SendScintilla(
        QsciScintillaBase::SCI_SETVIRTUALSPACEOPTIONS,
        QsciScintillaBase::SCVS_RECTANGULARSELECTION | QsciScintillaBase::SCVS_USERACCESSIBLE);
}

}  // namespace

OutputPane::OutputPane(Kind kind, const QString& buttonCaption, const QString& buttonHint,
                       QWidget* parent)
    : QWidget(parent),
      m_editor(new PaneEditor(this)),
      m_status(new QLabel(this)),
      m_button(new QPushButton(buttonCaption, this)),
      m_find(new FindBar(this)) {
    configureEditor(m_editor, kind);
    // The lexer's colours as made, per style: the start of every palette's colours.
    QsciLexer* lexer = m_editor->lexer();
    std::vector<std::pair<QColor, QColor>> designed(kStyleCount);
    for (int style = 0; style < kStyleCount; ++style)
        designed[style] = {lexer->color(style), lexer->paper(style)};
    m_designed = std::move(designed);
    applyLook();
    m_button->setToolTip(buttonHint);
    m_button->setCursor(Qt::PointingHandCursor);

    auto* strip = new QWidget(this);
    strip->setFixedHeight(kStripHeight);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 0, 6, 0);
    stripLayout->addWidget(m_status);
    stripLayout->addStretch(1);
    stripLayout->addWidget(m_button);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_editor, 1);
    layout->addWidget(m_find);
    layout->addWidget(strip);

    m_find->attachShortcuts(this);
    connect(m_find, &FindBar::searched, this, [this](const QString& text, bool forward,
                                                     bool incremental) {
        const bool found = find(text, forward, incremental);
        m_find->setResult(found || text.isEmpty() ? QString() : QStringLiteral("Not found"),
                          found);
    });
    connect(m_find, &FindBar::closed, m_editor, [this] { m_editor->setFocus(); });

    connect(m_editor, &QsciScintilla::linesChanged, this, &OutputPane::updateGutterWidth);
    connect(m_editor, &QsciScintilla::cursorPositionChanged, this, [this] {
        // The editor reports its caret once when first shown: an untouched pane's
        // status stays empty.
        if (!(isEmpty() && m_status->text().isEmpty())) {
            updateStatus();
        }
    });
    connect(m_editor, &QsciScintilla::textChanged, this, &OutputPane::updateStatus);
    connect(m_editor, &QsciScintilla::selectionChanged, this, &OutputPane::updateStatus);
    // Also catches caret moves within virtual space, which leave the position unchanged.
    connect(m_editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & QsciScintillaBase::SC_UPDATE_SELECTION) {
            updateStatus();
        }
    });
    updateGutterWidth();
}

void OutputPane::applyLook() {
    if (m_applyingLook) return;
    // Setting colours sends palette changes of their own.
    m_applyingLook = true;
    velloran::app::applyLook(m_editor, m_editor->lexer(), palette(), m_designed);
    updateGutterWidth();
    m_applyingLook = false;
}

void OutputPane::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::FontChange:
            applyLook();
            break;
        default:
            break;
    }
}

bool OutputPane::find(const QString& text, bool forward, bool incremental) {
    if (text.isEmpty()) return true;
    // From the selection on: typing grows the match where it stands, Next goes past it,
    // Previous before it.
    int lineFrom, indexFrom, lineTo, indexTo;
    m_editor->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    if (lineFrom < 0) {
        m_editor->getCursorPosition(&lineFrom, &indexFrom);
        lineTo = lineFrom;
        indexTo = indexFrom;
    }
    const bool fromStart = incremental || !forward;
    return m_editor->findFirst(text, false, m_find->matchCase(), false, true, forward,
                               fromStart ? lineFrom : lineTo, fromStart ? indexFrom : indexTo);
}

QStringList OutputPane::lines() const {
    QString text = m_editor->text();
    if (text.isEmpty()) {
        return {};
    }
    // Pasted text may carry CR LF or lone CR breaks; the editor counts each as one break.
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text.split(QLatin1Char('\n'));
}

QByteArray OutputPane::utf8() const {
    const auto* text = reinterpret_cast<const char*>(
        m_editor->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return text ? QByteArray(text, m_editor->length()) : QByteArray("");
}

void OutputPane::setLines(const QStringList& lines) {
    // One call: appending line by line is far too slow for large documents.
    m_editor->setText(lines.join(QLatin1Char('\n')));
    markSaved();
}

void OutputPane::fillInSteps(const QStringList& lines) {
    fillInSteps(lines.join(QLatin1Char('\n')).toUtf8());
}

void OutputPane::fillInSteps(const QByteArray& utf8) {
    clear();
    m_fill = utf8;
    m_filling = true;
    m_editor->setEnabled(false);
    // Undo would take the pane back step by step; the text counts as set at once.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    QTimer::singleShot(0, this, &OutputPane::fillStep);
}

void OutputPane::fillStep() {
    if (!m_filling) return;
    // The steps go in from the end of the text, each at the start of the pane: the
    // editor tells each insertion's place as a character count from the start, which
    // for appended steps would recount the whole text so far every time. Steps begin
    // after a line break, so that no character is split.
    const qsizetype end = m_fill.size() - m_fillOffset;
    qsizetype begin = std::max<qsizetype>(0, end - kFillStepBytes);
    if (begin > 0) {
        const qsizetype lineBreak = m_fill.lastIndexOf('\n', begin);
        begin = lineBreak < 0 ? 0 : lineBreak + 1;
    }
    if (end > begin) {
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, 0UL, 0L);
        m_editor->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET,
                                static_cast<unsigned long>(end - begin),
                                m_fill.constData() + begin);
    }
    m_fillOffset = m_fill.size() - begin;
    if (begin > 0) {
        QTimer::singleShot(0, this, &OutputPane::fillStep);
        return;
    }
    endFill();
    emit filled();
}

PaneDocument::~PaneDocument() {
    if (m_loader) static_cast<scintilla::Loader*>(m_loader)->Release();
}

bool PaneDocument::add(const QByteArray& utf8) {
    if (!m_loader || m_failed || m_document) return false;
    auto* loader = static_cast<scintilla::Loader*>(m_loader);
    for (qsizetype at = 0; at < utf8.size(); at += kLoadStepBytes) {
        const qsizetype length = std::min(kLoadStepBytes, utf8.size() - at);
        // Scintilla copies the bytes; its parameter is not const.
        if (loader->AddData(const_cast<char*>(utf8.constData() + at), length) != 0) {
            m_failed = true;
            return false;
        }
    }
    return true;
}

bool PaneDocument::finish() {
    if (!m_loader || m_failed) return false;
    if (!m_document) m_document = static_cast<scintilla::Loader*>(m_loader)->ConvertToDocument();
    return m_document != nullptr;
}

std::shared_ptr<PaneDocument> OutputPane::newDocument() {
    const long loader = m_editor->SendScintilla(QsciScintillaBase::SCI_CREATELOADER, 0UL, 0L);
    return std::shared_ptr<PaneDocument>(new PaneDocument(reinterpret_cast<void*>(loader)));
}

bool OutputPane::showDocument(PaneDocument& document) {
    if (!document.m_document || !document.m_loader) return false;
    endFill();
    // The editor takes its own reference; the loader's goes with it.
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document.m_document);
    static_cast<scintilla::Loader*>(document.m_loader)->Release();
    document.m_loader = nullptr;
    document.m_document = nullptr;
    configureDocument(m_editor);
    attachLexerState(m_editor);
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
    m_editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    markSaved();
    updateGutterWidth();
    updateStatus();
    emit filled();
    return true;
}

void OutputPane::endFill() {
    if (!m_filling) return;
    m_filling = false;
    m_fill.clear();
    m_fillOffset = 0;
    m_editor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
    m_editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    m_editor->setEnabled(true);
}

void OutputPane::clear() {
    endFill();
    m_editor->clear();
    markSaved();
}

void OutputPane::replaceLines(const QStringList& lines) {
    setLines(lines);
    // QScintilla only ever clears its modified state.
    m_replaced = true;
}

bool OutputPane::isEdited() const {
    return m_replaced || m_editor->isModified();
}

void OutputPane::markSaved() {
    m_replaced = false;
    m_editor->setModified(false);
}

bool OutputPane::isEmpty() const {
    return m_editor->length() == 0;
}

int OutputPane::lineCount() const {
    return isEmpty() ? 0 : m_editor->lines();
}

QString OutputPane::statusText() const {
    const long pos = m_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const long line = m_editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, pos);
    // Display column (tabs expanded) plus any virtual space past the line's end.
    const long column =
        m_editor->SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, pos) +
        m_editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL);
    return QStringLiteral("Line: %1:  Col: %2   Lines: %3")
        .arg(line + 1)
        .arg(column + 1)
        .arg(lineCount());
}

void OutputPane::updateStatus() {
    m_status->setText(statusText());
}

void OutputPane::updateGutterWidth() {
    const int digits = QString::number(std::max(1, m_editor->lines())).size();
    m_editor->setMarginWidth(0, QString(digits + 1, QLatin1Char('0')));
}

}  // namespace velloran::app
