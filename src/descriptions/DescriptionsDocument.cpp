/*
 * Parses a descriptions file's lines into blocks: an optional opening block of lines before any
 * header, then one block per header line, each holding its lines verbatim so that lines() gives
 * the text back unchanged. m_sections maps each case-folded section name to the indexes of its
 * blocks in file order, so a repeated header merges for lookups while its lines stay where they
 * are. Lookups walk those blocks and take the first key line whose case-folded key matches.
 * setValue rewrites that line, or else inserts after the section's last key line, or else appends
 * a new section.
 */
#include "descriptions/DescriptionsDocument.h"

#include <QRegularExpression>

namespace velloran::descriptions {

namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\v') ||
           c == QLatin1Char('\f');
}

// Only the blanks the reader drops: a no-break space is text.
QString trimBlanks(const QString& text) {
    // Trims by index from both ends; an all-blank text meets at first == last and gives an empty
    // string.
    qsizetype first = 0, last = text.size();
    while (first < last && isBlank(text.at(first))) ++first;
    while (last > first && isBlank(text.at(last - 1))) --last;
    return text.mid(first, last - first);
}

bool isBlankLine(const QString& line) {
    return trimBlanks(line).isEmpty();
}

}  // namespace

std::optional<QString> SectionHeaderName(const QString& line) {
    const QString text = trimBlanks(line);
    // The closing bracket is optional: "[A" still opens section "A".
    if (!text.startsWith(QLatin1Char('['))) return std::nullopt;
    // The last bracket closes the name, as the reader takes it.
    const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
    // Index 0 holds the '[', so close is either -1 (no closing bracket) or at least 1. Example:
    // "[A]b]" has close 4 and gives the name "A]b"; "[]" gives an empty name.
    const QString name = close > 0 ? text.mid(1, close - 1) : text.mid(1);
    return trimBlanks(name);
}

std::optional<std::pair<QString, QString>> KeyLine(const QString& line) {
    const QString text = trimBlanks(line);
    // Blank, ';' comment and header lines are never key lines.
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0) return std::nullopt;
    const QString key = trimBlanks(text.left(equals));
    if (key.isEmpty()) return std::nullopt;
    // The value is everything after the first '=', so "a=b=c" gives key "a" and value "b=c".
    return std::make_pair(key, trimBlanks(text.mid(equals + 1)));
}

bool IsCheckedValue(const QString& value) {
    // Only "" and "0" uncheck; "no" or "false" still checks.
    return !value.isEmpty() && value.compare(QLatin1String("0"), Qt::CaseInsensitive) != 0;
}

DescriptionsDocument::DescriptionsDocument(const QStringList& lines) {
    // Order matters: addLine puts each non-header line into the block opened last.
    for (const QString& line : lines) addLine(line);
}

DescriptionsDocument DescriptionsDocument::fromBytes(const QByteArray& utf8) {
    // The decoder drops a leading byte-order mark; every line end the reader knows splits.
    static const QRegularExpression kLineEnd(QStringLiteral("\r\n|\n|\r"));
    const QString text = QString::fromUtf8(utf8);
    // Empty bytes give no lines at all, so isEmpty() holds; splitting an empty string would give
    // one empty line.
    return DescriptionsDocument(utf8.isEmpty() ? QStringList() : text.split(kLineEnd));
}

void DescriptionsDocument::addLine(const QString& line) {
    if (const std::optional<QString> name = SectionHeaderName(line)) {
        // Each header opens a new block even when its name was met before; the header is the
        // block's first line.
        appendBlock(Block{name->toCaseFolded(), true, {line}});
        return;
    }
    // The opening block is never registered in m_sections, so no lookup reaches its lines.
    if (m_blocks.empty()) m_blocks.push_back(Block{});
    m_blocks.back().lines << line;
}

void DescriptionsDocument::appendBlock(Block block) {
    // The index is taken before the push, so it equals the new block's position.
    m_sections[block.folded].push_back(static_cast<int>(m_blocks.size()));
    m_blocks.push_back(std::move(block));
}

QStringList DescriptionsDocument::lines() const {
    QStringList all;
    for (const Block& block : m_blocks) all << block.lines;
    return all;
}

