#include "descriptions/DescriptionsLoss.h"

#include <QHash>
#include <QRegularExpression>

namespace velloran::descriptions {
namespace {

using Sections = QHash<QString, QHash<QString, QString>>;

Sections Parse(const QStringList& lines) {
    Sections sections;
    QString current;
    bool inSection = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            current = line.mid(1, line.size() - 2).trimmed().toUpper();
            sections[current];
            inSection = true;
            continue;
        }
        const int eq = line.indexOf('=');
        if (!inSection || eq <= 0) continue;
        sections[current][line.left(eq).trimmed().toUpper()] = line.mid(eq + 1).trimmed();
    }
    return sections;
}

QString Counted(int n, const QString& one, const QString& many) {
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
}

}  // namespace

QString DescriptionsLoss::text() const {
    QStringList parts;
    if (sections) parts << Counted(sections, "section", "sections");
    if (descriptions) parts << Counted(descriptions, "description", "descriptions");
    if (notes) parts << Counted(notes, "note/scope/footnote", "notes/scopes/footnotes");
    if (checkMarks) parts << Counted(checkMarks, "check mark", "check marks");
    if (parts.size() <= 1) return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(", ") + " and " + last;
}

DescriptionsLoss CompareDescriptions(const QString& oldText, const QStringList& newLines) {
    static const QRegularExpression kBreaks(QStringLiteral("\r\n|\r|\n"));
    const Sections before = Parse(oldText.split(kBreaks));
    const Sections after = Parse(newLines);
    DescriptionsLoss loss;
    for (auto section = before.cbegin(); section != before.cend(); ++section) {
        const auto kept = after.constFind(section.key());
        if (kept == after.cend()) ++loss.sections;
        for (auto value = section->cbegin(); value != section->cend(); ++value) {
            const QString& key = value.key();
            const QString now = kept == after.cend() ? QString() : kept->value(key);
            if (key == QLatin1String("_CHECKED")) {
                if (value.value() != QLatin1String("0") && !value.value().isEmpty() &&
                    now != value.value())
                    ++loss.checkMarks;
            } else if (!value.value().isEmpty() && now.isEmpty()) {
                if (key == QLatin1String("_NOTE") || key == QLatin1String("_SCOPE") ||
                    key.startsWith(QLatin1String("_FOOTNOTE")))
                    ++loss.notes;
                else
                    ++loss.descriptions;
            }
        }
    }
    return loss;
}

}  // namespace velloran::descriptions