QStringList DescriptionsDocument::sections() const {
    QStringList names;
    for (const Block& block : m_blocks) {
        // A header is listed only from the first block registered under its folded name; the
        // pointer difference is this block's index.
        if (!block.header || m_sections.value(block.folded).front() !=
                                 static_cast<int>(&block - m_blocks.data()))
            continue;
        names << *SectionHeaderName(block.lines.front());
    }
    return names;
}

bool DescriptionsDocument::hasSection(const QString& section) const {
    return m_sections.contains(section.toCaseFolded());
}

QStringList DescriptionsDocument::keys(const QString& section) const {
    QStringList names, folded;
    for (int index : m_sections.value(section.toCaseFolded())) {
        for (const QString& line : m_blocks[static_cast<size_t>(index)].lines) {
            const auto key = KeyLine(line);
            // Keys repeated in any case, across all blocks of the section, keep only their first
            // spelling.
            if (!key || folded.contains(key->first.toCaseFolded())) continue;
            folded << key->first.toCaseFolded();
            names << key->first;
        }
    }
    return names;
}

std::optional<DescriptionsDocument::KeyPlace> DescriptionsDocument::find(const QString& folded,
                                                                         const QString& key) const {
    const QString foldedKey = key.toCaseFolded();
    for (int index : m_sections.value(folded)) {
        const QStringList& lines = m_blocks[static_cast<size_t>(index)].lines;
        for (int line = 0; line < lines.size(); ++line) {
            const auto found = KeyLine(lines.at(line));
            if (found && found->first.toCaseFolded() == foldedKey) return KeyPlace{index, line};
        }
    }
    return std::nullopt;
}

std::optional<QString> DescriptionsDocument::value(const QString& section,
                                                   const QString& key) const {
    const auto place = find(section.toCaseFolded(), key);
    if (!place) return std::nullopt;
    // find only returns lines that KeyLine accepted, so the optional holds a value here.
    return KeyLine(m_blocks[static_cast<size_t>(place->block)].lines.at(place->line))->second;
}

void DescriptionsDocument::setValue(const QString& section, const QString& key,
                                    const QString& value) {
    const QString folded = section.toCaseFolded();
    if (const auto place = find(folded, key)) {
        QString& line = m_blocks[static_cast<size_t>(place->block)].lines[place->line];
        // The key keeps its spelling from the file, but blanks before it and around '=' are
        // dropped.
        line = KeyLine(line)->first + QLatin1Char('=') + value;
        return;
    }
    const QString newLine = key + QLatin1Char('=') + value;
    const auto blocks = m_sections.constFind(folded);
    if (blocks == m_sections.constEnd()) {
        appendSection({QLatin1Char('[') + section + QLatin1Char(']'), newLine});
        return;
    }
    // Only header blocks are registered, so this is the last header block of the section.
    QStringList& lines = m_blocks[static_cast<size_t>(blocks->back())].lines;
    qsizetype after = 0;  // the header
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (KeyLine(lines.at(i))) after = i;
    }
    // Inserting after the last key line, or right after the header when there is none, leaves
    // trailing blanks and comments below it. Example: ["[S]", "a=1", "", "; c"] gives after 1 and
    // inserts at 2.
    lines.insert(after + 1, newLine);
}

void DescriptionsDocument::appendSection(const QStringList& sectionLines) {
    // Empty input adds not even the blank separator.
    if (sectionLines.isEmpty()) return;
    // One blank line parts the new section from the last; blank lines that ended the
    // document (its final line end) end it again after the new section.
    bool endedBlank = false;
    if (!m_blocks.empty()) {
        QStringList& last = m_blocks.back().lines;
        // Example: a last block ["[A]", "x=1", "", ""] loses both blanks, gains one, and the new
        // section then ends with one blank line.
        while (!last.isEmpty() && isBlankLine(last.back())) {
            last.removeLast();
            endedBlank = true;
        }
        last << QString();
    }
    // The lines are expected to open with a header; otherwise they join the previous last block.
    for (const QString& line : sectionLines) addLine(line);
    if (endedBlank) m_blocks.back().lines << QString();
}

QStringList DescriptionsDocument::sectionLines(const QString& section) const {
    QStringList lines;
    for (int index : m_sections.value(section.toCaseFolded()))
        lines << m_blocks[static_cast<size_t>(index)].lines;
    while (!lines.isEmpty() && isBlankLine(lines.back())) lines.removeLast();
    return lines;
}

}  // namespace velloran::descriptions
